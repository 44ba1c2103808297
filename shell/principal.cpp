#include "shell/principal.h"

#include "platform/platform.h"
#include "shell/config_file.h"
#include "shell/dm_db.h"
#include "shell/hosted_page.h"
#include "shell/messages.h"
#include "shell/placement.h"
#include "shell/senha.h"
#include "shell/settings.h"
#include "shell/shared.h"
#include "shell/sobre.h"
#include "shell/util.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCursor>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QScopedValueRollback>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>
#include <vector>

static TFPrincipal* g_principal = nullptr;
TFPrincipal* FPrincipal() {
    return g_principal;
}

static std::function<bool(TFPrincipal*)>& accessCheck() {
    static std::function<bool(TFPrincipal*)> check;
    return check;
}

void TFPrincipal::setAccessCheck(std::function<bool(TFPrincipal*)> check) {
    accessCheck() = std::move(check);
}

// The screen with the mouse, where a window opens when it has no place of its own.
static QScreen* telaDoMouse() {
    QScreen* s = QGuiApplication::screenAt(QCursor::pos());
    return s ? s : QGuiApplication::primaryScreen();
}

// The frame a window manager puts around a window, before the window is shown and its own is
// known: the title bar on top.
static QMargins molduraProvavel() {
    return QMargins(8, 40, 8, 8);
}

static std::vector<TFPrincipal::Extensao>& extensoes() {
    static std::vector<TFPrincipal::Extensao> todas;
    return todas;
}

void TFPrincipal::addExtensao(Extensao extensao) {
    extensoes().push_back(std::move(extensao));
}

TFPrincipal::TFPrincipal(QWidget* parent) : QMainWindow(parent) {
    if (!g_principal) g_principal = this;
    setObjectName(QStringLiteral("FPrincipal"));
    setWindowTitle(QString::fromUtf8(shell::kMainCaption));
    setFont(QFont(QStringLiteral("MS Sans Serif"), 8));
    setMinimumSize(808, 560);
    buildToolbar();
    buildMenus();
    buildCentral();
    buildStatusBar();
    resize(808, 560);
    if (QScreen* screen = telaDoMouse())
        setGeometry(shell::centrada(size(), molduraProvavel(), screen->availableGeometry()));
    for (const Extensao& e : extensoes())
        if (e.montada) e.montada(*this);
}

TFPrincipal::~TFPrincipal() {
    if (g_principal == this) g_principal = nullptr;
}

// ---- Construction ------------------------------------------------------------------------------

void TFPrincipal::buildToolbar() {
    auto* bar = new QToolBar(QStringLiteral("Barra de ferramentas"), this);
    bar->setObjectName(QStringLiteral("ToolBar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    addToolBar(Qt::TopToolBarArea, bar);

    auto make = [&](const char* name, const QString& text, int width, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(bar);
        b->setObjectName(QString::fromLatin1(name));
        b->setText(text);
        b->setAccessibleName(text);
        b->setIcon(style()->standardIcon(icon));
        b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        b->setAutoRaise(true);
        // The given width is the least; a caption wider in this system's font is never cut.
        b->setMinimumWidth(width);
        b->setMinimumHeight(35);
        b->setFocusPolicy(Qt::TabFocus);
        bar->addWidget(b);
        return b;
    };
    BtContatos = make("BtContatos", QStringLiteral("Contatos"), 73, QStyle::SP_FileDialogContentsView);
    BtCategorias = make("BtCategorias", QStringLiteral("Categorias"), 73, QStyle::SP_DirIcon);
    BtImportar = make("BtImportar", QStringLiteral("Importar Contatos"), 91, QStyle::SP_ArrowDown);
    bar->addSeparator();
    BtExportar = make("BtExportar", QStringLiteral("Exportar Contatos"), 91, QStyle::SP_ArrowUp);
    BtSair = make("BtSair", QStringLiteral("Sair"), 65, QStyle::SP_DialogCloseButton);

    // First group: the page buttons, at most one shown pressed (none before the first page).
    m_pageButtons = new QButtonGroup(this);
    m_pageButtons->setExclusive(true);
    for (QToolButton* b : {BtContatos, BtCategorias, BtImportar}) {
        b->setCheckable(true);
        m_pageButtons->addButton(b);
    }
    // Second group: export stays pressed only while it works.
    BtExportar->setCheckable(true);

    // A page button works by its click and by its checked change (a screen reader's "toggle"
    // checks it without clicking); one press shows the page once.
    auto liga = [this](QToolButton* b, std::function<void()> mostra) {
        auto doToggle = std::make_shared<bool>(false);
        connect(b, &QToolButton::toggled, this, [this, b, mostra, doToggle](bool on) {
            if (!on || m_showingPage) return;
            *doToggle = true;
            QTimer::singleShot(0, b, [doToggle] { *doToggle = false; });
            mostra();
        });
        connect(b, &QToolButton::clicked, this, [mostra, doToggle] {
            if (std::exchange(*doToggle, false)) return; // its toggle already showed the page
            mostra();
        });
    };
    liga(BtContatos, [this] { showPage(FrContatos, BtContatos); });
    liga(BtCategorias, [this] { showPage(FrCategorias, BtCategorias); });
    liga(BtImportar, [this] { showPage(FrImportar, BtImportar); });
    connect(BtExportar, &QToolButton::clicked, this, &TFPrincipal::BtExportarClick);
    connect(BtSair, &QToolButton::clicked, this, [this] { close(); });
}

void TFPrincipal::buildMenus() {
    auto action = [this](const char* name, const QString& text) {
        auto* a = new QAction(text, this);
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    QMenu* abrir = menuBar()->addMenu(QStringLiteral("&Abrir"));
    abrir->setObjectName(QStringLiteral("MiAbrir"));
    MiCategorias = action("MiCategorias", QStringLiteral("Categorias"));
    MiContatos = action("MiContatos", QStringLiteral("Contatos"));
    abrir->addAction(MiCategorias);
    abrir->addAction(MiContatos);

    QMenu* utilitarios = menuBar()->addMenu(QStringLiteral("&Utilitários"));
    utilitarios->setObjectName(QStringLiteral("MiUtilitarios"));
    MiImportar_Contatos = action("MiImportar_Contatos", QStringLiteral("Importar Contatos"));
    MiExportar_Contatos = action("MiExportar_Contatos", QStringLiteral("Exportar Contatos"));
    MiConfigurar_Etiquetas = action("MiConfigurar_Etiquetas", QStringLiteral("Configurar Etiquetas"));
    MiCriar_Alterar_Senha =
        action("MiCriar_Alterar_Senha", QStringLiteral("Criar\\Alterar Senha de Acessos"));
    MiConfigurar_Colunas =
        action("MiConfigurar_Colunas", QStringLiteral("Configurar Colunas da Listagem de Contatos"));
    utilitarios->addAction(MiImportar_Contatos);
    utilitarios->addAction(MiExportar_Contatos);
    utilitarios->addSeparator()->setObjectName(QStringLiteral("MiLinha1"));
    utilitarios->addAction(MiConfigurar_Etiquetas);
    utilitarios->addAction(MiCriar_Alterar_Senha);
    utilitarios->addAction(MiConfigurar_Colunas);

    QMenu* ajuda = menuBar()->addMenu(QStringLiteral("A&juda"));
    ajuda->setObjectName(QStringLiteral("MiAjuda"));
    Sobre1 = action("Sobre1", QStringLiteral("Sobre"));
    ajuda->addAction(Sobre1);

    MiSair = action("MiSair", QStringLiteral("&Sair"));
    menuBar()->addAction(MiSair);

    // Not in any menu: they work through their keys only.
    Atualizar_Listas = action("Atualizar_Listas", QStringLiteral("Atualizar Listas"));
    Atualizar_Listas->setShortcut(QKeySequence(Qt::Key_F5));
    MiLimpar_Pesquisas = action("MiLimpar_Pesquisas", QStringLiteral("Limpar_Pesquisas"));
    MiLimpar_Pesquisas->setShortcut(QKeySequence(Qt::Key_F2));
    addAction(Atualizar_Listas);
    addAction(MiLimpar_Pesquisas);

    connect(MiCategorias, &QAction::triggered, BtCategorias, &QToolButton::click);
    connect(MiContatos, &QAction::triggered, BtContatos, &QToolButton::click);
    connect(MiImportar_Contatos, &QAction::triggered, BtImportar, &QToolButton::click);
    connect(MiExportar_Contatos, &QAction::triggered, BtExportar, &QToolButton::click);
    connect(Sobre1, &QAction::triggered, this, &TFPrincipal::Sobre1Click);
    connect(MiCriar_Alterar_Senha, &QAction::triggered, this,
            [] { shell::senha::MiCriar_Alterar_SenhaClick(); });
    connect(MiSair, &QAction::triggered, this, [this] { close(); });
    connect(Atualizar_Listas, &QAction::triggered, this,
            [this] { shell::Clica_Botao_Frame_Aberto(QStringLiteral("btpesquisar"), this); });
    connect(MiLimpar_Pesquisas, &QAction::triggered, this,
            [this] { shell::Clica_Botao_Frame_Aberto(QStringLiteral("btlimpar"), this); });
}

void TFPrincipal::buildCentral() {
    auto* central = new QWidget(this);
    central->setObjectName(QStringLiteral("PnCentral"));
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto edge = [&](const char* name) {
        auto* f = new QFrame(central);
        f->setObjectName(QString::fromLatin1(name));
        f->setFixedHeight(2);
        f->setFrameShape(QFrame::HLine);
        f->setFrameShadow(QFrame::Sunken);
        layout->addWidget(f);
    };
    edge("PnTopo");
    auto* band = new QFrame(central);
    band->setObjectName(QStringLiteral("PnTitulo"));
    band->setFixedHeight(14);
    band->setAutoFillBackground(true);
    QPalette pal = band->palette();
    pal.setColor(QPalette::Window, QColor(0xD4, 0xD4, 0xD4)); // 13948116 as red, green, blue
    band->setPalette(pal);
    auto* bandLayout = new QHBoxLayout(band);
    bandLayout->setContentsMargins(4, 0, 4, 0);
    LbTitulo = new QLabel(QStringLiteral("Listavo"), band);
    LbTitulo->setObjectName(QStringLiteral("LbTitulo"));
    QFont bold = LbTitulo->font();
    bold.setBold(true);
    LbTitulo->setFont(bold);
    QPalette lp = LbTitulo->palette();
    lp.setColor(QPalette::WindowText, QColor(0x00, 0x00, 0x80));
    LbTitulo->setPalette(lp);
    bandLayout->addWidget(LbTitulo);
    layout->addWidget(band);
    edge("PnBase");

    // Invisible parts of the window.
    auto* lbVersao = new QLabel(QStringLiteral("Versão BD:"), central);
    lbVersao->setObjectName(QStringLiteral("LbVersao_BD"));
    EdVersao_BD = new QLineEdit(QString::fromLatin1(shell::kDatabaseVersion), central);
    EdVersao_BD->setObjectName(QStringLiteral("EdVersao_BD"));
    lbVersao->setBuddy(EdVersao_BD);
    lbVersao->hide();
    EdVersao_BD->hide();

    FrContatos = shell::createPage(QStringLiteral("FrContatos"), QStringLiteral("Contatos"), central);
    FrCategorias = shell::createPage(QStringLiteral("FrCategorias"), QStringLiteral("Categorias"), central);
    FrImportar =
        shell::createPage(QStringLiteral("FrImportar"), QStringLiteral("Importar Contatos"), central);
    // Hidden pages take no room, so the one shown fills the area below the title band.
    for (QWidget* page : {static_cast<QWidget*>(FrContatos), static_cast<QWidget*>(FrCategorias),
                          static_cast<QWidget*>(FrImportar)})
        layout->addWidget(page, 1);
    layout->addStretch(0);
    setCentralWidget(central);
}

void TFPrincipal::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(true);
    auto panel = [&](const char* name, const QString& text, int width, Qt::Alignment align, bool fixed) {
        auto* l = new QLabel(text, bar);
        l->setObjectName(QString::fromLatin1(name));
        l->setAlignment(align | Qt::AlignVCenter);
        l->setFrameShape(QFrame::Panel);
        l->setFrameShadow(QFrame::Sunken);
        if (fixed)
            l->setFixedWidth(width);
        else
            l->setMinimumWidth(width);
        bar->addPermanentWidget(l);
        return l;
    };
    StatusEditora =
        panel("StatusEditora", QString::fromUtf8(shell::settings::kPublisherLine), 350, Qt::AlignLeft, true);
    StatusMeio = panel("StatusMeio", QString(), 300, Qt::AlignHCenter, true);
    StatusVersao = panel("StatusVersao", QStringLiteral("Versão 2.00.00"), 50, Qt::AlignHCenter, false);
}

// ---- Start-up ------------------------------------------------------------------------------------

QString TFPrincipal::savePath() const {
    return shell::Get_Save_Path(LsConfig, 1);
}

bool TFPrincipal::Inicia() {
    TFUtil* util = FUtil();
    QCoreApplication::processEvents();
    // Beside the program in a build folder; in the user's settings folder when installed.
    const shell::StationPaths station = shell::stationPaths();
    if (!util->Carrega_Arquivo_Config(LsConfig, station.configFile, true))
        return false;
    if (!util->Verifica_Config(LsConfig, 1, true)) return false;

    for (const Extensao& e : extensoes())
        if (e.antesDeConectar) e.antesDeConectar(*this);

    TDmDB* dm = DmDB();
    if (!dm) return false;
    dm->setConfigLines(LsConfig);
    if (!util->Verifica_Conexao_DB(*dm, station.logFile, true))
        return false;

    try {
        db::Query& q = shell::Sql()->SQL_Abre_Por_PK(QStringLiteral("opcoes"), 0, dm->Trans);
        const QString versao = q.eof() ? QString() : q.asString(QStringLiteral("VALOR"));
        // Compared exactly: "2.0" or "2.00 " are other versions.
        if (shell::Avisa_Se(versao != EdVersao_BD->text(), shell::msgVersion(), nullptr,
                            shell::MessageKind::Erro)) {
            util->Encerrar_Programa(shell::kStartupFailed);
            return false;
        }
    } catch (const db::Error& e) {
        shell::Avisa_Se(true, e.text(), nullptr, shell::MessageKind::Erro);
        util->Encerrar_Programa(shell::kStartupFailed);
        return false;
    }

    // The access password, when one is set, is asked here.
    if (accessCheck() && !accessCheck()(this)) {
        util->Encerrar_Programa();
        return false;
    }

    usePlacementFile(savePath() + QStringLiteral("form_principal.ini"));

    m_endpoint = new platform::WindowEndpoint(QString::fromLatin1(shell::kMainWindowClass),
                                              QString::fromUtf8(shell::kMainCaption), this);
    connect(m_endpoint, &platform::WindowEndpoint::bringForwardRequested, this, &TFPrincipal::bringForward);
    m_endpoint->listen();
    return true;
}

void TFPrincipal::usePlacementFile(const QString& file) {
    m_placement.setIniFileName(file);
    m_placementFlag = !QFileInfo::exists(file);
}

void TFPrincipal::Mostra() {
    const int guardada = m_placement.restore(this);
    if (guardada == 0) {
        // The first time: whole on the screen with the mouse, in the middle of it.
        if (QScreen* tela = telaDoMouse())
            setGeometry(shell::centrada(size(), molduraProvavel(), tela->availableGeometry()));
    } else {
        // A stored place off every screen comes back now; one whose title bar the frame pushes
        // off the screen, once the frame is known.
        poeNaTela(QMargins());
    }
    if (guardada == shell::FormPlacement::ShowMaximized)
        showMaximized();
    else
        show();
    // Once shown, its real frame is known: a title bar still off the screen comes back.
    QTimer::singleShot(0, this, [this] {
        if (windowHandle() && !isMaximized() && !isFullScreen()) poeNaTela(windowHandle()->frameMargins());
    });
}

void TFPrincipal::poeNaTela(const QMargins& moldura) {
    QList<QRect> telas;
    int preferida = -1;
    QScreen* mouse = telaDoMouse();
    for (QScreen* s : QGuiApplication::screens()) {
        if (s == mouse) preferida = int(telas.size());
        telas << s->availableGeometry();
    }
    const QRect agora = geometry();
    const QRect nova = shell::trazParaATela(agora, moldura, telas, preferida, minimumSize());
    if (nova != agora) setGeometry(nova);
}

void TFPrincipal::showEvent(QShowEvent* e) {
    QMainWindow::showEvent(e);
    if (m_shownOnce) return;
    m_shownOnce = true;
    // Every registered lookup list reopened, then the contacts page shown.
    shell::Registro()->SQL_Open_Combos(QString());
    if (auto* bt = findChild<QAbstractButton*>(QStringLiteral("BtContatos"))) bt->click();
    for (const Extensao& ext : extensoes())
        if (ext.mostrada) ext.mostrada(*this);
}

void TFPrincipal::bringForward() {
    if (isMinimized() || isHidden()) showNormal();
    raise();
    activateWindow();
    emit broughtForward();
}

// ---- Geometry ------------------------------------------------------------------------------------

void TFPrincipal::resizeEvent(QResizeEvent* e) {
    QMainWindow::resizeEvent(e);
    if (width() < 808 || height() < 560) resize(qMax(width(), 808), qMax(height(), 560));
}

void TFPrincipal::moveEvent(QMoveEvent* e) {
    QMainWindow::moveEvent(e);
    shell::OnMove(this);
}

// ---- Pages and commands ----------------------------------------------------------------------------

void TFPrincipal::showPage(shell::HostedPage* page, QToolButton* button) {
    // Checking the button inside would show the page again through its toggle.
    if (m_showingPage) return;
    const QScopedValueRollback<bool> guard(m_showingPage, true);
    shell::Carrega_Frame(this, savePath(), page, LbTitulo, button);
}

void TFPrincipal::BtExportarClick() {
    BtContatos->click();
    BtExportar->setChecked(false);
    emit exportarContatos();
}

void TFPrincipal::Sobre1Click() {
    TFSobre* sobre = TFSobre::instance();
    sobre->exec();
}

// ---- Shutdown ------------------------------------------------------------------------------------

void TFPrincipal::Encerra() {
    if (m_closing) return;
    m_closing = true;
    const QString path = savePath();
    shell::Esconde_Frame_Aberto(this, path);
    m_placement.save(this);
    FUtil()->Encerrar_Programa();
}

void TFPrincipal::Reinicia() {
    if (m_closing) return;
    // Started once this one has ended: ending ends every process of the program's file.
    platform::startAfterExit(platform::ownProgramFile(), QCoreApplication::applicationPid());
    Encerra();
}

void TFPrincipal::closeEvent(QCloseEvent* e) {
    Encerra();
    e->accept();
    QMainWindow::closeEvent(e);
}
