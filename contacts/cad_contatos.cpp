#include "contacts/cad_contatos.h"
#include "contacts/estado_descadastro.h"

#include "data/forms/widgets.h"

#include "contacts/cad_categorias.h"
#include "contacts/consentimento.h"
#include "contacts/doc_edit.h"
#include "data/grid/date_edit.h"
#include "data/grid/db_grid.h"
#include "data/grid/lookup_combo.h"
#include "data/modules/existentes.h"
#include "data/modules/modules.h"
#include "shell/modulos.h"
#include "shell/util.h"

#include <QApplication>
#include <QBoxLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>

#include <functional>

namespace {

const QString kExcluir = QStringLiteral("Você realmente deseja excluir este registro?");

// A label that names its field for the keyboard and for assistive technology.
QLabel* rotulo(const QString& texto, QWidget* campo, QWidget* pai) {
    auto* l = new QLabel(texto, pai);
    l->setBuddy(campo);
    campo->setAccessibleName(texto);
    return l;
}

QLineEdit* edit(const char* nome, int limite, QWidget* pai) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(QString::fromLatin1(nome));
    e->setMaxLength(limite);
    return e;
}

DbGrid* grade(const char* nome, const QString& acessivel, QWidget* pai) {
    auto* g = new DbGrid(pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->setMultiSelect(false);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setProperty("Tag", 100);
    g->setProperty("Hint", QStringLiteral("keypress"));
    g->setAccessibleName(acessivel);
    return g;
}

DbGridColumn coluna(const char* campo, const char* titulo, int pixels) {
    DbGridColumn c;
    c.field = QString::fromLatin1(campo);
    c.title = QString::fromUtf8(titulo);
    c.pixelWidth = pixels;
    return c;
}

// "Total:    " and the count, at the right of a status line.
QHBoxLayout* linhaTotal(QLabel*& total, const char* nome, QWidget* pai, QLabel* esquerda = nullptr) {
    auto* h = new QHBoxLayout;
    h->setContentsMargins(0, 0, 0, 0);
    if (esquerda)
        h->addWidget(esquerda, 1);
    else
        h->addStretch(1);
    h->addWidget(new QLabel(QStringLiteral("Total:    "), pai));
    total = new QLabel(QStringLiteral("0"), pai);
    total->setObjectName(QString::fromLatin1(nome));
    total->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    total->setMinimumWidth(30);
    QPalette p = total->palette();
    p.setColor(QPalette::WindowText, QColor(0, 0, 128));
    total->setPalette(p);
    h->addWidget(total);
    return h;
}

} // namespace

TFCad_Contatos::TFCad_Contatos(Modulos& modulos, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::MSWindowsFixedSizeDialogHint),
      m_modulos(modulos) {
    setObjectName(QStringLiteral("FCad_Contatos"));
    setWindowTitle(QStringLiteral("Cadastro de Contatos"));
    // The window's fixed size holds every field at the classic dialog font size.
    QFont f = font();
    f.setPointSizeF(8);
    setFont(f);
    montaTela();
    setFixedSize(614, 471);
}

TFCad_Contatos::~TFCad_Contatos() = default;

void TFCad_Contatos::montaTela() {
    auto* raiz = new QVBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);
    raiz->setSpacing(4);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));
    raiz->addWidget(PageControl, 1);

    // ---- tab "Dados" ----
    TsDados = new QWidget;
    TsDados->setObjectName(QStringLiteral("TsDados"));
    PageControl->addTab(TsDados, QStringLiteral("Dados"));
    auto* vDados = new QVBoxLayout(TsDados);
    vDados->setContentsMargins(2, 2, 2, 2);
    vDados->setSpacing(2);

    GbDados = new QGroupBox(QStringLiteral(" Dados do Contato "), TsDados);
    GbDados->setObjectName(QStringLiteral("GbDados"));
    vDados->addWidget(GbDados);
    auto* g = new QGridLayout(GbDados);
    g->setContentsMargins(4, 2, 4, 4);
    g->setHorizontalSpacing(4);
    g->setVerticalSpacing(2);
    QWidget* gb = GbDados;

    EdForma_Tratamento = edit("EdForma_Tratamento", 49, gb);
    EdNome = edit("EdNome", 60, gb);
    EdEmail = edit("EdEmail", 100, gb);
    EdData_Aniversario = new DateEdit(gb);
    EdData_Aniversario->setObjectName(QStringLiteral("EdData_Aniversario"));
    EdEmpresa = edit("EdEmpresa", 50, gb);
    EdContato = edit("EdContato", 60, gb);
    EdCargo = edit("EdCargo", 70, gb);
    EdSite = edit("EdSite", 100, gb);
    EdEndereco = edit("EdEndereco", 70, gb);
    EdCep = edit("EdCep", 9, gb);
    EdBairro = edit("EdBairro", 30, gb);
    EdCidade = edit("EdCidade", 30, gb);
    EdEstado = edit("EdEstado", 2, gb);
    EdPais = edit("EdPais", 30, gb);
    EdCNPJ_CPF = new CheckDocEdit(gb);
    EdCNPJ_CPF->setObjectName(QStringLiteral("EdCNPJ_CPF"));
    EdInscricao_Estadual = edit("EdInscricao_Estadual", 20, gb);
    EdDados_Bancarios = edit("EdDados_Bancarios", 119, gb);
    EdObs = new QPlainTextEdit(gb);
    EdObs->setObjectName(QStringLiteral("EdObs"));
    EdObs->setTabChangesFocus(true);
    // OBS holds 8,000 characters: what goes beyond, typed or pasted, is dropped at the cursor.
    connect(EdObs, &QPlainTextEdit::textChanged, this, [this] {
        const qsizetype excesso = EdObs->document()->characterCount() - 1 - 8000;
        if (excesso <= 0) return;
        QTextCursor c = EdObs->textCursor();
        const int fim = c.position() >= excesso ? c.position() : EdObs->document()->characterCount() - 1;
        c.setPosition(fim - int(excesso));
        c.setPosition(fim, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    });

    // The e-mail is kept in lower case as it is typed.
    connect(EdEmail, &QLineEdit::textEdited, this, [this](const QString& t) {
        const QString baixo = t.toLower();
        if (baixo == t) return;
        const int pos = EdEmail->cursorPosition();
        EdEmail->setText(baixo);
        EdEmail->setCursorPosition(pos);
    });

    // Two label/field pairs per row (columns 0-1 and 2-5); some rows hold more, smaller fields.
    int r = 0;
    auto par = [&](const QString& l1, QWidget* c1, const QString& l2, QWidget* c2) {
        g->addWidget(rotulo(l1, c1, gb), r, 0);
        g->addWidget(c1, r, 1);
        g->addWidget(rotulo(l2, c2, gb), r, 2);
        g->addWidget(c2, r, 3, 1, 3);
        ++r;
    };
    par(QStringLiteral("F. Tratamento:"), EdForma_Tratamento, QStringLiteral("Nome:"), EdNome);
    par(QStringLiteral("E-mail:"), EdEmail, QStringLiteral("Data Nasc.:"), EdData_Aniversario);
    g->addWidget(new contacts::EstadoDescadastro(EdEmail, gb), r++, 1, 1, 5);
    par(QStringLiteral("Empresa:"), EdEmpresa, QStringLiteral("Contato:"), EdContato);
    par(QStringLiteral("Cargo:"), EdCargo, QStringLiteral("Site:"), EdSite);
    par(QStringLiteral("Endereço:"), EdEndereco, QStringLiteral("CEP:"), EdCep);
    // Bairro | Cidade, UF
    g->addWidget(rotulo(QStringLiteral("Bairro:"), EdBairro, gb), r, 0);
    g->addWidget(EdBairro, r, 1);
    g->addWidget(rotulo(QStringLiteral("Cidade:"), EdCidade, gb), r, 2);
    g->addWidget(EdCidade, r, 3);
    g->addWidget(rotulo(QStringLiteral("UF:"), EdEstado, gb), r, 4);
    g->addWidget(EdEstado, r, 5);
    EdEstado->setFixedWidth(36);
    ++r;
    par(QStringLiteral("País:"), EdPais, QStringLiteral("CNPJ/CPF:"), EdCNPJ_CPF);
    par(QStringLiteral("Insc. Estadual:"), EdInscricao_Estadual, QStringLiteral("Dados Bancários:"),
        EdDados_Bancarios);
    g->addWidget(rotulo(QStringLiteral("Obs:"), EdObs, gb), r, 0, Qt::AlignTop);
    g->addWidget(EdObs, r, 1, 1, 5);
    EdObs->setFixedHeight(34);
    g->setColumnStretch(1, 5);
    g->setColumnStretch(3, 4);

    // ---- telephones ----
    GbTelefones = new QGroupBox(QStringLiteral(" Telefones "), TsDados);
    GbTelefones->setObjectName(QStringLiteral("GbTelefones"));
    vDados->addWidget(GbTelefones, 1);
    auto* vt = new QVBoxLayout(GbTelefones);
    vt->setContentsMargins(4, 2, 4, 2);
    vt->setSpacing(2);
    auto* ht = new QHBoxLayout;
    ht->setSpacing(4);
    EdDDD_DDI = edit("EdDDD_DDI", 10, GbTelefones);
    EdDDD_DDI->setProperty("Tag", 4);
    EdDDD_DDI->setFixedWidth(70);
    EdTelefone = edit("EdTelefone", 20, GbTelefones);
    EdTelefone->setProperty("Tag", 4);
    EdTipo = new DbLookupCombo(GbTelefones);
    EdTipo->setObjectName(QStringLiteral("EdTipo"));
    EdTipo->setProperty("Tag", 4);
    EdTipo->setMaxVisibleItems(8);
    EdTipo->setLookup(&m_modulos.DmTipos_Telefones.Qy_Combos, QStringLiteral("COD_TIPO"),
                      QStringLiteral("NOME"));
    EdTipo->setMinimumWidth(110);
    BtAdicionar_Telefone = forms::botao("BtAdicionar_Telefone", QStringLiteral("Adicionar"),
                                        QStringLiteral("Adicionar telefone a este contato"), GbTelefones);
    BtExcluir_Telefone =
        forms::botao("BtExcluir_Telefone", QStringLiteral("Excluir"),
                     QStringLiteral("Excluir telefone selecionado deste contato"), GbTelefones);
    ht->addWidget(rotulo(QStringLiteral("DDI/DDD:"), EdDDD_DDI, GbTelefones));
    ht->addWidget(EdDDD_DDI);
    ht->addWidget(rotulo(QStringLiteral("Telefone:"), EdTelefone, GbTelefones));
    ht->addWidget(EdTelefone, 1);
    ht->addWidget(rotulo(QStringLiteral("Tipo:"), EdTipo, GbTelefones));
    ht->addWidget(EdTipo);
    ht->addWidget(BtAdicionar_Telefone);
    ht->addWidget(BtExcluir_Telefone);
    vt->addLayout(ht);
    Grid_Telefones = grade("Grid_Telefones", QStringLiteral("Telefones"), GbTelefones);
    Grid_Telefones->setColumns({coluna("ddd_ddi", "DDD/DDI", 97), coluna("telefone", "Telefone", 242),
                                coluna("nome", "Tipo", 198), coluna("principal", "P", 26)});
    vt->addWidget(Grid_Telefones, 1);
    auto* aviso = new QLabel(
        QStringLiteral("< Para marcar um telefone como principal, selecione o telefone e pressione crtl+P >"),
        GbTelefones);
    aviso->setObjectName(QStringLiteral("LbPrincipal"));
    aviso->setAlignment(Qt::AlignCenter);
    aviso->setToolTip(QStringLiteral("Apenas o telefone principal aparece na listagem de contatos"));
    QPalette pa = aviso->palette();
    pa.setColor(QPalette::WindowText, QColor(128, 0, 0));
    aviso->setPalette(pa);
    vt->addLayout(linhaTotal(lbtotal2, "lbtotal2", GbTelefones, aviso));

    // ---- tab "Categorias" ----
    TsCategorias = new QWidget;
    TsCategorias->setObjectName(QStringLiteral("TsCategorias"));
    PageControl->addTab(TsCategorias, QStringLiteral("Categorias"));
    auto* vCat = new QVBoxLayout(TsCategorias);
    vCat->setContentsMargins(4, 4, 4, 4);
    GbCategorias = new QGroupBox(QStringLiteral(" Categorias "), TsCategorias);
    GbCategorias->setObjectName(QStringLiteral("GbCategorias"));
    vCat->addWidget(GbCategorias);
    auto* vc = new QVBoxLayout(GbCategorias);
    vc->setContentsMargins(6, 4, 6, 4);
    vc->setSpacing(3);
    auto* hc = new QHBoxLayout;
    hc->setSpacing(4);
    EdCategoria = new DbLookupCombo(GbCategorias);
    EdCategoria->setObjectName(QStringLiteral("EdCategoria"));
    EdCategoria->setProperty("Tag", 3);
    EdCategoria->setMaxVisibleItems(8);
    EdCategoria->setLookup(&m_modulos.DmCategorias.Qy_Combos, QStringLiteral("COD_CATEGORIA"),
                           QStringLiteral("NOME"));
    BtNova_Categoria = forms::botao("BtNova_Categoria", QStringLiteral("+"),
                                    QStringLiteral("Cadastrar nova categoria"), GbCategorias);
    BtNova_Categoria->setAccessibleName(QStringLiteral("Nova categoria"));
    BtAlterar_Categoria = forms::botao("BtAlterar_Categoria", QStringLiteral("..."),
                                       QStringLiteral("Alterar categoria selecionada."), GbCategorias);
    BtAlterar_Categoria->setAccessibleName(QStringLiteral("Alterar categoria"));
    for (QPushButton* b : {BtNova_Categoria, BtAlterar_Categoria}) {
        b->setFocusPolicy(Qt::NoFocus); // no tab stop
        b->setFixedWidth(26);
    }
    BtAdicionar = forms::botao("BtAdicionar", QStringLiteral("Adicionar"),
                               QStringLiteral("Vincular categoria a este contato"), GbCategorias);
    BtExcluir = forms::botao("BtExcluir", QStringLiteral("Excluir"),
                             QStringLiteral("Desvincular categoria selecionada deste contato"), GbCategorias);
    hc->addWidget(rotulo(QStringLiteral("Categoria:"), EdCategoria, GbCategorias));
    hc->addWidget(EdCategoria, 1);
    hc->addWidget(BtNova_Categoria);
    hc->addWidget(BtAlterar_Categoria);
    hc->addWidget(BtAdicionar);
    hc->addWidget(BtExcluir);
    vc->addLayout(hc);
    Grid_Categoria = grade("Grid_Categoria", QStringLiteral("Categorias"), GbCategorias);
    Grid_Categoria->setColumns({coluna("nome", "Categoria", 571)});
    vc->addWidget(Grid_Categoria, 1);
    vc->addLayout(linhaTotal(LbTotal, "LbTotal", GbCategorias));

    TsConsentimento_ = new TsConsentimento;
    PageControl->addTab(TsConsentimento_, QStringLiteral("Consentimento"));

    // ---- bottom bar ----
    auto* barra = new QFrame(this);
    barra->setObjectName(QStringLiteral("PnBotoes"));
    barra->setFrameShape(QFrame::StyledPanel);
    barra->setProperty("Tag", -2); // a container: neither prepared nor cleared
    auto* hb = new QHBoxLayout(barra);
    hb->setContentsMargins(4, 4, 4, 4);
    hb->addStretch(1);
    BtConfirmar = forms::botao("BtConfirmar", QStringLiteral("Inserir"),
                               QStringLiteral("Confirma dados informados."), barra);
    BtVoltar = forms::botao("BtVoltar", QStringLiteral("Voltar"),
                            QStringLiteral("Cancela operação e retorna para tela anterior"), barra);
    BtConfirmar->setMinimumWidth(90);
    BtVoltar->setMinimumWidth(90);
    hb->addWidget(BtConfirmar);
    hb->addWidget(BtVoltar);
    raiz->addWidget(barra);

    // Tab order: the fields in screen order, the telephones, the categories, the bottom bar.
    const QList<QWidget*> ordem{EdForma_Tratamento,
                                EdNome,
                                EdEmail,
                                EdData_Aniversario,
                                EdEmpresa,
                                EdContato,
                                EdCargo,
                                EdSite,
                                EdEndereco,
                                EdCep,
                                EdBairro,
                                EdCidade,
                                EdEstado,
                                EdPais,
                                EdCNPJ_CPF,
                                EdInscricao_Estadual,
                                EdDados_Bancarios,
                                EdObs,
                                EdDDD_DDI,
                                EdTelefone,
                                EdTipo,
                                BtAdicionar_Telefone,
                                BtExcluir_Telefone,
                                Grid_Telefones,
                                EdCategoria,
                                BtAdicionar,
                                BtExcluir,
                                Grid_Categoria,
                                BtConfirmar,
                                BtVoltar};
    for (int i = 0; i + 1 < ordem.size(); ++i)
        setTabOrder(ordem[i], ordem[i + 1]);

    connect(BtConfirmar, &QPushButton::clicked, this, &TFCad_Contatos::BtConfirmarClick);
    connect(BtVoltar, &QPushButton::clicked, this, &TFCad_Contatos::BtVoltarClick);
    connect(BtAdicionar_Telefone, &QPushButton::clicked, this, &TFCad_Contatos::BtAdicionar_TelefoneClick);
    connect(BtExcluir_Telefone, &QPushButton::clicked, this, &TFCad_Contatos::BtExcluir_TelefoneClick);
    connect(BtAdicionar, &QPushButton::clicked, this, &TFCad_Contatos::BtAdicionarClick);
    connect(BtExcluir, &QPushButton::clicked, this, &TFCad_Contatos::BtExcluirClick);
    connect(BtNova_Categoria, &QPushButton::clicked, this, &TFCad_Contatos::BtNova_CategoriaClick);
    connect(BtAlterar_Categoria, &QPushButton::clicked, this, &TFCad_Contatos::BtAlterar_CategoriaClick);

    // These four handle their keys themselves and get none of the shared keys.
    EdTipo->setProperty("OnKeyDown", QStringLiteral("EdTipoKeyDown"));
    EdCategoria->setProperty("OnKeyDown", QStringLiteral("EdCategoriaKeyDown"));
    Grid_Telefones->setProperty("OnKeyDown", QStringLiteral("Grid_TelefonesKeyDown"));
    Grid_Categoria->setProperty("OnKeyDown", QStringLiteral("Grid_CategoriaKeyDown"));
    for (QWidget* w : {static_cast<QWidget*>(EdTipo), static_cast<QWidget*>(EdCategoria),
                       static_cast<QWidget*>(Grid_Telefones), static_cast<QWidget*>(Grid_Categoria)})
        w->installEventFilter(this);
}

// ---- loading ----

void TFCad_Contatos::Carrega_Campos(bool chamadaExterna, bool modoInserir, bool registroNovo, int codigo,
                                    const QString& texto) {
    Chamada_Externa = chamadaExterna;
    Modo_Inserir = modoInserir;
    Registro_Novo = registroNovo;
    Codigo = codigo;
    m_chaveInserida = 0;
    BtConfirmar->setText(texto);

    if (Codigo > 0) {
        db::Transaction& trans = m_modulos.DmContatos.Qy_Lista.transaction();
        db::Query& q = FUtil()->SQL_Abre_Por_PK(QStringLiteral("CONTATOS"), Codigo, trans);
        auto s = [&q](const char* campo) {
            return q.eof() ? QString() : q.asString(QString::fromLatin1(campo));
        };
        EdForma_Tratamento->setText(s("FORMA_TRATAMENTO"));
        EdNome->setText(s("NOME"));
        EdEmail->setText(s("EMAIL"));
        EdData_Aniversario->setDate(q.eof() ? QDate() : q.value(QStringLiteral("DATA_ANIVERSARIO")).toDate());
        EdEmpresa->setText(s("EMPRESA"));
        EdContato->setText(s("CONTATO"));
        EdCargo->setText(s("CARGO"));
        EdSite->setText(s("SITE"));
        EdEndereco->setText(s("ENDERECO"));
        EdCep->setText(s("CEP"));
        EdBairro->setText(s("BAIRRO"));
        EdCidade->setText(s("CIDADE"));
        EdEstado->setText(s("ESTADO"));
        EdPais->setText(s("PAIS"));
        EdCNPJ_CPF->Define_Texto(s("CNPJ_CPF"));
        EdInscricao_Estadual->setText(s("INSCRICAO_ESTADUAL"));
        EdDados_Bancarios->setText(s("DADOS_BANCARIOS"));
        EdObs->setPlainText(s("OBS"));
        Atualiza_Categorias();
        Atualiza_Telefones();
    }
    // A duplicate is another person: their consent is their own to record.
    TsConsentimento_->carrega(Codigo > 0 && !Registro_Novo
                                  ? consentimento::le(m_modulos.DmContatos.Qy_Lista.transaction(), Codigo)
                                  : consentimento::Registro{});
    if (Registro_Novo) Codigo = 0;
}

void TFCad_Contatos::Atualiza_Telefones() {
    FUtil()->SQL_Open_Qy_Lista(QStringLiteral("cod_telefone"),
                               {QStringLiteral(" and cod_contato=") + QString::number(Codigo)},
                               QStringLiteral("order by ct.cod_telefone"),
                               m_modulos.DmContatos_Telefones.Qy_Lista, {3}, 4, Grid_Telefones, lbtotal2);
}

void TFCad_Contatos::Atualiza_Categorias() {
    FUtil()->SQL_Open_Qy_Lista(QStringLiteral("cod"),
                               {QStringLiteral(" and cod_contato=") + QString::number(Codigo)},
                               QStringLiteral(" order by c.nome"), m_modulos.DmContatos_Categorias.Qy_Lista,
                               {3}, 4, Grid_Categoria, LbTotal);
}

void TFCad_Contatos::Limpa_Campos() {
    FUtil()->Limpa_Campos_Form(this);
    TsConsentimento_->limpa();
    // A new contact has nothing stored: what the field shows is what is written.
    EdCNPJ_CPF->Define_Texto(QString());
    Codigo = 0;
    m_chaveInserida = 0;
    FUtil()->Focus_Component(EdForma_Tratamento);
    Atualiza_Categorias();
    Atualiza_Telefones();
}

// ---- showing and closing ----

void TFCad_Contatos::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    if (!e->spontaneous()) {
        if (QScreen* tela = screen()) {
            const QRect area = tela->availableGeometry();
            move(area.center() - QPoint(frameGeometry().width() / 2, frameGeometry().height() / 2));
        }
        FormShow();
    }
}

void TFCad_Contatos::FormShow() {
    m_fechando = false;
    TFUtil* u = FUtil();
    u->Prepara_Teclado_Form(this);
    u->Prepara_Foco_Form(this);
    // After the shared handlers, so that a focused button is clicked by Enter.
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->property("EnterClica").isNull()) {
            b->setProperty("EnterClica", true);
            b->installEventFilter(this);
        }
    if (Registro_Novo && Modo_Inserir) Limpa_Campos();
    if (Registro_Novo && !Modo_Inserir) {
        Atualiza_Categorias();
        Atualiza_Telefones();
    }
    u->Focus_Component(EdForma_Tratamento);
}

void TFCad_Contatos::moveEvent(QMoveEvent* e) {
    QDialog::moveEvent(e);
    if (isVisible()) FUtil()->OnMove(this);
}

void TFCad_Contatos::BtVoltarClick() {
    close();
}

void TFCad_Contatos::FormClose() {
    // After a confirmation there is nothing left; otherwise every child change is discarded.
    try {
        m_modulos.DmContatos_Categorias.Trans_Categorias.rollback();
    } catch (...) {
    }
    try {
        m_modulos.DmContatos_Telefones.Trans_Telefones.rollback();
    } catch (...) {
    }
}

void TFCad_Contatos::done(int r) {
    if (!m_fechando) {
        m_fechando = true;
        FormClose();
    }
    QDialog::done(r);
}

// ---- confirming ----

void TFCad_Contatos::BtConfirmarClick() {
    TFUtil* u = FUtil();
    // A wrong CNPJ cannot leave the field, not even through the confirm button.
    if (!EdCNPJ_CPF->Verifica()) return;
    if (u->Avisa_Se(EdNome->text().trimmed().isEmpty(), QStringLiteral("Você deve informar o nome."), EdNome,
                    2))
        return;
    // A date typed but impossible (31/02, a year left half typed) would be stored as no birthday.
    if (u->Avisa_Se(!EdData_Aniversario->isEmptyDate() && !EdData_Aniversario->date().isValid(),
                    QStringLiteral("Data de nascimento inválida."), EdData_Aniversario, 2))
        return;
    if (!TsConsentimento_->valida()) return;

    db::Transaction& trans = m_modulos.DmContatos.Qy_Lista.transaction();
    auto& telefones = m_modulos.DmContatos_Telefones;
    auto& categorias = m_modulos.DmContatos_Categorias;
    // A new contact already stored by an earlier attempt whose re-keying failed is updated, not
    // inserted again.
    const bool inserir = Registro_Novo && m_chaveInserida < 1;
    const int chaveAtual = inserir ? Codigo : (Registro_Novo ? m_chaveInserida : Codigo);
    try {
        // Taken as a user means it: "joao araujo" is "João Araújo".
        if (existentes::contatoComNome(trans, EdNome->text(), chaveAtual) &&
            !u->Confirmar(QStringLiteral("Nome já existente. Deseja duplicá-lo?"), EdNome))
            return;
        if (!EdEmail->text().trimmed().isEmpty() &&
            existentes::contatoComEmail(trans, EdEmail->text(), chaveAtual) &&
            !u->Confirmar(QStringLiteral("E-mail já existente. Deseja duplicá-lo?"), EdEmail))
            return;

        const QDate nasc = EdData_Aniversario->date();
        // A new contact's list search waits until its telephones are its own (below).
        const int chave = m_modulos.DmContatos.Insere_Altera(
            !Chamada_Externa && !Registro_Novo, true, !inserir, chaveAtual,
            nasc.isValid() ? QDateTime(nasc, QTime(0, 0)) : QDateTime(), EdBairro->text(), EdCargo->text(),
            EdCep->text(), EdCidade->text(), EdCNPJ_CPF->Texto_Para_Gravar(), EdContato->text(),
            EdDados_Bancarios->text(), EdEmail->text(), EdEmpresa->text(), EdEndereco->text(),
            EdEstado->text(), EdForma_Tratamento->text(), EdInscricao_Estadual->text(), EdNome->text(),
            EdObs->toPlainText(), EdPais->text(), EdSite->text());
        Codigo = chave;
        if (!(TsConsentimento_->registro() == TsConsentimento_->carregado())) {
            db::Transaction& up = m_modulos.DmContatos.Qy_Up.transaction();
            consentimento::grava(up, Codigo, TsConsentimento_->registro());
            up.commit();
            TsConsentimento_->carrega(TsConsentimento_->registro());
            if (!Chamada_Externa) m_modulos.contexto.atualizaPagina();
        }
    } catch (const db::Error& e) {
        // The window stays as typed and the telephones and links stay pending.
        try {
            m_modulos.DmContatos.Qy_Ins.transaction().rollback();
        } catch (...) {
        }
        u->Avisa_Se(true, e.text(), nullptr, 1);
        return;
    }

    if (Registro_Novo) {
        try {
            const QString novo = QString::number(Codigo);
            u->SQL_Up_Foreign_Key(true, QStringLiteral("contatos_categorias"), QStringLiteral("cod_contato"),
                                  QStringLiteral("0"), novo, categorias.Trans_Categorias);
            u->SQL_Up_Foreign_Key(true, QStringLiteral("contatos_telefones"), QStringLiteral("cod_contato"),
                                  QStringLiteral("0"), novo, telefones.Trans_Telefones);
        } catch (const db::Error& e) {
            // The contact is stored but its telephones or links are not yet theirs: say so, keep
            // the window open, and let a new confirmation finish the job.
            m_chaveInserida = Codigo;
            if (!Chamada_Externa) m_modulos.contexto.atualizaPagina();
            u->Avisa_Se(true, e.text(), nullptr, 1);
            return;
        }
        m_chaveInserida = 0;
        if (!Chamada_Externa) m_modulos.contexto.atualizaPagina();
        u->Avisa_Se(true, QStringLiteral("Cadastrado efetuado com sucesso."), nullptr, 2);
        if (Chamada_Externa || !Modo_Inserir) {
            accept();
        } else {
            Limpa_Campos();
            BtConfirmar->setText(QStringLiteral("Inserir"));
        }
        return;
    }

    try {
        categorias.Trans_Categorias.commit();
    } catch (...) {
    }
    try {
        telefones.Trans_Telefones.commit();
        m_modulos.contexto.atualizaPagina();
    } catch (...) {
    }
    accept();
}

// ---- telephones ----

void TFCad_Contatos::BtAdicionar_TelefoneClick() {
    TFUtil* u = FUtil();
    if (u->Avisa_Se(EdTelefone->text().trimmed().isEmpty(), QStringLiteral("Você deve informar o telefone."),
                    EdTelefone, 2))
        return;
    const int tipo = u->Get_Codigo_Combo(EdTipo, -1);
    if (u->Avisa_Se(tipo < 1, QStringLiteral("Você deve informar o tipo."), EdTipo, 2)) return;

    auto& telefones = m_modulos.DmContatos_Telefones;
    try {
        const double n = u->SQL_Get_Count(
            QStringLiteral("contatos_telefones"), QStringLiteral("cod_telefone"),
            QStringLiteral(" where cod_contato=") + QString::number(Codigo), telefones.Trans_Telefones);
        telefones.Insere_Altera(false, false, -1, Codigo, tipo, EdDDD_DDI->text(),
                                n < 1 ? QStringLiteral("P") : QString(), EdTelefone->text());
    } catch (const db::Error& e) {
        // Nothing was stored: say why and keep what was typed.
        Atualiza_Telefones();
        u->Avisa_Se(true, e.text(), EdTelefone, 1);
        return;
    }
    Atualiza_Telefones();
    u->Limpa_Componentes_Tag(this, 4);
    u->Focus_Component(EdDDD_DDI);
}

// Runs one child change under a savepoint: a failure (a row another station holds, say) undoes that
// change alone and is shown, and the other pending changes of the window stay.
namespace {
bool protegido(db::Transaction& t, const std::function<void()>& mudanca) {
    const QString sp = QStringLiteral("SP_CAD_CONTATOS");
    try {
        t.savepoint(sp);
    } catch (const db::Error& e) {
        FUtil()->Avisa_Se(true, e.text(), nullptr, 1);
        return false;
    }
    try {
        mudanca();
        t.releaseSavepoint(sp);
        return true;
    } catch (const db::Error& e) {
        try {
            t.rollbackToSavepoint(sp);
            t.releaseSavepoint(sp);
        } catch (...) {
        }
        FUtil()->Avisa_Se(true, e.text(), nullptr, 1);
        return false;
    }
}

void exclui(db::Transaction& t, const char* tabela, const char* chave, int valor) {
    db::Query q(t, QStringLiteral("delete from ") + QString::fromLatin1(tabela) + QStringLiteral(" where ") +
                       QString::fromLatin1(chave) + QStringLiteral(" = :chave"));
    q.bind(QStringLiteral("chave"), valor);
    q.exec();
}

} // namespace

void TFCad_Contatos::BtExcluir_TelefoneClick() {
    if (!FUtil()->Confirmar(kExcluir, nullptr)) return;
    auto& telefones = m_modulos.DmContatos_Telefones;
    ListQuery& qy = telefones.Qy_Lista;
    if (qy.isOpen() && !qy.isEmpty()) {
        const int chave = qy.currentValue(QStringLiteral("cod_telefone")).toInt();
        protegido(telefones.Trans_Telefones,
                  [&] { exclui(telefones.Trans_Telefones, "contatos_telefones", "cod_telefone", chave); });
    }
    Atualiza_Telefones();
    FUtil()->Focus_Component(Grid_Telefones);
}

void TFCad_Contatos::marcaPrincipal() {
    auto& telefones = m_modulos.DmContatos_Telefones;
    ListQuery& qy = telefones.Qy_Lista;
    if (!qy.isOpen() || qy.isEmpty()) return;
    const int chave = qy.currentValue(QStringLiteral("cod_telefone")).toInt();
    protegido(telefones.Trans_Telefones, [&] {
        telefones.Zera_Principal(false, Codigo);
        FUtil()->SQL_Up_Campo_Especifico(false, QStringLiteral("contatos_telefones"),
                                         QStringLiteral("principal"), QStringLiteral("P"), chave,
                                         telefones.Trans_Telefones);
    });
    Atualiza_Telefones();
}

void TFCad_Contatos::Grid_TelefonesKeyDown(int& key, Qt::KeyboardModifiers shift) {
    ListQuery& qy = m_modulos.DmContatos_Telefones.Qy_Lista;
    if (!qy.isOpen() || qy.isEmpty()) return;
    if (key == Qt::Key_Delete) {
        key = 0;
        BtExcluir_Telefone->click();
        return;
    }
    const bool ctrl = shift.testFlag(Qt::ControlModifier) || FUtil()->Tecla_Precionada(Qt::Key_Control);
    if (ctrl && key == Qt::Key_P) {
        key = 0;
        marcaPrincipal();
    }
}

void TFCad_Contatos::EdTipoKeyDown(int& key, Qt::KeyboardModifiers) {
    if (forms::ehEnter(key) && !EdTipo->listOpen()) {
        key = 0;
        BtAdicionar_TelefoneClick();
    }
}

// ---- categories ----

void TFCad_Contatos::BtAdicionarClick() {
    TFUtil* u = FUtil();
    const int categoria = u->Get_Codigo_Combo(EdCategoria, -1);
    if (u->Avisa_Se(categoria < 1, QStringLiteral("Você deve informar a categoria."), EdCategoria, 2)) return;
    auto& categorias = m_modulos.DmContatos_Categorias;
    try {
        categorias.Insere_Altera(false, false, -1, categoria, Codigo);
    } catch (const db::Error& e) {
        Atualiza_Categorias();
        u->Avisa_Se(true, e.text(), EdCategoria, 1);
        return;
    }
    Atualiza_Categorias();
    u->Limpa_Componentes_Tag(this, 3);
    u->Focus_Component(EdCategoria);
}

void TFCad_Contatos::BtExcluirClick() {
    if (!FUtil()->Confirmar(kExcluir, nullptr)) return;
    auto& categorias = m_modulos.DmContatos_Categorias;
    ListQuery& qy = categorias.Qy_Lista;
    if (qy.isOpen() && !qy.isEmpty()) {
        const int chave = qy.currentValue(QStringLiteral("cod")).toInt();
        protegido(categorias.Trans_Categorias,
                  [&] { exclui(categorias.Trans_Categorias, "contatos_categorias", "cod", chave); });
    }
    Atualiza_Categorias();
    FUtil()->Focus_Component(Grid_Categoria);
}

void TFCad_Contatos::Grid_CategoriaKeyDown(int& key, Qt::KeyboardModifiers) {
    if (key == Qt::Key_Delete) {
        key = 0;
        BtExcluir->click();
    }
}

void TFCad_Contatos::EdCategoriaKeyDown(int& key, Qt::KeyboardModifiers) {
    if (forms::ehEnter(key) && !EdCategoria->listOpen()) {
        key = 0;
        BtAdicionarClick();
    }
}

void TFCad_Contatos::abreCategoria(bool nova) {
    TFCad_Categorias* cad = Cad_Categorias();
    if (nova)
        cad->Carrega_Campos(true, true, true, -1, QStringLiteral("Inserir"));
    else
        cad->Carrega_Campos(true, false, false, FUtil()->Get_Codigo_Combo(EdCategoria, -1),
                            QStringLiteral("Alterar"));
    cad->exec();
    if (cad->Confirmou) EdCategoria->setKeyValue(cad->Codigo);
    FUtil()->Focus_Component(EdCategoria);
}

void TFCad_Contatos::BtNova_CategoriaClick() {
    abreCategoria(true);
}

void TFCad_Contatos::BtAlterar_CategoriaClick() {
    if (FUtil()->Get_Codigo_Combo(EdCategoria, -1) < 1) return;
    abreCategoria(false);
}

// ---- keys ----

bool TFCad_Contatos::eventFilter(QObject* o, QEvent* e) {
    if (e->type() != QEvent::KeyPress) return QDialog::eventFilter(o, e);
    auto* ke = static_cast<QKeyEvent*>(e);
    int key = ke->key();
    if (o == EdTipo)
        EdTipoKeyDown(key, ke->modifiers());
    else if (o == EdCategoria)
        EdCategoriaKeyDown(key, ke->modifiers());
    else if (o == Grid_Telefones)
        Grid_TelefonesKeyDown(key, ke->modifiers());
    else if (o == Grid_Categoria)
        Grid_CategoriaKeyDown(key, ke->modifiers());
    if (key == 0) return true;
    return QDialog::eventFilter(o, e);
}

TFCad_Contatos* Cad_Contatos() {
    static TFCad_Contatos* janela = nullptr;
    if (!janela) janela = new TFCad_Contatos(*Dm());
    return janela;
}
