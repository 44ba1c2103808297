#include "contacts/cad_contatos.h"
#include "contacts/estado_descadastro.h"

#include "data/forms/widgets.h"

#include "contacts/cad_categorias.h"
#include "contacts/conflito_contato.h"
#include "contacts/consentimento.h"
#include "contacts/doc_edit.h"
#include "contacts/gravacao_contato.h"
#include "data/grid/date_edit.h"
#include "data/grid/db_grid.h"
#include "data/grid/lookup_combo.h"
#include "data/grid/tag.h"
#include "data/modules/existentes.h"
#include "data/modules/modules.h"
#include "data/primeiro_uso.h"
#include "shell/messages.h"
#include "shell/modulos.h"
#include "shell/placement.h"
#include "shell/shared.h"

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
#include <QScopedValueRollback>
#include <QScreen>
#include <QStyle>
#include <QTabWidget>

#include <algorithm>
#include <optional>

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
    e->setProperty("Limite", limite);
    return e;
}

// A stored value longer than the field types (an imported district, a foreign postal code) is
// shown whole, so that saving the contact does not cut it: a box cuts the text it is given to
// its maximum length. The typing limit comes back with the next contact.
void mostra(QLineEdit* e, const QString& texto) {
    e->setMaxLength(std::max(e->property("Limite").toInt(), int(texto.size())));
    e->setText(texto);
}

DbGrid* grade(const char* nome, const QString& acessivel, QWidget* pai) {
    auto* g = new DbGrid(pai);
    g->setObjectName(QString::fromLatin1(nome));
    g->setMultiSelect(false);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setProperty(grid::tag::Propriedade, grid::tag::GridOrdenavel);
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

// "Total:    " and the count, at the right of a status line; `oQue` is what a screen reader hears
// with the count.
QHBoxLayout* linhaTotal(QLabel*& total, const char* nome, const QString& oQue, QWidget* pai,
                        QLabel* esquerda = nullptr) {
    auto* h = new QHBoxLayout;
    h->setContentsMargins(0, 0, 0, 0);
    if (esquerda)
        h->addWidget(esquerda, 1);
    else
        h->addStretch(1);
    auto* rotulo = new QLabel(QStringLiteral("Total:    "), pai);
    h->addWidget(rotulo);
    total = new QLabel(QStringLiteral("0"), pai);
    forms::rotuloDaContagem(rotulo, total, oQue);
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
    // The grids show the window's own rows (nothing of them is stored before confirming), with
    // the fields and labels of the modules' lists of telephones and links.
    db::Transaction& leitura = m_modulos.DmContatos.Qy_Lista.transaction();
    for (auto [qy, modelo] : {std::pair{&m_qyTelefones, &m_modulos.DmContatos_Telefones.Qy_Lista},
                              std::pair{&m_qyCategorias, &m_modulos.DmContatos_Categorias.Qy_Lista}}) {
        *qy = std::make_unique<ListQuery>(leitura);
        (*qy)->setLines(modelo->lines());
        (*qy)->setFields(modelo->fieldDefs());
    }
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
    auto* descadastro = new contacts::EstadoDescadastro(EdEmail, gb);
    g->addWidget(descadastro, r++, 1, 1, 5);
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
    EdDDD_DDI->setProperty(grid::tag::Propriedade, grid::tag::Telefone);
    EdDDD_DDI->setFixedWidth(70);
    EdTelefone = edit("EdTelefone", 20, GbTelefones);
    EdTelefone->setProperty(grid::tag::Propriedade, grid::tag::Telefone);
    EdTipo = new DbLookupCombo(GbTelefones);
    EdTipo->setObjectName(QStringLiteral("EdTipo"));
    EdTipo->setProperty(grid::tag::Propriedade, grid::tag::Telefone);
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
    vt->addLayout(linhaTotal(lbtotal2, "lbtotal2", QStringLiteral("Total de telefones"), GbTelefones, aviso));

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
    EdCategoria->setProperty(grid::tag::Propriedade, grid::tag::Categoria);
    EdCategoria->setMaxVisibleItems(8);
    EdCategoria->setLookup(&m_modulos.DmCategorias.Qy_Combos, QStringLiteral("COD_CATEGORIA"),
                           QStringLiteral("NOME"));
    BtNova_Categoria = forms::botao("BtNova_Categoria", QStringLiteral("+"),
                                    QStringLiteral("Cadastrar nova categoria"), GbCategorias);
    BtNova_Categoria->setAccessibleName(QStringLiteral("Nova categoria"));
    BtAlterar_Categoria = forms::botao("BtAlterar_Categoria", QStringLiteral("..."),
                                       QStringLiteral("Alterar categoria selecionada."), GbCategorias);
    BtAlterar_Categoria->setAccessibleName(QStringLiteral("Alterar categoria"));
    // Small, but tab stops: the keyboard reaches them as the mouse does.
    for (QPushButton* b : {BtNova_Categoria, BtAlterar_Categoria})
        b->setFixedWidth(26);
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
    vc->addLayout(linhaTotal(LbTotal, "LbTotal", QStringLiteral("Total de categorias"), GbCategorias));

    TsConsentimento_ = new TsConsentimento;
    PageControl->addTab(TsConsentimento_, QStringLiteral("Consentimento"));

    // ---- bottom bar ----
    auto* barra = new QFrame(this);
    barra->setObjectName(QStringLiteral("PnBotoes"));
    barra->setFrameShape(QFrame::StyledPanel);
    // A container: neither prepared nor cleared.
    barra->setProperty(grid::tag::Propriedade, grid::tag::FocoPreparado);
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

    // Tab order: the fields in screen order, the telephones, the categories, the consent, the
    // bottom bar.
    const QList<QWidget*> ordem{EdForma_Tratamento,
                                EdNome,
                                EdEmail,
                                EdData_Aniversario,
                                descadastro->BtDescadastro,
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
                                BtNova_Categoria,
                                BtAlterar_Categoria,
                                BtAdicionar,
                                BtExcluir,
                                Grid_Categoria,
                                TsConsentimento_->EdBase_Legal,
                                TsConsentimento_->EdData_Consentimento,
                                TsConsentimento_->EdOrigem_Consentimento,
                                TsConsentimento_->EdTexto_Consentimento,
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

namespace {

// The fields of the grids' rows, as the modules' lists of telephones and links name them, and
// the place of each row in the window's own order.
const QStringList kCamposTelefone{QStringLiteral("COD_TELEFONE"), QStringLiteral("TELEFONE"),
                                  QStringLiteral("DDD_DDI"),      QStringLiteral("PRINCIPAL"),
                                  QStringLiteral("NOME"),         QStringLiteral("COD_TIPO"),
                                  QStringLiteral("ORDEM")};
const QStringList kCamposCategoria{QStringLiteral("COD"), QStringLiteral("COD_CATEGORIA"),
                                   QStringLiteral("NOME"), QStringLiteral("ORDEM")};

} // namespace

void TFCad_Contatos::Carrega_Campos(bool chamadaExterna, bool modoInserir, bool registroNovo, int codigo,
                                    const QString& texto) {
    Chamada_Externa = chamadaExterna;
    Modo_Inserir = modoInserir;
    Registro_Novo = registroNovo;
    Codigo = codigo;
    BtConfirmar->setText(texto);
    m_temCarregado = false;
    m_carregado = contacts::Contato{};

    std::optional<contacts::Contato> lido;
    if (Codigo > 0) {
        contacts::GravadorContatos leitor(m_modulos.DmContatos.Qy_Lista.transaction());
        lido = leitor.le(Codigo);
    }
    const contacts::Contato c = lido ? *lido : contacts::Contato{};
    for (QLineEdit* e : findChildren<QLineEdit*>())
        if (const QVariant limite = e->property("Limite"); limite.isValid()) e->setMaxLength(limite.toInt());
    if (Codigo > 0) {
        mostra(EdForma_Tratamento, c.formaTratamento);
        mostra(EdNome, c.nome);
        mostra(EdEmail, c.email);
        EdData_Aniversario->setDate(c.aniversario);
        mostra(EdEmpresa, c.empresa);
        mostra(EdContato, c.contato);
        mostra(EdCargo, c.cargo);
        mostra(EdSite, c.site);
        mostra(EdEndereco, c.endereco);
        mostra(EdCep, c.cep);
        mostra(EdBairro, c.bairro);
        mostra(EdCidade, c.cidade);
        mostra(EdEstado, c.estado);
        mostra(EdPais, c.pais);
        EdCNPJ_CPF->Define_Texto(c.cnpjCpf);
        mostra(EdInscricao_Estadual, c.inscricaoEstadual);
        mostra(EdDados_Bancarios, c.dadosBancarios);
        EdObs->setPlainText(c.obs);
    }
    // A duplicate starts from the source's telephones and links, as new ones of its own.
    m_telefones.clear();
    m_proximoId = -1;
    for (const contacts::Telefone& t : c.telefones) {
        contacts::Telefone copia = t;
        if (Registro_Novo) copia.codigo = 0;
        m_telefones << LinhaTelefone{copia.codigo > 0 ? copia.codigo : m_proximoId--, copia};
    }
    m_categorias = c.categorias;
    // A duplicate is another person: their consent is their own to record.
    TsConsentimento_->carrega(Codigo > 0 && !Registro_Novo ? c.consentimento : consentimento::Registro{});
    if (Registro_Novo) {
        Codigo = 0;
    } else if (lido) {
        m_carregado = *lido;
        m_temCarregado = true;
    } else {
        // Gone before it was opened: saving says so and offers to store it anew.
        m_carregado.codigo = Codigo;
        m_temCarregado = true;
    }
    Atualiza_Categorias();
    Atualiza_Telefones();
    marcaSalvo();
}

void TFCad_Contatos::Atualiza_Telefones() {
    QVector<QVector<QVariant>> linhas;
    for (int i = 0; i < m_telefones.size(); ++i) {
        const contacts::Telefone& t = m_telefones[i].t;
        linhas.append({m_telefones[i].id, t.numero, t.ddd, t.principal ? QStringLiteral("P") : QString(""),
                       t.nomeTipo, t.tipo, i});
    }
    m_qyTelefones->setOwnRows(kCamposTelefone, linhas);
    shell::Lista()->SQL_Open_Qy_Lista(QStringLiteral("cod_telefone"), {QString()},
                                      QStringLiteral("order by ordem"), *m_qyTelefones, {3}, 4,
                                      Grid_Telefones, lbtotal2);
}

void TFCad_Contatos::Atualiza_Categorias() {
    QVector<QVector<QVariant>> linhas;
    for (int i = 0; i < m_categorias.size(); ++i)
        linhas.append({m_categorias[i].codigo, m_categorias[i].codigo, m_categorias[i].nome, i});
    m_qyCategorias->setOwnRows(kCamposCategoria, linhas);
    shell::Lista()->SQL_Open_Qy_Lista(QStringLiteral("cod"), {QString()}, QStringLiteral(" order by c.nome"),
                                      *m_qyCategorias, {3}, 4, Grid_Categoria, LbTotal);
}

void TFCad_Contatos::Limpa_Campos() {
    forms::Limpa_Campos_Form(this);
    TsConsentimento_->limpa();
    // A new contact has nothing stored: what the field shows is what is written.
    EdCNPJ_CPF->Define_Texto(QString());
    Codigo = 0;
    m_temCarregado = false;
    m_carregado = contacts::Contato{};
    m_telefones.clear();
    m_categorias.clear();
    forms::Focus_Component(EdForma_Tratamento);
    Atualiza_Categorias();
    Atualiza_Telefones();
    marcaSalvo();
}

contacts::Contato TFCad_Contatos::Contato_Atual() const {
    contacts::Contato c;
    c.codigo = m_temCarregado ? m_carregado.codigo : 0;
    c.formaTratamento = EdForma_Tratamento->text();
    c.nome = EdNome->text();
    c.email = EdEmail->text();
    c.aniversario = EdData_Aniversario->date();
    c.empresa = EdEmpresa->text();
    c.contato = EdContato->text();
    c.cargo = EdCargo->text();
    c.site = EdSite->text();
    c.endereco = EdEndereco->text();
    c.cep = EdCep->text();
    c.bairro = EdBairro->text();
    c.cidade = EdCidade->text();
    c.estado = EdEstado->text();
    c.pais = EdPais->text();
    c.cnpjCpf = EdCNPJ_CPF->Texto_Para_Gravar();
    c.inscricaoEstadual = EdInscricao_Estadual->text();
    c.dadosBancarios = EdDados_Bancarios->text();
    c.obs = EdObs->toPlainText();
    c.consentimento = TsConsentimento_->registro();
    for (const LinhaTelefone& l : m_telefones)
        c.telefones << l.t;
    c.categorias = m_categorias;
    return c;
}

void TFCad_Contatos::marcaSalvo() {
    m_inicial = Contato_Atual();
}

bool TFCad_Contatos::Alterado() const {
    const contacts::Contato c = Contato_Atual();
    // A birthday half typed is a change too, though it is no date yet.
    return !c.mesmosValores(m_inicial) || (!EdData_Aniversario->isEmptyDate() && !c.aniversario.isValid());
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
    shell::Formularios()->Prepara_Teclado_Form(this);
    shell::Formularios()->Prepara_Foco_Form(this);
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
    forms::Focus_Component(EdForma_Tratamento);
}

void TFCad_Contatos::moveEvent(QMoveEvent* e) {
    QDialog::moveEvent(e);
    if (isVisible()) shell::OnMove(this);
}

void TFCad_Contatos::BtVoltarClick() {
    close();
}

void TFCad_Contatos::done(int r) {
    if (r != QDialog::Accepted && !m_fechando && !m_gravando && isVisible() && Alterado()) {
        const shell::Answer resposta =
            shell::Confirmar_Ou_Cancelar(QStringLiteral("Deseja salvar as alterações?"), nullptr);
        if (resposta == shell::Answer::Cancelar) return;
        if (resposta == shell::Answer::Sim) {
            bool novo = false;
            if (!grava(novo)) return; // the reason was shown; the window stays as typed
            if (novo)
                shell::Avisa_Se(true, QStringLiteral("Cadastrado efetuado com sucesso."), nullptr,
                                shell::MessageKind::Informacao);
            r = QDialog::Accepted;
        }
    }
    // Nothing of the window is in the database before it is saved: closing has nothing to undo.
    m_fechando = true;
    QDialog::done(r);
}

// ---- confirming ----

bool TFCad_Contatos::grava(bool& novo) {
    novo = false;
    // A wrong CNPJ cannot leave the field, not even through the confirm button.
    if (!EdCNPJ_CPF->Verifica()) return false;
    if (shell::Avisa_Se(EdNome->text().trimmed().isEmpty(), QStringLiteral("Você deve informar o nome."),
                        EdNome, shell::MessageKind::Informacao))
        return false;
    // A date typed but impossible (31/02, a year left half typed) would be stored as no birthday.
    if (shell::Avisa_Se(!EdData_Aniversario->isEmptyDate() && !EdData_Aniversario->date().isValid(),
                        QStringLiteral("Data de nascimento inválida."), EdData_Aniversario,
                        shell::MessageKind::Informacao))
        return false;
    if (!TsConsentimento_->valida()) return false;

    db::Transaction& trans = m_modulos.DmContatos.Qy_Lista.transaction();
    try {
        // Taken as a user means it: "joao araujo" is "João Araújo".
        if (existentes::contatoComNome(trans, EdNome->text(), Codigo) &&
            !shell::Confirmar(QStringLiteral("Nome já existente. Deseja duplicá-lo?"), EdNome))
            return false;
        if (!EdEmail->text().trimmed().isEmpty() &&
            existentes::contatoComEmail(trans, EdEmail->text(), Codigo) &&
            !shell::Confirmar(QStringLiteral("E-mail já existente. Deseja duplicá-lo?"), EdEmail))
            return false;
    } catch (const db::Error& e) {
        shell::Avisa_Se(true, e.text(), nullptr, shell::MessageKind::Erro);
        return false;
    }

    const QScopedValueRollback<bool> gravando(m_gravando, true);
    db::Database& base = m_modulos.DmContatos.Qy_Up.transaction().database();
    contacts::Contato desejado = Contato_Atual();
    contacts::Contato carregado = m_carregado;
    bool temCarregado = m_temCarregado;
    contacts::ResultadoGravacao r;
    for (;;) {
        r = contacts::GravadorContatos::grava(base, temCarregado ? &carregado : nullptr, desejado);
        if (r.salvo()) break;
        if (r.situacao == contacts::Situacao::Falhou) {
            // Nothing was written: the reason, and the window as the user left it.
            shell::Avisa_Se(true, r.erro, nullptr, shell::MessageKind::Erro);
            return false;
        }
        if (r.situacao == contacts::Situacao::ExcluidoEmOutraEstacao) {
            if (!shell::Confirmar(
                    QStringLiteral("Este contato foi excluído por outra estação. Deseja gravá-lo como um "
                                   "novo contato?"),
                    nullptr))
                return false;
            desejado = desejado.comoNovo();
            temCarregado = false;
            continue;
        }
        // Both stations changed the same items: the user chooses; "Cancelar" writes nothing.
        TFConflito_Contato escolha(r.mescla, this);
        if (escolha.exec() != QDialog::Accepted) return false;
        // Saved over what is stored now; should it change again meanwhile, the merge runs again.
        carregado = r.mescla.gravado_;
        desejado = escolha.mescla().resultado;
    }
    novo = !temCarregado;
    Codigo = r.gravado.codigo;
    if (!Chamada_Externa) m_modulos.contexto.atualizaPagina();
    // The window now shows what is stored.
    m_carregado = r.gravado;
    m_temCarregado = true;
    m_telefones.clear();
    for (const contacts::Telefone& t : r.gravado.telefones)
        m_telefones << LinhaTelefone{t.codigo, t};
    m_categorias = r.gravado.categorias;
    TsConsentimento_->carrega(r.gravado.consentimento);
    marcaSalvo();
    return true;
}

void TFCad_Contatos::BtConfirmarClick() {
    bool novo = false;
    if (!grava(novo)) return;
    if (!novo) {
        accept();
        return;
    }
    shell::Avisa_Se(true, QStringLiteral("Cadastrado efetuado com sucesso."), nullptr,
                    shell::MessageKind::Informacao);
    if (Chamada_Externa || !Modo_Inserir || !Registro_Novo) {
        accept();
    } else {
        Limpa_Campos();
        BtConfirmar->setText(QStringLiteral("Inserir"));
    }
}

// ---- telephones ----

void TFCad_Contatos::BtAdicionar_TelefoneClick() {
    if (shell::Avisa_Se(EdTelefone->text().trimmed().isEmpty(),
                        QStringLiteral("Você deve informar o telefone."), EdTelefone,
                        shell::MessageKind::Informacao))
        return;
    const int tipo = forms::Get_Codigo_Combo(EdTipo, -1);
    if (shell::Avisa_Se(tipo < 1, QStringLiteral("Você deve informar o tipo."), EdTipo,
                        shell::MessageKind::Informacao))
        return;

    contacts::Telefone t;
    t.ddd = EdDDD_DDI->text();
    t.numero = EdTelefone->text();
    t.tipo = tipo;
    t.nomeTipo = EdTipo->currentText();
    // The first telephone of a contact is its main one.
    t.principal = m_telefones.isEmpty();
    m_telefones << LinhaTelefone{m_proximoId--, t};
    Atualiza_Telefones();
    forms::Limpa_Componentes_Tag(this, grid::tag::Telefone);
    forms::Focus_Component(EdDDD_DDI);
}

void TFCad_Contatos::BtExcluir_TelefoneClick() {
    if (!shell::Confirmar(kExcluir, nullptr, shell::Padrao::Nao)) return;
    ListQuery& qy = *m_qyTelefones;
    if (qy.isOpen() && !qy.isEmpty()) {
        const int id = qy.currentValue(QStringLiteral("cod_telefone")).toInt();
        for (int i = 0; i < m_telefones.size(); ++i)
            if (m_telefones[i].id == id) {
                m_telefones.removeAt(i);
                break;
            }
    }
    Atualiza_Telefones();
    forms::Focus_Component(Grid_Telefones);
}

void TFCad_Contatos::marcaPrincipal() {
    ListQuery& qy = *m_qyTelefones;
    if (!qy.isOpen() || qy.isEmpty()) return;
    const int id = qy.currentValue(QStringLiteral("cod_telefone")).toInt();
    for (LinhaTelefone& l : m_telefones)
        l.t.principal = l.id == id;
    Atualiza_Telefones();
}

void TFCad_Contatos::Grid_TelefonesKeyDown(int& key, Qt::KeyboardModifiers shift) {
    ListQuery& qy = *m_qyTelefones;
    if (!qy.isOpen() || qy.isEmpty()) return;
    if (key == Qt::Key_Delete) {
        key = 0;
        BtExcluir_Telefone->click();
        return;
    }
    const bool ctrl =
        shift.testFlag(Qt::ControlModifier) || shell::Formularios()->Tecla_Precionada(Qt::Key_Control);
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
    const int categoria = forms::Get_Codigo_Combo(EdCategoria, -1);
    if (shell::Avisa_Se(categoria < 1, QStringLiteral("Você deve informar a categoria."), EdCategoria,
                        shell::MessageKind::Informacao))
        return;
    // A category is linked once: a second link would say nothing more.
    const bool jaTem = std::any_of(m_categorias.begin(), m_categorias.end(),
                                   [&](const contacts::Categoria& c) { return c.codigo == categoria; });
    if (!jaTem) m_categorias << contacts::Categoria{categoria, EdCategoria->currentText()};
    Atualiza_Categorias();
    if (jaTem) Grid_Categoria->goToKey(QStringLiteral("cod"), categoria);
    forms::Limpa_Componentes_Tag(this, grid::tag::Categoria);
    forms::Focus_Component(EdCategoria);
}

void TFCad_Contatos::BtExcluirClick() {
    if (!shell::Confirmar(kExcluir, nullptr, shell::Padrao::Nao)) return;
    ListQuery& qy = *m_qyCategorias;
    if (qy.isOpen() && !qy.isEmpty()) {
        const int chave = qy.currentValue(QStringLiteral("cod")).toInt();
        for (int i = 0; i < m_categorias.size(); ++i)
            if (m_categorias[i].codigo == chave) {
                m_categorias.removeAt(i);
                break;
            }
    }
    Atualiza_Categorias();
    forms::Focus_Component(Grid_Categoria);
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
        cad->Carrega_Campos(true, false, false, forms::Get_Codigo_Combo(EdCategoria, -1),
                            QStringLiteral("Alterar"));
    cad->exec();
    if (cad->Confirmou) EdCategoria->setKeyValue(cad->Codigo);
    forms::Focus_Component(EdCategoria);
}

void TFCad_Contatos::BtNova_CategoriaClick() {
    abreCategoria(true);
}

void TFCad_Contatos::BtAlterar_CategoriaClick() {
    if (forms::Get_Codigo_Combo(EdCategoria, -1) < 1) return;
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
    static QPointer<TFCad_Contatos> janela;
    return primeiroUso(janela, [] { return new TFCad_Contatos(*Dm()); });
}
