#include "contacts/fr_contatos.h"

#include "data/forms/menu_botao.h"
#include "data/forms/widgets.h"

#include "contacts/cad_contatos.h"
#include "contacts/condicao.h"
#include "contacts/fr_categorias.h"
#include "data/grid/db_grid.h"
#include "data/grid/entrada_suspensa.h"
#include "data/grid/list_query.h"
#include "data/grid/list_read.h"
#include "data/grid/list_stream.h"
#include "data/grid/lookup_combo.h"
#include "data/modules/modules.h"
#include "shell/dm_db.h"
#include "shell/messages.h"
#include "shell/modulos.h"
#include "shell/principal.h"
#include "shell/shared.h"

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

#include <vector>


// ---- The page ------------------------------------------------------------------------------------

namespace {

QLineEdit* campo(QGridLayout* g, int linha, int coluna, const QString& rotulo, const char* nome,
                 QWidget* pai) {
    auto* lb = new QLabel(rotulo, pai);
    auto* ed = new QLineEdit(pai);
    ed->setObjectName(QString::fromLatin1(nome));
    ed->setAccessibleName(rotulo);
    lb->setBuddy(ed);
    g->addWidget(lb, linha, coluna);
    g->addWidget(ed, linha + 1, coluna);
    return ed;
}

} // namespace

TFrContatos::TFrContatos(Modulos& modulos, QWidget* parent)
    : shell::HostedPage(QStringLiteral("FrContatos"), QStringLiteral("Contatos"), parent),
      m_modulos(modulos) {
    montaTela();
    contacts::applyContactsPageExtensions(this);
}

TFrContatos::~TFrContatos() = default;

void TFrContatos::montaTela() {
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);

    // Filters.
    GbPesquisa = new QGroupBox(QStringLiteral(" Pesquisa "), this);
    GbPesquisa->setObjectName(QStringLiteral("GbPesquisa"));
    auto* gp = new QGridLayout(GbPesquisa);
    gp->setHorizontalSpacing(8);
    gp->setVerticalSpacing(2);
    EdNome = campo(gp, 0, 0, QStringLiteral("Nome:"), "EdNome", GbPesquisa);
    EdEmail = campo(gp, 0, 1, QStringLiteral("E-mail:"), "EdEmail", GbPesquisa);
    EdTelefone = campo(gp, 0, 2, QStringLiteral("Telefone:"), "EdTelefone", GbPesquisa);
    EdEndereco = campo(gp, 2, 0, QStringLiteral("Endereço:"), "EdEndereco", GbPesquisa);
    {
        auto* lb = new QLabel(QStringLiteral("Categoria:"), GbPesquisa);
        EdCategoria = new DbLookupCombo(GbPesquisa);
        EdCategoria->setObjectName(QStringLiteral("EdCategoria"));
        EdCategoria->setAccessibleName(lb->text());
        EdCategoria->setMaxVisibleItems(8);
        EdCategoria->setLookup(&m_modulos.DmCategorias.Qy_Combos, QStringLiteral("COD_CATEGORIA"),
                               QStringLiteral("NOME"));
        lb->setBuddy(EdCategoria);
        gp->addWidget(lb, 2, 1);
        gp->addWidget(EdCategoria, 3, 1);
    }
    EdEmpresa = campo(gp, 2, 2, QStringLiteral("Empresa:"), "EdEmpresa", GbPesquisa);
    BtPesquisar = forms::botao("BtPesquisar", QStringLiteral("Pesquisar (F5)"),
                               QStringLiteral("Pesquisar contatos utilizando os filtros preenchidos ao lado"),
                               GbPesquisa);
    BtLimpar = forms::botao("BtLimpar", QStringLiteral("Limpar (F2)"),
                            QStringLiteral("Limpar os filtros preenchidos ao lado"), GbPesquisa);
    BtPesquisar->setMinimumWidth(110);
    BtLimpar->setMinimumWidth(110);
    gp->addWidget(BtPesquisar, 1, 3);
    gp->addWidget(BtLimpar, 3, 3);
    for (int c = 0; c < 3; ++c)
        gp->setColumnStretch(c, 1);
    raiz->addWidget(GbPesquisa);

    // The list, with the note memo over it and the status line below.
    const forms::Listagem listagem =
        forms::listagem(this, QStringLiteral("Contatos"), true, &m_modulos.DmContatos.Qy_Lista);
    GbListagem = listagem.grupo;
    auto* gl = listagem.layout;
    Grid = listagem.grid;
    EdTexto = listagem.texto;
    {
        DbGridColumn nome, email;
        nome.field = QStringLiteral("NOME");
        nome.pixelWidth = 395;
        email.field = QStringLiteral("EMAIL");
        email.pixelWidth = 367;
        Grid->setColumns({nome, email});
    }

    auto* status = new QHBoxLayout;
    status->setSpacing(0);
    LbAviso =
        new QLabel(QStringLiteral("< Para selecionar todos os contatos pressione crtl+T >"), GbListagem);
    LbAviso->setObjectName(QStringLiteral("LbAviso"));
    LbAviso->setToolTip(QStringLiteral("Apenas o telefone principal aparece na listagem de contatos"));
    LbAviso->setStyleSheet(QStringLiteral("color: maroon;"));
    LbAviso->setAlignment(Qt::AlignCenter);
    LbTotal_Aux = new QLabel(QStringLiteral("Total:    "), GbListagem);
    LbTotal_Aux->setObjectName(QStringLiteral("LbTotal_Aux"));
    LbTotal = new QLabel(QStringLiteral("0"), GbListagem);
    LbTotal->setObjectName(QStringLiteral("LbTotal"));
    LbTotal->setStyleSheet(QStringLiteral("color: navy;"));
    LbTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    forms::rotuloDaContagem(LbTotal_Aux, LbTotal, QStringLiteral("Total de contatos"));
    LbEspaco = new QLabel(QStringLiteral("  "), GbListagem);
    LbEspaco->setObjectName(QStringLiteral("LbEspaco"));
    status->addStretch(1);
    status->addWidget(LbAviso);
    status->addStretch(1);
    status->addWidget(LbTotal_Aux);
    status->addWidget(LbTotal);
    status->addWidget(LbEspaco);
    gl->addLayout(status, 1, 0);
    raiz->addWidget(GbListagem, 1);

    // Options.
    GbOpcoes = new QGroupBox(QStringLiteral(" Opções "), this);
    GbOpcoes->setObjectName(QStringLiteral("GbOpcoes"));
    auto* go = new QHBoxLayout(GbOpcoes);
    BtInserir =
        forms::botao("BtInserir", QStringLiteral("Novo"), QStringLiteral("Inserir novo contato"), GbOpcoes);
    BtAlterar = forms::botao("BtAlterar", QStringLiteral("Abrir"),
                             QStringLiteral("Abrir contato selecionado"), GbOpcoes);
    BtExcluir = forms::botao("BtExcluir", QStringLiteral("Excluir"),
                             QStringLiteral("Excluir contatos selecionados"), GbOpcoes);
    BtDuplicar = forms::botao("BtDuplicar", QStringLiteral("Duplicar"),
                              QStringLiteral("Duplicar contato selecionado"), GbOpcoes);
    BtImprimir = forms::botao("BtImprimir", QStringLiteral("Imprimir"),
                              QStringLiteral("Imprimir listagem de contatos"), GbOpcoes);
    BtEtiquetas = forms::botao("BtEtiquetas", QStringLiteral("Imp. Etiquetas"),
                               QStringLiteral("Imprimir etiquetas"), GbOpcoes);
    BtEmail = forms::botao("BtEmail", QStringLiteral("Enviar E-mail"),
                           QStringLiteral("Enviar e-mail para contatos"), GbOpcoes);
    for (QPushButton* b : {BtInserir, BtAlterar, BtExcluir, BtDuplicar, BtImprimir, BtEtiquetas, BtEmail}) {
        b->setMinimumWidth(100);
        go->addWidget(b);
    }
    go->addStretch(1);
    raiz->addWidget(GbOpcoes);

    Popup_Colunas = new QMenu(this);
    Popup_Colunas->setObjectName(QStringLiteral("Popup_Colunas"));
    MiEscolher_Colunas = Popup_Colunas->addAction(QStringLiteral("Escolher Colunas"));
    MiEscolher_Colunas->setObjectName(QStringLiteral("MiEscolher_Colunas"));
    Popup_etiquetas = new QMenu(this);
    Popup_etiquetas->setObjectName(QStringLiteral("Popup_etiquetas"));
    Popup_Email = new QMenu(this);
    Popup_Email->setObjectName(QStringLiteral("Popup_Email"));

    AcSelecionar_Todos = new QAction(QStringLiteral("Selecionar Todos"), this);
    AcSelecionar_Todos->setObjectName(QStringLiteral("AcSelecionar_Todos"));
    AcSelecionar_Todos->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));
    AcSelecionar_Todos->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(AcSelecionar_Todos);
    connect(AcSelecionar_Todos, &QAction::triggered, this, &TFrContatos::AcSelecionar_TodosExecute);
    montaAtalhos();

    setTabOrder(EdNome, EdEmail);
    setTabOrder(EdEmail, EdTelefone);
    setTabOrder(EdTelefone, EdEndereco);
    setTabOrder(EdEndereco, EdCategoria);
    setTabOrder(EdCategoria, EdEmpresa);
    setTabOrder(EdEmpresa, BtPesquisar);
    setTabOrder(BtPesquisar, BtLimpar);
    setTabOrder(BtLimpar, Grid);
    setTabOrder(Grid, BtInserir);
    setTabOrder(BtInserir, BtAlterar);
    setTabOrder(BtAlterar, BtExcluir);
    setTabOrder(BtExcluir, BtDuplicar);
    setTabOrder(BtDuplicar, BtImprimir);
    setTabOrder(BtImprimir, BtEtiquetas);
    setTabOrder(BtEtiquetas, BtEmail);

    for (QWidget* w :
         {static_cast<QWidget*>(EdNome), static_cast<QWidget*>(EdEmail), static_cast<QWidget*>(EdTelefone),
          static_cast<QWidget*>(EdEndereco), static_cast<QWidget*>(EdCategoria),
          static_cast<QWidget*>(EdEmpresa), static_cast<QWidget*>(Grid)}) {
        w->setProperty("OnKeyDown", true);
        w->installEventFilter(this);
    }
    Grid->horizontalHeader()->viewport()->installEventFilter(this);

    connect(BtPesquisar, &QPushButton::clicked, this, &TFrContatos::BtPesquisarClick);
    connect(BtLimpar, &QPushButton::clicked, this, &TFrContatos::BtLimparClick);
    connect(BtInserir, &QPushButton::clicked, this, &TFrContatos::BtInserirClick);
    connect(BtAlterar, &QPushButton::clicked, this, &TFrContatos::BtAlterarClick);
    connect(BtDuplicar, &QPushButton::clicked, this, &TFrContatos::BtDuplicarClick);
    connect(BtExcluir, &QPushButton::clicked, this, &TFrContatos::BtExcluirClick);
    connect(Grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) BtAlterarClick();
    });
    // Choosing a category searches at once.
    connect(EdCategoria, &DbLookupCombo::keyValueChanged, this, [this](int) { BtPesquisarClick(); });
    // The labels and e-mail menus open as soon as their button goes down (or from the keyboard
    // and a screen reader's press), only over a non-empty list.
    auto menuNoBotao = [this](QPushButton* b, QMenu* m) {
        forms::menuNoBotao(b, [this, m](const QPoint& onde) {
            if (m->isEmpty()) return;
            if (shell::Avisa_Se(!Qy || !Qy->isOpen() || Qy->isEmpty(),
                                QStringLiteral("Você deve ter pelo menos um contato listado para realizar "
                                               "esta função."),
                                nullptr, shell::MessageKind::Informacao))
                return;
            m->popup(onde);
        });
    };
    menuNoBotao(BtEtiquetas, Popup_etiquetas);
    menuNoBotao(BtEmail, Popup_Email);
}

void TFrContatos::montaAtalhos() {
    // The page's common keys, working while the focus is on the page.
    auto atalho = [this](const char* nome, const QString& texto, const QKeySequence& tecla, auto faz) {
        auto* a = new QAction(texto, this);
        a->setObjectName(QString::fromLatin1(nome));
        a->setShortcut(tecla);
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        addAction(a);
        connect(a, &QAction::triggered, this, faz);
        return a;
    };
    AcNovo =
        atalho("AcNovo", QStringLiteral("&Novo Contato"), QKeySequence::New, [this] { BtInserir->click(); });
    AcLocalizar = atalho("AcLocalizar", QStringLiteral("&Localizar"), QKeySequence::Find, [this] {
        forms::Focus_Component(EdNome);
        EdNome->selectAll();
    });
    AcImprimir = atalho("AcImprimir", QStringLiteral("&Imprimir Listagem"), QKeySequence::Print,
                        [this] { BtImprimir->click(); });
    AcSelecionar_Todos->setText(QStringLiteral("Selecionar &Todos"));

    // In the main window's menu bar, beside "Abrir", while the page is shown: the menu shows the keys.
    TFPrincipal* principal = FPrincipal();
    QMenuBar* barra = principal ? principal->menuBar() : nullptr;
    auto* utilitarios = principal ? principal->findChild<QMenu*>(QStringLiteral("MiUtilitarios")) : nullptr;
    if (!barra || !utilitarios) return;
    MnContatos = new QMenu(QStringLiteral("&Contatos"), barra);
    MnContatos->setObjectName(QStringLiteral("MiContatos_Pagina"));
    MnContatos->addActions({AcNovo, AcLocalizar, AcImprimir});
    MnContatos->addSeparator();
    MnContatos->addAction(AcSelecionar_Todos);
    barra->insertMenu(utilitarios->menuAction(), MnContatos);
    MnContatos->menuAction()->setVisible(false);
    installEventFilter(this);
}

void TFrContatos::Inicializa() {
    shell::HostedPage::Inicializa();
    shell::Formularios()->Prepara_Foco_Frame(this);
    preparaLista();
    Atualiza_Lista();
    forms::Focus_Component(Grid);
}

QString TFrContatos::Condicao() const {
    contacts::FiltrosContatos f;
    f.nome = EdNome->text();
    f.email = EdEmail->text();
    f.telefone = EdTelefone->text();
    f.endereco = EdEndereco->text();
    f.empresa = EdEmpresa->text();
    if (!EdCategoria->currentText().trimmed().isEmpty()) f.categoria = EdCategoria->keyValue();
    return contacts::condicaoContatos(f);
}

void TFrContatos::preparaLista() {
    if (Qy) return;
    Qy = Grid->query();
    // The list only reads: it is counted on the side, and the label follows the count.
    Qy->setCountApart(true);
    connect(Qy, &ListQuery::countReady, this, [this] { Posiciona_Total(); });
}

void TFrContatos::Atualiza_Lista() {
    if (!Pode_Atualizar) return;
    preparaLista();
    const QString condicao = Condicao();
    int amostra = 0, casados = 0;
    if (!condicao.isEmpty()) {
        // How many of the first contacts the filter matches tells which plan is quicker.
        try {
            db::Query q(Qy->transaction(), QStringLiteral("select count(*), count(iif(1=1") + condicao +
                                               QStringLiteral(", 1, null)) from (select first ") +
                                               QString::number(contacts::kAmostraOrdem) +
                                               QStringLiteral(" * from contatos where cod_contato>0) c"));
            q.open();
            if (q.next()) {
                amostra = q.value(0).toInt();
                casados = q.value(1).toInt();
            }
            q.close();
        } catch (const db::Error&) {
            amostra = 0; // the name index, as without a filter
        }
    }
    try {
        shell::Lista()->SQL_Open_Qy_Lista(QStringLiteral("c.COD_CONTATO"), {condicao},
                                          contacts::ordemDaPesquisa(!condicao.isEmpty(), amostra, casados),
                                          *Qy, {4}, 5, Grid, LbTotal, EdTexto);
    } catch (const db::Error& e) {
        shell::Avisa_Se(true, e.text(), nullptr, shell::MessageKind::Erro);
    }
    Posiciona_Total();
}

void TFrContatos::Posiciona_Total() {
    // The count's width follows the number; the caption before it moves with it.
    LbTotal->adjustSize();
    if (auto* l = GbListagem->layout()) l->activate();
}

void TFrContatos::BtPesquisarClick() {
    if (!BtPesquisar->isEnabled() || m_ocupado) return;
    Atualiza_Lista();
}

void TFrContatos::BtLimparClick() {
    if (!BtLimpar->isEnabled() || m_ocupado) return;
    // The category filter's change would search once per cleared field.
    Pode_Atualizar = false;
    forms::Limpa_Campos_Frame(this);
    Pode_Atualizar = true;
    Atualiza_Lista();
}

bool TFrContatos::EdNomeKeyDown(QObject* sender, int key) {
    if (forms::ehEnter(key) && sender != Grid) {
        if (!m_ocupado) Atualiza_Lista();
        return false;
    }
    if (sender == Grid && key == Qt::Key_Delete) {
        if (BtExcluir->isEnabled()) BtExcluir->click();
        return true;
    }
    if (sender == Grid && forms::ehEnter(key)) {
        if (BtAlterar->isEnabled()) BtAlterar->click();
        return true;
    }
    if (key == Qt::Key_Delete || key == Qt::Key_Backspace)
        if (auto* w = qobject_cast<QWidget*>(sender)) forms::Fecha_Combos(w);
    return false;
}

bool TFrContatos::eventFilter(QObject* o, QEvent* e) {
    if (o == this && MnContatos && (e->type() == QEvent::Show || e->type() == QEvent::Hide))
        MnContatos->menuAction()->setVisible(e->type() == QEvent::Show);
    if (e->type() == QEvent::KeyPress) {
        auto* k = static_cast<QKeyEvent*>(e);
        if (EdNomeKeyDown(o, k->key())) return true;
    } else if (e->type() == QEvent::MouseButtonPress && o == Grid->horizontalHeader()->viewport()) {
        // A right-click on the title row offers the column choice; clicks on rows are the grid's.
        auto* m = static_cast<QMouseEvent*>(e);
        if (m->button() == Qt::RightButton) {
            Popup_Colunas->popup(m->globalPosition().toPoint() + QPoint(4, 4));
            return true;
        }
    }
    return shell::HostedPage::eventFilter(o, e);
}

void TFrContatos::AcSelecionar_TodosExecute() {
    if (m_ocupado || !Qy || !Qy->isOpen() || Qy->isEmpty() || !Grid->linkActive()) return;
    Grid->markAll();
}

// ---- Opening the editor -------------------------------------------------------------------------

void TFrContatos::BtInserirClick() {
    if (!BtInserir->isEnabled() || m_ocupado) return;
    TFCad_Contatos* f = Cad_Contatos();
    f->Carrega_Campos(false, true, true, -1, QStringLiteral("Inserir"));
    f->exec();
}

void TFrContatos::BtAlterarClick() {
    if (!BtAlterar->isEnabled() || m_ocupado) return;
    abreEditor(false);
}

void TFrContatos::BtDuplicarClick() {
    if (!BtDuplicar->isEnabled() || m_ocupado) return;
    abreEditor(true);
}

void TFrContatos::abreEditor(bool duplicar) {
    if (!Qy || !Qy->isOpen() || Qy->isEmpty()) return;
    if (shell::Avisa_Se(Grid->severalMarked(),
                        duplicar ? QStringLiteral("Você só pode duplicar um contato de cada vez.")
                                 : QStringLiteral("Você só pode abrir um contato de cada vez."),
                        nullptr, shell::MessageKind::Informacao))
        return;
    const int codigo = Qy->currentValue(QStringLiteral("COD_CONTATO")).toInt();
    TFCad_Contatos* f = Cad_Contatos();
    // A duplicate starts from the source's telephones and links; nothing is stored before the
    // copy is confirmed.
    try {
        f->Carrega_Campos(false, false, duplicar, codigo,
                          duplicar ? QStringLiteral("Duplicar") : QStringLiteral("Alterar"));
    } catch (const db::Error& e) {
        shell::Avisa_Se(true, e.text(), nullptr, shell::MessageKind::Erro);
        return;
    }
    f->exec();
}

// ---- Deleting -----------------------------------------------------------------------------------

void TFrContatos::BtExcluirClick() {
    if (!BtExcluir->isEnabled() || m_ocupado) return;
    if (!Qy || !Qy->isOpen() || Qy->isEmpty() || !Grid->linkActive()) return;
    if (!shell::Confirmar(
            QStringLiteral("Esta operação excluirá todos os contatos selecionados. Deseja Continuar?"),
            nullptr, shell::Padrao::Nao))
        return;
    // Ctrl+T's marks stand for the whole list, rows never read included: counted, not read.
    const bool lista = Grid->wholeListMarked();
    const QList<int> marcadas = lista ? QList<int>() : Grid->markedRows();
    const qint64 n = lista ? Qy->exactCount() : qMax(1, int(marcadas.size()));
    if (!shell::Confirmar(QStringLiteral("Há ") + QString::number(n) +
                              QStringLiteral(" contato(s) selecionado(s). Você realmente deseja excluí-los?"),
                          nullptr, shell::Padrao::Nao))
        return;

    grid::Abre_Fecha_Texto(true, EdTexto,
                           QStringLiteral(" Excluindo contatos... Aguarde um momento...") +
                               QStringLiteral("\n\n"));
    // The current row alone (marked or not) is the single deletion.
    if (!lista && (marcadas.isEmpty() || (marcadas.size() == 1 && marcadas.first() == Qy->currentRow()))) {
        excluiUm(Qy->currentValue(QStringLiteral("COD_CONTATO")).toInt());
    } else {
        excluiVarios(n);
    }
    forms::Focus_Component(Grid);
}

void TFrContatos::excluiUm(int codigo) {
    db::Transaction& up = DmDB()->Trans_Up;
    const QStringList campo{QStringLiteral("cod_contato")}, valor{QString::number(codigo)};
    // The contact's telephones and categories go first; when they cannot, the contact stays and
    // the user is told why.
    QString erro;
    for (const QString& filhos :
         {QStringLiteral("Contatos_telefones"), QStringLiteral("Contatos_categorias")})
        if (!shell::Sql()->SQL_Del_Lixo(false, filhos, campo, valor, up, &erro)) {
            shell::Avisa_Se(true, QStringLiteral("Não foi possível excluir este contato.\r\r") + erro,
                            nullptr, shell::MessageKind::Erro);
            return;
        }
    shell::Sql()->SQL_Del(true, QStringLiteral("CONTATOS"), codigo, m_modulos.contexto.atualizarListas, up,
                          true, true);
}

void TFrContatos::excluiVarios(qint64 total) {
    db::Transaction& up = DmDB()->Trans_Up;
    QStringList linhasTexto{QStringLiteral(" Excluindo contatos... Aguarde um momento..."), QString(),
                            QString()};
    // Only the messages shown are kept: a million failures must not fill the memory.
    const int mostrar = 15;
    contacts::ResultadoExclusao r;
    QString erroLeitura;
    m_ocupado = true;
    {
        EntradaSuspensa suspensa;
        QElapsedTimer pintura;
        const auto progresso = [&](qint64 feitos) {
            linhasTexto[1] = QStringLiteral(" Excluindo ") + QString::number(feitos) + QStringLiteral(" de ") +
                             QString::number(total);
            EdTexto->setPlainText(linhasTexto.join(QLatin1Char('\n')));
        };
        progresso(0);
        QCoreApplication::processEvents();
        pintura.start();
        // The keys first (4 bytes a contact), walked from the marks a batch at a time, in any
        // order (the list is not reread until the end); the deletion puts them in key order.
        QVector<int> codigos;
        try {
            codigos.reserve(qsizetype(qMax<qint64>(0, total)));
            listrows::forEach(
                Grid, false,
                [&](const ListQuery& q, int r) {
                    codigos << q.value(r, QStringLiteral("COD_CONTATO")).toInt();
                    ListStream::paint(pintura, 50);
                    return true;
                },
                listrows::Ordem::Qualquer, {QStringLiteral("COD_CONTATO")});
        } catch (const db::Error& e) {
            // A list cut short must not pass for the whole: nothing is deleted.
            erroLeitura = e.text();
            codigos.clear();
        }
        contacts::ExclusaoEmLotes como;
        como.mostrar = mostrar;
        // On the engine's thread: the window paints (the progress line) meanwhile.
        como.executa = [](const std::function<void()>& lote) { listread::executaAParte(lote); };
        como.progresso = [&](qint64 feitos) {
            // Lets the progress line be painted, a few times a second.
            if (pintura.elapsed() >= 50) {
                progresso(feitos);
                ListStream::paint(pintura, 0);
            }
        };
        r = contacts::excluiContatos(up, std::move(codigos), como);
    }
    const QStringList& falhas = r.mensagens;
    const qint64 nFalhas = r.falhas;
    qint64 excluidos = r.excluidos;
    QString erroCommit = erroLeitura;
    try {
        if (!erroCommit.isEmpty()) throw db::Error(erroCommit);
        // A commit of a million deletions takes a while: the window paints meanwhile.
        listread::executaAParte([&up] { up.commit(); });
    } catch (const db::Error& e) {
        erroCommit = e.text();
        excluidos = 0;
        up.rollbackQuietly();
    }
    m_ocupado = false;
    Atualiza_Lista();

    if (!erroCommit.isEmpty()) {
        shell::Avisa_Se(true,
                        QStringLiteral("Não foi possível excluir os contatos selecionados.\r\r") + erroCommit,
                        nullptr, shell::MessageKind::Erro);
        return;
    }
    if (falhas.isEmpty()) {
        shell::Avisa_Se(true, QStringLiteral("Registro(s) excluído(s) com sucesso."), nullptr,
                        shell::MessageKind::Informacao);
        return;
    }
    // Say what happened to every contact: how many went, and which stayed and why.
    QString texto = QString::number(excluidos) + QStringLiteral(" contato(s) excluído(s) com sucesso.\r\r") +
                    QStringLiteral("Não foi possível excluir ") + QString::number(nFalhas) +
                    QStringLiteral(" contato(s):");
    for (int i = 0; i < falhas.size() && i < mostrar; ++i)
        texto += QStringLiteral("\r- ") + falhas[i];
    if (nFalhas > mostrar)
        texto += QStringLiteral("\r... e mais ") + QString::number(nFalhas - mostrar) + QStringLiteral(".");
    shell::Avisa_Se(true, texto, nullptr, shell::MessageKind::Aviso);
}

// ---- Registration -------------------------------------------------------------------------------

namespace contacts {

namespace {
std::vector<ContactsPageExtension>& extensions() {
    static std::vector<ContactsPageExtension> list;
    return list;
}
} // namespace

QString ordemDaPesquisa(bool comFiltro, int amostra, int casados) {
    // "|| ''" keeps the same order (same text, same collation) but hides the column from the index.
    if (comFiltro && amostra >= kAmostraOrdem && casados < 2) return TDmContatos::Ordem_Por_Ordenacao();
    return TDmContatos::Ordem_Padrao;
}

void addContactsPageExtension(ContactsPageExtension extension) {
    extensions().push_back(std::move(extension));
}

void applyContactsPageExtensions(TFrContatos* page) {
    for (const auto& extension : extensions())
        extension(page);
}

void registerPages() {
    shell::registerPage(QStringLiteral("FrContatos"),
                        [](QWidget* parent) -> shell::HostedPage* { return new TFrContatos(*Dm(), parent); });
    shell::registerPage(QStringLiteral("FrCategorias"), [](QWidget* parent) -> shell::HostedPage* {
        return new TFrCategorias(*Dm(), parent);
    });
}

} // namespace contacts
