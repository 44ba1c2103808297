#include "contacts/fr_categorias.h"

#include "data/forms/widgets.h"

#include "contacts/cad_categorias.h"
#include "contacts/condicao.h"
#include "data/grid/db_grid.h"
#include "data/grid/list_query.h"
#include "data/modules/modules.h"
#include "shell/dm_db.h"
#include "shell/messages.h"
#include "shell/shared.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {} // namespace

TFrCategorias::TFrCategorias(Modulos& modulos, QWidget* parent)
    : shell::HostedPage(QStringLiteral("FrCategorias"), QStringLiteral("Categorias"), parent),
      m_modulos(modulos) {
    montaTela();
}

TFrCategorias::~TFrCategorias() = default;

void TFrCategorias::montaTela() {
    auto* raiz = new QHBoxLayout(this);
    raiz->setContentsMargins(4, 4, 4, 4);

    const forms::Listagem listagem =
        forms::listagem(this, QStringLiteral("Categorias"), false, &m_modulos.DmCategorias.Qy_Lista);
    GbListagem = listagem.grupo;
    auto* gl = listagem.layout;
    Grid = listagem.grid;
    EdTexto = listagem.texto;
    {
        DbGridColumn nome;
        nome.field = QStringLiteral("NOME");
        nome.title = QStringLiteral("Nome");
        nome.pixelWidth = 521;
        Grid->setColumns({nome});
    }
    auto* status = new QHBoxLayout;
    status->setSpacing(0);
    LbTotal_Aux = new QLabel(QStringLiteral("Total:    "), GbListagem);
    LbTotal_Aux->setObjectName(QStringLiteral("LbTotal_Aux"));
    LbTotal = new QLabel(QStringLiteral("0"), GbListagem);
    LbTotal->setObjectName(QStringLiteral("LbTotal"));
    LbTotal->setStyleSheet(QStringLiteral("color: navy;"));
    LbTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    forms::rotuloDaContagem(LbTotal_Aux, LbTotal, QStringLiteral("Total de categorias"));
    status->addStretch(1);
    status->addWidget(LbTotal_Aux);
    status->addWidget(LbTotal);
    status->addSpacing(8);
    gl->addLayout(status, 1, 0);
    raiz->addWidget(GbListagem, 1);

    auto* painel = new QVBoxLayout;
    GbPesquisa = new QGroupBox(QStringLiteral(" Pesquisa "), this);
    GbPesquisa->setObjectName(QStringLiteral("GbPesquisa"));
    auto* gp = new QVBoxLayout(GbPesquisa);
    auto* lb = new QLabel(QStringLiteral("Nome:"), GbPesquisa);
    EdNome = new QLineEdit(GbPesquisa);
    EdNome->setObjectName(QStringLiteral("EdNome"));
    EdNome->setAccessibleName(lb->text());
    lb->setBuddy(EdNome);
    BtPesquisar = forms::botao("BtPesquisar", QStringLiteral("Pesquisar (F5)"),
                               QStringLiteral("Pesquisar categorias utilizando os filtros preenchidos acima"),
                               GbPesquisa);
    BtLimpar = forms::botao("BtLimpar", QStringLiteral("Limpar (F2)"),
                            QStringLiteral("Limpar os filtros preenchidos acima"), GbPesquisa);
    gp->addWidget(lb);
    gp->addWidget(EdNome);
    gp->addWidget(BtPesquisar);
    gp->addWidget(BtLimpar);
    painel->addWidget(GbPesquisa);
    painel->addStretch(1);

    GbOpcoes = new QGroupBox(QStringLiteral(" Opções "), this);
    GbOpcoes->setObjectName(QStringLiteral("GbOpcoes"));
    auto* go = new QGridLayout(GbOpcoes);
    BtInserir =
        forms::botao("BtInserir", QStringLiteral("Novo"), QStringLiteral("Inserir nova categoria"), GbOpcoes);
    BtAlterar = forms::botao("BtAlterar", QStringLiteral("Abrir"),
                             QStringLiteral("Abrir categoria selecionada"), GbOpcoes);
    BtExcluir = forms::botao("BtExcluir", QStringLiteral("Excluir"),
                             QStringLiteral("Excluir categoria selecionada"), GbOpcoes);
    go->addWidget(BtInserir, 0, 0);
    go->addWidget(BtAlterar, 0, 1);
    go->addWidget(BtExcluir, 1, 0, 1, 2); // as wide as both above
    painel->addWidget(GbOpcoes);
    GbPesquisa->setFixedWidth(200);
    GbOpcoes->setFixedWidth(200);
    raiz->addLayout(painel);

    // As the page reads: the list at the left, then the search and the options at the right.
    setTabOrder(Grid, EdNome);
    setTabOrder(EdNome, BtPesquisar);
    setTabOrder(BtPesquisar, BtLimpar);
    setTabOrder(BtLimpar, BtInserir);
    setTabOrder(BtInserir, BtAlterar);
    setTabOrder(BtAlterar, BtExcluir);

    for (QWidget* w : {static_cast<QWidget*>(EdNome), static_cast<QWidget*>(Grid)}) {
        w->setProperty("OnKeyDown", true);
        w->installEventFilter(this);
    }
    connect(BtPesquisar, &QPushButton::clicked, this, &TFrCategorias::BtPesquisarClick);
    connect(BtLimpar, &QPushButton::clicked, this, &TFrCategorias::BtLimparClick);
    connect(BtInserir, &QPushButton::clicked, this, &TFrCategorias::BtInserirClick);
    connect(BtAlterar, &QPushButton::clicked, this, &TFrCategorias::BtAlterarClick);
    connect(BtExcluir, &QPushButton::clicked, this, &TFrCategorias::BtExcluirClick);
    connect(Grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& i) {
        if (i.isValid()) BtAlterarClick();
    });
}

void TFrCategorias::Inicializa() {
    shell::HostedPage::Inicializa();
    shell::Formularios()->Prepara_Foco_Frame(this);
    preparaLista();
    Atualiza_Lista();
    forms::Focus_Component(Grid);
}

QString TFrCategorias::Condicao() const {
    return contacts::condicaoCategorias(EdNome->text());
}

void TFrCategorias::preparaLista() {
    if (Qy) return;
    Qy = Grid->query();
    // The list only reads: it is counted on the side, and the label follows the count.
    Qy->setCountApart(true);
    connect(Qy, &ListQuery::countReady, this, [this] { Posiciona_Total(); });
}

void TFrCategorias::Atualiza_Lista() {
    if (!Pode_Atualizar) return;
    preparaLista();
    try {
        shell::Lista()->SQL_Open_Qy_Lista(QStringLiteral("COD_CATEGORIA"), {Condicao()},
                                          TDmCategorias::Ordem_Padrao, *Qy, {3}, 4, Grid, LbTotal, nullptr);
    } catch (const db::Error& e) {
        shell::Avisa_Se(true, e.text(), nullptr, shell::MessageKind::Erro);
    }
    const bool vazia = !Qy->isOpen() || Qy->isEmpty();
    grid::Abre_Fecha_Texto(vazia, EdTexto, vazia ? ListaUtil::Texto_Sem_Resultados() : QString());
    Posiciona_Total();
}

void TFrCategorias::Posiciona_Total() {
    LbTotal->adjustSize();
    if (auto* l = GbListagem->layout()) l->activate();
}

void TFrCategorias::BtPesquisarClick() {
    if (!BtPesquisar->isEnabled()) return;
    Atualiza_Lista();
}

void TFrCategorias::BtLimparClick() {
    if (!BtLimpar->isEnabled()) return;
    Pode_Atualizar = false;
    forms::Limpa_Campos_Frame(this);
    Pode_Atualizar = true;
    Atualiza_Lista();
}

bool TFrCategorias::EdNomeKeyDown(QObject* sender, int key) {
    if (forms::ehEnter(key) && sender == EdNome) {
        Atualiza_Lista();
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

bool TFrCategorias::eventFilter(QObject* o, QEvent* e) {
    if (e->type() == QEvent::KeyPress && EdNomeKeyDown(o, static_cast<QKeyEvent*>(e)->key())) return true;
    return shell::HostedPage::eventFilter(o, e);
}

void TFrCategorias::BtInserirClick() {
    if (!BtInserir->isEnabled()) return;
    TFCad_Categorias* f = Cad_Categorias();
    f->Carrega_Campos(false, true, true, -1, QStringLiteral("Inserir"));
    f->exec();
}

void TFrCategorias::BtAlterarClick() {
    if (!BtAlterar->isEnabled() || !Qy || !Qy->isOpen() || Qy->isEmpty()) return;
    TFCad_Categorias* f = Cad_Categorias();
    f->Carrega_Campos(false, false, false, Qy->currentValue(QStringLiteral("COD_CATEGORIA")).toInt(),
                      QStringLiteral("Alterar"));
    f->exec();
}

void TFrCategorias::BtExcluirClick() {
    if (!BtExcluir->isEnabled() || !Qy || !Qy->isOpen() || Qy->isEmpty()) return;
    const int codigo = Qy->currentValue(QStringLiteral("COD_CATEGORIA")).toInt();
    shell::SqlPrograma* u = shell::Sql();
    try {
        // Only committed links count: a link still being edited does not hold the category.
        const bool usada = u->SQL_Check_Campo_Duplicado(QStringLiteral("contatos_categorias"),
                                                        {QStringLiteral("cod_categoria")},
                                                        {QString::number(codigo)}, -1, DmDB()->Trans);
        if (shell::Avisa_Se(
                usada,
                QStringLiteral("Você não pode excluir este registro, pois ele está associado a um contato."),
                nullptr, shell::MessageKind::Informacao))
            return;
    } catch (const db::Error& e) {
        shell::Avisa_Se(true, e.text(), nullptr, shell::MessageKind::Erro);
        return;
    }
    if (!shell::Confirmar(QStringLiteral("Você realmente deseja excluir este registro?"), nullptr,
                          shell::Padrao::Nao))
        return;
    u->SQL_Del(true, QStringLiteral("CATEGORIAS"), codigo, m_modulos.contexto.atualizarListas,
               DmDB()->Trans_Up, true, true);
    forms::Focus_Component(Grid);
}
