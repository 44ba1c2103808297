#include "transfer/import/fr_importar.h"

#include "data/forms/combo_acessivel.h"
#include "data/grid/entrada_suspensa.h"
#include "data/modules/modules.h"
#include "data/sql_util.h"
#include "shell/dm_db.h"
#include "shell/messages.h"
#include "shell/modulos.h"
#include "transfer/import/conteudo.h"
#include "transfer/import/pacote.h"
#include "transfer/import/relatorio.h"
#include "transfer/import/texto.h"
#include "transfer/import/titulos.h"
#include "transfer/import/vcard.h"
#include "transfer/import/xls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHash>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using namespace importacao;

namespace {

const QString Titulo_Listagem = QStringLiteral(" Listagem ");

// The category check list shows its names in four columns.
class ListaQuatroColunas : public QListWidget {
public:
    using QListWidget::QListWidget;

protected:
    void resizeEvent(QResizeEvent* e) override {
        QListWidget::resizeEvent(e);
        setGridSize(QSize(std::max(40, viewport()->width() / 4 - 1), fontMetrics().height() + 6));
    }
};

// A wrapped note without height for width: with it the page's layout takes each group's preferred
// height as its least and shares a small window's height out evenly, and the mapping table's rows
// overlap. The note asks instead for the height its lines need at the width it is given.
class Nota : public QLabel {
public:
    Nota(const QString& texto, QWidget* parent) : QLabel(texto, parent) {
        setWordWrap(true);
        QSizePolicy p = sizePolicy();
        p.setHeightForWidth(false);
        setSizePolicy(p);
    }

protected:
    void resizeEvent(QResizeEvent* e) override {
        QLabel::resizeEvent(e);
        if (const int h = heightForWidth(width()); h > 0 && h != minimumHeight()) setMinimumHeight(h);
    }
};

QLabel* nota(const QString& texto, QWidget* parent) {
    return new Nota(texto, parent);
}

} // namespace

TFrImportar::TFrImportar(Modulos& modulos, QWidget* parent)
    : shell::HostedPage(QStringLiteral("FrImportar"), QStringLiteral("Importar Contatos"), parent),
      m_modulos(modulos) {
    auto* raiz = new QVBoxLayout(this);

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    auto* topo = new QVBoxLayout(GroupBox1);
    topo->addWidget(nota(
        QStringLiteral("Clique em \"Carregar Arquivo\" e escolha o arquivo com os contatos."), GroupBox1));
    PageControl1 = new QTabWidget(GroupBox1);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    topo->addWidget(PageControl1);

    // "Colunas": the file button and the field mapping table.
    TbColunas = new QWidget;
    TbColunas->setObjectName(QStringLiteral("TbColunas"));
    auto* colunas = new QVBoxLayout(TbColunas);
    BtCarregar = new QPushButton(QStringLiteral("Carregar Arquivo"), TbColunas);
    BtCarregar->setObjectName(QStringLiteral("BtCarregar"));
    BtCarregar->setToolTip(QStringLiteral("Carregar arquivos de contatos para a importação."));
    // The button and its explanation share a line, so that the sixteen number boxes keep their
    // height in the smallest main window.
    auto* linhaBotao = new QHBoxLayout;
    linhaBotao->addWidget(BtCarregar, 0, Qt::AlignTop);
    auto* explica = nota(QStringLiteral("Informe em qual coluna do arquivo está cada campo. O título de cada "
                                        "coluna mostra o número da coluna e o campo que ela representa."),
                         TbColunas);
    explica->setAlignment(Qt::AlignCenter);
    linhaBotao->addWidget(explica, 1);
    colunas->addLayout(linhaBotao);
    // Sheets of a workbook, when it has more than one.
    LbPlanilha = new QLabel(QStringLiteral("Planilha:"), TbColunas);
    EdPlanilha = new QComboBox(TbColunas);
    forms::mantemNomeAcessivel(EdPlanilha); // announced as "Planilha:", not as the sheet shown
    EdPlanilha->setObjectName(QStringLiteral("EdPlanilha"));
    EdPlanilha->setToolTip(QStringLiteral("As planilhas da pasta de trabalho: escolha a que será importada."));
    LbPlanilha->setBuddy(EdPlanilha);
    linhaBotao->addWidget(LbPlanilha, 0, Qt::AlignTop);
    linhaBotao->addWidget(EdPlanilha, 0, Qt::AlignTop);
    LbPlanilha->hide();
    EdPlanilha->hide();
    connect(EdPlanilha, &QComboBox::activated, this, [this](int i) {
        if (!m_arquivo.isEmpty() && i >= 0) Carrega_Arquivo(m_arquivo, m_tipo, i);
    });
    auto* tabela = new QGridLayout;
    tabela->setVerticalSpacing(2);
    tabela->setHorizontalSpacing(2);
    for (int c = 0; c < Num_Campos; ++c) {
        const DefinicaoCampo& d = Campos[c];
        // Four entries a row: the sixteen fields; the birthday and the three telephones; the
        // consent's four. The table keeps to the smallest main window.
        int linha = c / 4, base = (c % 4) * 3;
        if (c >= BaseLegal) {
            linha = 5;
            base = (c - BaseLegal) * 3;
        } else if (c == Aniversario) {
            linha = 4;
            base = 0;
        } else if (c >= Telefone1) {
            linha = 4;
            base = (c - Telefone1 + 1) * 3;
        }
        // The consent's entries share one row with short captions, so that the table keeps to the
        // smallest main window; their full names are in the hint and for screen readers.
        static const QHash<int, QPair<QString, QString>> consentimento{
            {DataConsentimento, {QStringLiteral("Data cons.:"), QStringLiteral("Data do consentimento")}},
            {OrigemConsentimento, {QStringLiteral("Origem:"), QStringLiteral("Origem do consentimento")}},
            {TextoConsentimento, {QStringLiteral("Texto:"), QStringLiteral("Texto do consentimento")}},
            {Aniversario, {QStringLiteral("Aniv.:"), QStringLiteral("Aniversário")}},
            {Telefone1, {QStringLiteral("Tel. 1:"), QStringLiteral("Telefone 1")}},
            {Telefone2, {QStringLiteral("Tel. 2:"), QStringLiteral("Telefone 2")}},
            {Telefone3, {QStringLiteral("Tel. 3:"), QStringLiteral("Telefone 3")}}};
        const auto curto = consentimento.constFind(c);
        auto* rotulo =
            new QLabel(curto != consentimento.cend() ? curto->first : QString::fromUtf8(d.rotulo), TbColunas);
        auto* numero = new QSpinBox(TbColunas);
        if (curto != consentimento.cend()) {
            rotulo->setToolTip(curto->second);
            numero->setToolTip(curto->second);
            numero->setAccessibleName(curto->second);
        }
        numero->setObjectName(QString::fromLatin1(d.numero));
        numero->setRange(1, 10);
        numero->setValue(1);
        m_escolhidos[c] = 1;
        // The page is short; without a floor the layout squeezes the boxes until their numbers
        // can no longer be read.
        numero->setMinimumHeight(numero->sizeHint().height());
        rotulo->setBuddy(numero);
        Numeros[c] = numero;
        tabela->addWidget(rotulo, linha, base);
        tabela->addWidget(numero, linha, base + 1);
        connect(numero, &QSpinBox::valueChanged, this, [this, c] {
            Numero_Escolhido(c);
            Coloca_Nome_Titulos();
        });
        // Typing the number a clamped box already shows changes no value, yet it is the user's
        // number from then on.
        if (auto* texto = numero->findChild<QLineEdit*>()) {
            connect(texto, &QLineEdit::textEdited, this, [this, c] { m_digitados[c] = true; });
            connect(numero, &QSpinBox::editingFinished, this, [this, c] {
                if (std::exchange(m_digitados[c], false)) Numero_Escolhido(c);
            });
        }
        if (d.caixa) {
            auto* caixa = new QCheckBox(QStringLiteral("Inexistente"), TbColunas);
            caixa->setObjectName(QString::fromLatin1(d.caixa));
            caixa->setAccessibleName(
                (curto != consentimento.cend() ? curto->second : QString::fromUtf8(d.rotulo).trimmed()) +
                QStringLiteral(" inexistente"));
            caixa->setChecked(true);
            numero->setEnabled(false);
            Inexistentes[c] = caixa;
            tabela->addWidget(caixa, linha, base + 2);
            connect(caixa, &QCheckBox::clicked, this, [this, caixa] { Habilitar(caixa); });
        }
        if (ehTelefone(c)) {
            // A telephone's kind in the place of "Inexistente", which is its first choice: the kind
            // of the numbers whose cell names none of their own.
            const int k = c - Telefone1;
            auto* tipo = new QComboBox(TbColunas);
            forms::mantemNomeAcessivel(tipo); // announced by its name, not as the kind shown
            tipo->setObjectName(QStringLiteral("EdTipo_Telefone%1").arg(k + 1));
            tipo->setAccessibleName(QStringLiteral("Tipo do telefone %1").arg(k + 1));
            tipo->setToolTip(
                QStringLiteral("\"Inexistente\", ou o tipo dos números desta coluna que não dizem o seu"));
            tipo->addItem(QStringLiteral("Inexistente"), 0);
            // No wider than the "Inexistente" boxes of its column, so that the table keeps to the
            // smallest main window; a long kind's name is elided.
            tipo->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
            tipo->setMinimumContentsLength(1);
            tipo->setMaximumWidth(QCheckBox(QStringLiteral("Inexistente")).sizeHint().width());
            numero->setEnabled(false);
            TiposTelefone[k] = tipo;
            tabela->addWidget(tipo, linha, base + 2);
            connect(tipo, &QComboBox::currentIndexChanged, this, [this, k] {
                Numeros[Telefone1 + k]->setEnabled(TiposTelefone[k]->currentIndex() > 0);
                Coloca_Nome_Titulos();
            });
        }
    }
    colunas->addLayout(tabela);
    colunas->addStretch();
    PageControl1->addTab(TbColunas, QStringLiteral("Colunas"));

    // "Configurar Categorias".
    TbCategorias = new QWidget;
    TbCategorias->setObjectName(QStringLiteral("TbCategorias"));
    auto* cat = new QVBoxLayout(TbCategorias);
    auto* notaCat =
        nota(QStringLiteral("Os contatos importados receberão as categorias marcadas abaixo. Para "
                            "criar uma nova categoria use o botão \"Categorias\" da tela principal."),
             TbCategorias);
    cat->addWidget(notaCat);
    LsCategorias = new ListaQuatroColunas(TbCategorias);
    LsCategorias->setObjectName(QStringLiteral("LsCategorias"));
    LsCategorias->setAccessibleName(QStringLiteral("Categorias"));
    // Each entry is a check box for a screen reader too; the hint says how to tick it.
    LsCategorias->setToolTip(QStringLiteral(
        "Marque ou desmarque uma categoria com um clique ou, no teclado, com a barra de espaço "
        "(as setas andam pela lista)."));
    LsCategorias->setAccessibleDescription(LsCategorias->toolTip());
    LsCategorias->setFlow(QListView::TopToBottom);
    LsCategorias->setWrapping(true);
    LsCategorias->setResizeMode(QListView::Adjust);
    notaCat->setBuddy(LsCategorias);
    cat->addWidget(LsCategorias);
    PageControl1->addTab(TbCategorias, QStringLiteral("Configurar Categorias"));

    // "Avançado": what to do with repeated names and e-mails.
    TbAvancado = new QWidget;
    TbAvancado->setObjectName(QStringLiteral("TbAvancado"));
    auto* av = new QHBoxLayout(TbAvancado);
    auto* gNome = new QGroupBox(QStringLiteral("Ao encontrar nome repetido fazer:"), TbAvancado);
    auto* lNome = new QVBoxLayout(gNome);
    auto radio = [](const char* nome, const char* texto, QWidget* pai, QLayout* l) {
        auto* r = new QRadioButton(QString::fromUtf8(texto), pai);
        r->setObjectName(QString::fromLatin1(nome));
        l->addWidget(r);
        return r;
    };
    CkNao_Importar = radio("CkNao_Importar", "Não Importar", gNome, lNome);
    CkDuplicar = radio("CkDuplicar", "Duplicar", gNome, lNome);
    CkNumero = radio("CkNumero", "Acrescentar numero após o nome (Ex: João (1))", gNome, lNome);
    CkAtualizar = radio("CkAtualizar", "Atualizar dados (Adicionar categorias)", gNome, lNome);
    CkAtualizar2 = radio("CkAtualizar2", "Atualizar dados (Substituir categorias)", gNome, lNome);
    CkNao_Importar->setChecked(true);
    auto* gEmail = new QGroupBox(QStringLiteral("Ao encontrar e-mail repetido fazer:"), TbAvancado);
    auto* lEmail = new QVBoxLayout(gEmail);
    CkNao_Importar2 = radio("CkNao_Importar2", "Não Importar", gEmail, lEmail);
    CkDuplicar2 = radio("CkDuplicar2", "Duplicar", gEmail, lEmail);
    CkNao_Importar2->setChecked(true);
    lNome->addStretch();
    lEmail->addStretch();
    av->addWidget(gNome);
    av->addWidget(gEmail);
    PageControl1->addTab(TbAvancado, QStringLiteral("Avançado"));

    // "Relatório": what the last run did not import and why, and what it changed to fit.
    TbRelatorio = new QWidget;
    TbRelatorio->setObjectName(QStringLiteral("TbRelatorio"));
    auto* rel = new QVBoxLayout(TbRelatorio);
    auto* linhaRel = new QHBoxLayout;
    LbRelatorio = nota(QStringLiteral("Nenhuma importação feita ainda."), TbRelatorio);
    LbRelatorio->setObjectName(QStringLiteral("LbRelatorio"));
    linhaRel->addWidget(LbRelatorio, 1);
    BtSalvar_Relatorio = new QPushButton(QStringLiteral("Salvar CSV"), TbRelatorio);
    BtSalvar_Relatorio->setObjectName(QStringLiteral("BtSalvar_Relatorio"));
    BtSalvar_Relatorio->setToolTip(
        QStringLiteral("Salva o relatório em um arquivo CSV ao lado do arquivo importado."));
    BtSalvar_Relatorio->setEnabled(false);
    linhaRel->addWidget(BtSalvar_Relatorio, 0, Qt::AlignTop);
    rel->addLayout(linhaRel);
    m_relatorio = new ModeloRelatorio(this);
    GrRelatorio = new QTableView(TbRelatorio);
    GrRelatorio->setObjectName(QStringLiteral("GrRelatorio"));
    GrRelatorio->setAccessibleName(QStringLiteral("Relatório da importação"));
    GrRelatorio->setModel(m_relatorio);
    GrRelatorio->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GrRelatorio->setSelectionBehavior(QAbstractItemView::SelectRows);
    GrRelatorio->horizontalHeader()->setStretchLastSection(true);
    rel->addWidget(GrRelatorio, 1);
    PageControl1->addTab(TbRelatorio, QStringLiteral("Relatório"));
    connect(BtSalvar_Relatorio, &QPushButton::clicked, this, [this] { BtSalvar_RelatorioClick(); });
    raiz->addWidget(GroupBox1);

    // " Listagem ": the preview grid; its caption doubles as the progress line of a run.
    GbListagem = new QGroupBox(Titulo_Listagem, this);
    GbListagem->setObjectName(QStringLiteral("GbListagem"));
    auto* lst = new QVBoxLayout(GbListagem);
    auto* linhaTitulos = new QHBoxLayout;
    CkTitulos = new QCheckBox(QStringLiteral("Primeira linha contém títulos"), GbListagem);
    CkTitulos->setObjectName(QStringLiteral("CkTitulos"));
    CkTitulos->setToolTip(QStringLiteral("A primeira linha do arquivo são os títulos das colunas: não é importada."));
    LbTitulos = new QLabel(QStringLiteral("A primeira linha parece conter os títulos das colunas"), GbListagem);
    LbTitulos->setObjectName(QStringLiteral("LbTitulos"));
    LbTitulos->hide();
    linhaTitulos->addWidget(CkTitulos);
    linhaTitulos->addWidget(LbTitulos, 1);
    lst->addLayout(linhaTitulos);
    connect(CkTitulos, &QCheckBox::clicked, this, [this] { CkTitulosClick(); });
    grid = new GradeImportacao(GbListagem);
    grid->setObjectName(QStringLiteral("grid"));
    grid->setAccessibleName(QStringLiteral("Listagem do arquivo"));
    grid->setAccessibleDescription(QStringLiteral("As setas andam pelas células; a tecla Menu ou Shift+F10 "
                                                  "oferece remover a linha ou a coluna da célula."));
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setFont(QFont(QStringLiteral("Arial")));
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->verticalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->setContextMenuPolicy(Qt::NoContextMenu);
    grid->viewport()->installEventFilter(this);
    grid->installEventFilter(this); // the menu key opens the same menu on the current cell
    // Its header and a few rows are enough when the window is small: the mapping table above
    // needs the height more.
    grid->setMinimumHeight(60);
    lst->addWidget(grid, 1);
    auto* rodape = new QHBoxLayout;
    rodape->addWidget(
        nota(QStringLiteral("<Para excluir uma linha ou coluna clique com o botão direito do mouse "
                            "na linha ou coluna desejada (no teclado: tecla Menu ou Shift+F10 na célula) e "
                            "escolha a opção de exclusão>"),
             GbListagem),
        1);
    BtImportar = new QPushButton(QStringLiteral("Importar"), GbListagem);
    BtImportar->setObjectName(QStringLiteral("BtImportar"));
    BtImportar->setToolTip(
        QStringLiteral("Realiza a importação dos contatos da listagem acima conforme configurado."));
    rodape->addWidget(BtImportar);
    lst->addLayout(rodape);
    raiz->addWidget(GbListagem, 1);

    Popup = new QMenu(this);
    Popup->setObjectName(QStringLiteral("Popup"));
    MiRemover_Coluna_Grid = Popup->addAction(QStringLiteral("Remover Coluna"));
    MiRemover_Coluna_Grid->setObjectName(QStringLiteral("MiRemover_Coluna_Grid"));
    MiRemover_Linha_Grid = Popup->addAction(QStringLiteral("Remover Linha"));
    MiRemover_Linha_Grid->setObjectName(QStringLiteral("MiRemover_Linha_Grid"));

    connect(BtCarregar, &QPushButton::clicked, this, [this] { BtCarregarClick(); });
    connect(BtImportar, &QPushButton::clicked, this, [this] { BtImportarClick(); });
    connect(MiRemover_Coluna_Grid, &QAction::triggered, this, [this] { MiRemover_Coluna_GridClick(); });
    connect(MiRemover_Linha_Grid, &QAction::triggered, this, [this] { MiRemover_Linha_GridClick(); });

    Esvazia();
}

TFrImportar::~TFrImportar() = default;

QString TFrImportar::Filtro_Abrir() {
    return QStringLiteral("Todos os arquivos de contatos (*.txt *.csv *.xls *.xlsx *.ods *.vcf *.TXT *.CSV *.XLS "
                          "*.XLSX *.ODS *.VCF);;"
                          "Arquivo de Texto (.txt) (*.txt);;Excel (.xls) (*.xls);;CSV (.csv) (*.csv);;"
                          "Excel 2007 ou posterior (.xlsx) (*.xlsx);;OpenDocument (.ods) (*.ods);;"
                          "vCard (.vcf) (*.vcf)");
}

void TFrImportar::Esvazia() {
    grid->modelo()->esvazia();
    GbListagem->setTitle(Titulo_Listagem);
    CkTitulos->setChecked(false);
    CkTitulos->setEnabled(false);
    LbTitulos->hide();
    LbPlanilha->hide();
    EdPlanilha->hide();
}

bool TFrImportar::Vazio() const {
    return grid->rowCount() == 1 && grid->columnCount() == 1 && grid->texto(0, 0).isEmpty();
}

void TFrImportar::Inicializa() {
    shell::HostedPage::Inicializa();
    if (m_executando) return; // the run reads the grid; showing the page again must not empty it
    Esvazia();
    PageControl1->setCurrentWidget(TbColunas);
    LsCategorias->clear();
    try {
        db::Query q(DmDB()->Trans,
                    QStringLiteral(
                        "select cod_categoria, nome from categorias where cod_categoria > 0 order by nome"));
        SqlUtil::Abre_Com_Retentativa(q);
        while (q.next()) {
            auto* item = new QListWidgetItem(q.asString(QStringLiteral("NOME")), LsCategorias);
            item->setData(Qt::UserRole, q.value(QStringLiteral("COD_CATEGORIA")).toInt());
            item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
            item->setCheckState(Qt::Unchecked);
        }
    } catch (const db::Error& e) {
        shell::Avisa_Se(true, e.text(), nullptr, shell::MessageKind::Erro);
    }
    // The telephone kinds as the database has them, each box keeping the kind it showed.
    try {
        db::Query q(DmDB()->Trans,
                    QStringLiteral("select cod_tipo, nome from tipos_telefones where cod_tipo > 0 order by cod_tipo"));
        SqlUtil::Abre_Com_Retentativa(q);
        QList<QPair<QString, int>> tipos;
        while (q.next())
            tipos << qMakePair(q.asString(QStringLiteral("NOME")), int(q.value(QStringLiteral("COD_TIPO")).toInt()));
        q.close();
        for (QComboBox* caixa : TiposTelefone) {
            const QString antes = caixa->currentText();
            const QSignalBlocker quieta(caixa);
            while (caixa->count() > 1)
                caixa->removeItem(1);
            for (const auto& t : tipos)
                caixa->addItem(t.first, t.second);
            const int i = caixa->findText(antes);
            caixa->setCurrentIndex(i >= 0 ? i : 0);
        }
    } catch (const db::Error& e) {
        shell::Avisa_Se(true, e.text(), nullptr, shell::MessageKind::Erro);
    }
    Numero_Colunas();
    Coloca_Nome_Titulos();
}

// "Comercial", else the first kind (after "Inexistente").
int TFrImportar::Tipo_Padrao() const {
    const int i = TiposTelefone[0]->findText(QStringLiteral("Comercial"), Qt::MatchFixedString);
    return i > 0 ? i : std::min(1, TiposTelefone[0]->count() - 1);
}

void TFrImportar::BtCarregarClick() {
    Esvazia();
    QFileDialog dialogo(this, QStringLiteral("Abrir arquivo para importação"));
    dialogo.setObjectName(QStringLiteral("Open"));
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setFileMode(QFileDialog::ExistingFile);
    dialogo.setAcceptMode(QFileDialog::AcceptOpen);
    const QStringList filtros = Filtro_Abrir().split(QStringLiteral(";;"));
    dialogo.setNameFilters(filtros);
    if (dialogo.exec() == QDialog::Accepted && !dialogo.selectedFiles().isEmpty()) {
        const int indice = int(filtros.indexOf(dialogo.selectedNameFilter())) + 1;
        Carrega_Arquivo(dialogo.selectedFiles().constFirst(), TipoArquivo(std::clamp(indice, 1, int(TipoArquivo::VCard))));
    }
    Numero_Colunas();
    Coloca_Nome_Titulos();
}

bool TFrImportar::Carrega_Arquivo(const QString& arquivo, TipoArquivo tipo, int planilha) {
    Esvazia();
    m_arquivo = arquivo;
    m_tipo = tipo;
    // The last run's report was of the file shown before.
    Ultimo_Resultado = Resultado();
    Ultimo_Resultado.confirmado = true;
    Mostra_Relatorio();
    LbRelatorio->setText(QStringLiteral("Nenhuma importação feita ainda."));
    // Under the first filter the file's content and name choose the reader.
    TipoArquivo leitor = tipo;
    if (tipo == TipoArquivo::Suportados) {
        const Conteudo c = assinaturaDoArquivo(arquivo);
        leitor = c == Conteudo::Zip    ? TipoArquivo::Xlsx
                 : c == Conteudo::Ole2 ? TipoArquivo::Xls
                 : arquivo.endsWith(QLatin1String(".vcf"), Qt::CaseInsensitive) ||
                         arquivo.endsWith(QLatin1String(".vcard"), Qt::CaseInsensitive)
                     ? TipoArquivo::VCard
                     : TipoArquivo::Texto;
    }
    Leitura r;
    switch (leitor) {
    case TipoArquivo::Xls:
        r = carregaXls(arquivo, planilha);
        break;
    case TipoArquivo::Xlsx:
        r = carregaXlsx(arquivo, planilha);
        break;
    case TipoArquivo::Ods:
        r = carregaOds(arquivo, planilha);
        break;
    case TipoArquivo::VCard:
        r = carregaVCard(arquivo);
        break;
    default:
        r = carregaTexto(arquivo);
        break;
    }
    // An unreadable file, or one too large to hold, is named in the box and leaves the grid empty.
    auto recusa = [&arquivo](const QString& motivo) {
        shell::Avisa_Se(true,
                        QStringLiteral("Não foi possível carregar o arquivo \"") +
                            QDir::toNativeSeparators(arquivo) + QStringLiteral("\":\r") + motivo,
                        nullptr, shell::MessageKind::Erro);
    };
    if (!r.ok()) {
        recusa(r.erro);
    } else {
        // Whether the first row reads as titles, from the file's own rows before the grid holds them.
        const bool titulos = leitor != TipoArquivo::VCard && pareceTitulos(r.tabela.linhas.mid(0, 51));
        if (!Mostra_Tabela(r.tabela)) {
            recusa(QStringLiteral("O arquivo é grande demais para a listagem."));
            r.tabela = Tabela();
        } else {
            Mostra_Planilhas(r);
            CkTitulos->setEnabled(leitor != TipoArquivo::VCard && !r.tabela.linhas.isEmpty());
            Numero_Colunas();
            if (leitor == TipoArquivo::VCard) {
                // A card's columns are fixed: point every field it carries at its column.
                for (int coluna = 0; coluna < Num_Colunas_VCard; ++coluna)
                    if (const int campo = campoDaColunaVCard(coluna); campo >= 0) Mapeia_Campo(campo, coluna);
                Mapeia_Campo(Telefone1, VcTelefones);
                Mapeia_Campo(Aniversario, VcAniversario);
            } else if (titulos) {
                LbTitulos->show();
                CkTitulos->setChecked(true);
                grid->modelo()->defineCabecalho(true);
                Mapeia_Por_Titulos();
            }
        }
    }
    Numero_Colunas();
    Coloca_Nome_Titulos();
    // Each column at least as wide as its title, so that the field it feeds can be read.
    QHeaderView* cabecalho = grid->horizontalHeader();
    for (int c = 0; c < grid->columnCount(); ++c)
        cabecalho->resizeSection(c, std::max(cabecalho->sectionSize(c), cabecalho->sectionSizeHint(c)));
    return r.ok() && !r.tabela.linhas.isEmpty();
}

// A workbook's sheets by name; an empty active sheet says which others have something.
void TFrImportar::Mostra_Planilhas(const Leitura& r) {
    EdPlanilha->clear();
    EdPlanilha->addItems(r.planilhas);
    const bool varias = r.planilhas.size() > 1;
    LbPlanilha->setVisible(varias);
    EdPlanilha->setVisible(varias);
    if (r.planilha >= 0) EdPlanilha->setCurrentIndex(r.planilha);
    if (r.tabela.linhas.isEmpty() && !r.outrasComDados.isEmpty()) {
        QStringList nomes;
        for (int i : r.outrasComDados)
            nomes << QLatin1Char('"') + r.planilhas.value(i) + QLatin1Char('"');
        shell::Avisa_Se(true,
                        QStringLiteral("A planilha \"%1\" está vazia. Escolha em \"Planilha:\" uma das que "
                                       "têm contatos: %2.")
                            .arg(r.planilhas.value(r.planilha), nomes.join(QStringLiteral(", "))),
                        nullptr, shell::MessageKind::Informacao);
        EdPlanilha->setFocus();
    }
}

void TFrImportar::Mapeia_Campo(int campo, int coluna) {
    if (ehTelefone(campo)) {
        QComboBox* tipo = TiposTelefone[campo - Telefone1];
        if (coluna < 0)
            tipo->setCurrentIndex(0);
        else if (tipo->currentIndex() <= 0)
            tipo->setCurrentIndex(Tipo_Padrao());
        if (coluna >= 0) Numeros[campo]->setValue(coluna + 1);
        return;
    }
    QCheckBox* caixa = Inexistentes[campo];
    if (coluna < 0) {
        if (caixa && !caixa->isChecked()) {
            caixa->setChecked(true);
            Habilitar(caixa);
        }
        return;
    }
    if (caixa && caixa->isChecked()) {
        caixa->setChecked(false);
        Habilitar(caixa);
    }
    Numeros[campo]->setValue(coluna + 1);
}

void TFrImportar::Mapeia_Por_Titulos() {
    ModeloCelulas* modelo = grid->modelo();
    if (!modelo->temCabecalho()) return;
    QStringList titulos;
    for (int c = 0; c < modelo->columnCount(); ++c)
        titulos << modelo->tituloDoArquivo(c);
    const int linhas = modelo->rowCount();
    const MapeamentoPorTitulos m = mapeiaPorTitulos(titulos, [modelo, linhas](int coluna) {
        for (int l = 0; l < linhas; ++l)
            if (!modelo->texto(l, coluna).trimmed().isEmpty()) return true;
        return false;
    });
    if (!m.conhecido) return;
    // The columns it composes (the name from its parts, telephones with their kinds) join the grid.
    for (const Composta& c : m.compostas)
        if (!modelo->acrescentaColuna(c.titulo, [&](int linha) {
                return valorComposto(c, [&](int coluna) { return modelo->texto(linha, coluna); });
            }))
            return;
    Numero_Colunas();
    for (int campo = 0; campo < Num_Campos; ++campo)
        if (campo != Nome || m.mapa[Nome] >= 0) Mapeia_Campo(campo, m.mapa[campo]);
    for (int k = 0; k < Num_Telefones; ++k) {
        if (m.mapa[Telefone1 + k] < 0) continue;
        const int i = m.tiposTelefone[k].isEmpty()
                          ? -1
                          : TiposTelefone[k]->findText(m.tiposTelefone[k], Qt::MatchFixedString);
        TiposTelefone[k]->setCurrentIndex(i > 0 ? i : Tipo_Padrao());
    }
}

void TFrImportar::CkTitulosClick() {
    if (m_executando) return;
    grid->modelo()->defineCabecalho(CkTitulos->isChecked());
    if (CkTitulos->isChecked()) Mapeia_Por_Titulos();
    Numero_Colunas();
    Coloca_Nome_Titulos();
}

bool TFrImportar::Mostra_Tabela(const Tabela& t) {
    Esvazia();
    return grid->modelo()->carrega(t);
}

void TFrImportar::Numero_Colunas() {
    const int maximo = std::max(1, grid->columnCount());
    m_ajustando = true;
    for (int c = 0; c < Num_Campos; ++c) {
        Numeros[c]->setMaximum(maximo);
        Numeros[c]->setValue(std::min(m_escolhidos[c], maximo));
    }
    m_ajustando = false;
}

void TFrImportar::Numero_Escolhido(int campo) {
    if (!m_ajustando) m_escolhidos[campo] = Numeros[campo]->value();
}

Mapa TFrImportar::Mapa() const {
    importacao::Mapa m;
    for (int c = 0; c < Num_Campos; ++c) {
        const bool ausente = ehTelefone(c) ? TiposTelefone[c - Telefone1]->currentIndex() <= 0
                                           : Inexistentes[c] && Inexistentes[c]->isChecked();
        m[c] = ausente ? -1 : std::min(Numeros[c]->value(), grid->columnCount()) - 1;
    }
    return m;
}

void TFrImportar::Coloca_Nome_Titulos() {
    const importacao::Mapa m = Mapa();
    for (int c = 0; c < grid->columnCount(); ++c) {
        QString t = tituloColuna(c, m);
        // The file's own title under the column's number.
        if (const QString doArquivo = grid->modelo()->tituloDoArquivo(c).trimmed(); !doArquivo.isEmpty())
            t += QLatin1Char('\n') + doArquivo;
        grid->modelo()->defineTitulo(c, t);
    }
}

void TFrImportar::Habilitar(QCheckBox* caixa) {
    for (int c = 0; c < Num_Campos; ++c)
        if (Inexistentes[c] == caixa) Numeros[c]->setEnabled(!caixa->isChecked());
    Coloca_Nome_Titulos();
}

bool TFrImportar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == grid->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (me->button() == Qt::RightButton) {
            const QModelIndex i = grid->indexAt(me->position().toPoint());
            if (i.isValid()) {
                grid->setCurrentCell(i.row(), i.column());
                if (!m_executando) Popup->popup(me->globalPosition().toPoint());
            }
            return true;
        }
    }
    const bool shiftF10 = watched == grid && event->type() == QEvent::KeyPress &&
                          static_cast<QKeyEvent*>(event)->key() == Qt::Key_F10 &&
                          static_cast<QKeyEvent*>(event)->modifiers() == Qt::ShiftModifier;
    if (shiftF10 || (watched == grid && event->type() == QEvent::ContextMenu &&
                     static_cast<QContextMenuEvent*>(event)->reason() != QContextMenuEvent::Mouse)) {
        const QModelIndex i = grid->currentIndex();
        if (i.isValid() && !m_executando) {
            grid->scrollTo(i);
            Popup->popup(grid->viewport()->mapToGlobal(grid->visualRect(i).center()));
        }
        return true;
    }
    return shell::HostedPage::eventFilter(watched, event);
}

void TFrImportar::MiRemover_Coluna_GridClick() {
    const int c = grid->currentColumn();
    if (c < 0) return;
    if (grid->columnCount() > 1) {
        grid->modelo()->removeColuna(c);
        Numero_Colunas();
    } else {
        grid->modelo()->esvaziaColuna(0);
    }
    Coloca_Nome_Titulos();
}

void TFrImportar::MiRemover_Linha_GridClick() {
    const int r = grid->currentRow();
    if (r < 0) return;
    if (grid->rowCount() == 1) {
        grid->modelo()->esvaziaLinha(0);
    } else {
        grid->modelo()->removeLinha(r);
        Numero_Colunas();
    }
    Coloca_Nome_Titulos();
}

importacao::Opcoes TFrImportar::Opcoes() const {
    importacao::Opcoes o;
    o.mapa = Mapa();
    o.nome = CkDuplicar->isChecked()     ? ModoNome::Duplicar
             : CkNumero->isChecked()     ? ModoNome::Numero
             : CkAtualizar->isChecked()  ? ModoNome::AtualizarAdicionar
             : CkAtualizar2->isChecked() ? ModoNome::AtualizarSubstituir
                                         : ModoNome::NaoImportar;
    o.email = CkDuplicar2->isChecked() ? ModoEmail::Duplicar : ModoEmail::NaoImportar;
    for (int k = 0; k < Num_Telefones; ++k)
        o.tiposTelefone[k] = TiposTelefone[k]->currentData().toInt();
    for (int i = 0; i < LsCategorias->count(); ++i)
        if (LsCategorias->item(i)->checkState() == Qt::Checked)
            o.categorias << LsCategorias->item(i)->data(Qt::UserRole).toInt();
    return o;
}

void TFrImportar::BtImportarClick() {
    if (m_executando || Vazio()) return;
    m_executando = true;
    BtImportar->setEnabled(false);
    PageControl1->setEnabled(false);
    GbListagem->setEnabled(false);
    Ultimo_Resultado = Resultado();
    const int linhas = grid->rowCount();
    try {
        const ModeloCelulas* modelo = grid->modelo();
        auto celula = [modelo](int r, int c) { return modelo->texto(r, c); };
        QElapsedTimer pintado;
        pintado.start();
        auto progresso = [this, linhas, &pintado](int r, const Resultado& res) {
            GbListagem->setTitle(QStringLiteral("Importando contato %1 de %2 (Importado:%3 Não importado:%4)")
                                     .arg(r + 1)
                                     .arg(linhas)
                                     .arg(res.importados)
                                     .arg(res.recusados));
            // A screen shows some 60 frames a second: painting after every row of a large file
            // would cost more than the rows themselves.
            if (pintado.elapsed() >= 15 || r + 1 == linhas) {
                QCoreApplication::processEvents();
                pintado.restart();
            }
        };
        {
            // The windows keep painting but take no input until the run is over: nothing can be
            // opened, pressed or typed into meanwhile.
            EntradaSuspensa suspensa;
            Importador importador(m_modulos);
            Ultimo_Resultado = importador.executa(linhas, celula, Opcoes(), progresso);
        }
        const Resultado& r = Ultimo_Resultado;
        if (!r.confirmado) {
            shell::Avisa_Se(true,
                            QStringLiteral("A importação não pôde ser concluída e nenhum contato foi "
                                           "importado:\r\r") +
                                r.erro,
                            nullptr, shell::MessageKind::Erro);
        } else {
            shell::Avisa_Se(!r.recusas.isEmpty(),
                            QStringLiteral("Os seguintes contatos não puderam ser importadas:\r\r") +
                                textoRecusas(r.recusas),
                            nullptr, shell::MessageKind::Aviso);
            shell::Avisa_Se(true, QStringLiteral("Importação finalizada."), nullptr,
                            shell::MessageKind::Informacao);
        }
        Mostra_Relatorio();
    } catch (const std::exception& e) {
        shell::Avisa_Se(true, QString::fromUtf8(e.what()), nullptr, shell::MessageKind::Erro);
    }
    BtImportar->setEnabled(true);
    PageControl1->setEnabled(true);
    GbListagem->setEnabled(true);
    m_executando = false;
}

void TFrImportar::Mostra_Relatorio() {
    const Resultado& r = Ultimo_Resultado;
    m_relatorio->define(r.ocorrencias);
    int ajustes = 0;
    for (const Ocorrencia& o : r.ocorrencias)
        ajustes += o.importado ? 1 : 0;
    if (!r.confirmado)
        LbRelatorio->setText(QStringLiteral("A importação não pôde ser concluída e nenhum contato foi importado."));
    else
        LbRelatorio->setText(QStringLiteral("Importados: %1. Não importados: %2. Valores ajustados: %3.")
                                 .arg(r.importados)
                                 .arg(r.recusados)
                                 .arg(ajustes));
    BtSalvar_Relatorio->setEnabled(r.confirmado && !r.ocorrencias.isEmpty() && !m_arquivo.isEmpty());
    GrRelatorio->resizeColumnsToContents();
    // What was refused or changed is shown at once.
    if (r.confirmado && !r.ocorrencias.isEmpty()) PageControl1->setCurrentWidget(TbRelatorio);
}

bool TFrImportar::BtSalvar_RelatorioClick() {
    if (!BtSalvar_Relatorio->isEnabled()) return false;
    const QString destino = arquivoDoRelatorio(m_arquivo);
    QString erro;
    if (!salvaRelatorio(destino, m_relatorio->ocorrencias(), &erro)) {
        shell::Avisa_Se(true,
                        QStringLiteral("Não foi possível salvar o relatório em \"%1\":\r%2")
                            .arg(QDir::toNativeSeparators(destino), erro),
                        nullptr, shell::MessageKind::Erro);
        return false;
    }
    shell::Avisa_Se(true, QStringLiteral("Relatório salvo em \"%1\".").arg(QDir::toNativeSeparators(destino)),
                    nullptr, shell::MessageKind::Informacao);
    return true;
}

namespace transfer {
void registerImportPage() {
    shell::registerPage(QStringLiteral("FrImportar"),
                        [](QWidget* parent) -> shell::HostedPage* { return new TFrImportar(*Dm(), parent); });
}
} // namespace transfer
