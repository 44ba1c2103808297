#include "runner/log_window.h"

#include "compose/campos_text.h"
#include "compose/nao_enviados.h"
#include "compose/spool.h"
#include "runner/report_text.h"
#include "platform/platform.h"
#include "platform/process_state.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

#include <cstdio>
#include <memory>

namespace runner {

namespace {

const QColor Navy(0x00, 0x00, 0x80);
const QColor Verde(0x00, 0x80, 0x00);
const QColor Vermelho(0xFF, 0x00, 0x00);
const QColor Marrom(0x80, 0x00, 0x00);
constexpr int SplitterFloor = 100;
constexpr int MaximoSucesso = 5000;

void setTextColor(QWidget* w, const QColor& c) {
    QPalette p = w->palette();
    // Labels draw with WindowText and edit fields with Text; setting both makes the helper work
    // for either.
    p.setColor(QPalette::WindowText, c);
    p.setColor(QPalette::Text, c);
    w->setPalette(p);
}

QLabel* label(const QString& name, const QString& text, QWidget* parent) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(name);
    return l;
}

QFrame* blackLine(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setFixedHeight(1);
    // Without its own background filled, a child frame would show its parent's colour and no line.
    f->setAutoFillBackground(true);
    QPalette p = f->palette();
    p.setColor(QPalette::Window, Qt::black);
    f->setPalette(p);
    return f;
}

MemoLog* memo(const QString& name, QWidget* parent) {
    auto* e = new MemoLog(parent);
    e->setObjectName(name);
    e->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QPalette p = e->palette();
    p.setColor(QPalette::Base, p.color(QPalette::Button));
    p.setColor(QPalette::Text, Marrom);
    e->setPalette(p);
    return e;
}

} // namespace

QColor corDe(Cor cor) {
    switch (cor) {
    case Cor::Verde:
        return Verde;
    case Cor::Vermelho:
        return Vermelho;
    case Cor::Navy:
        break;
    }
    // Navy leaves the switch by `break`, so a value outside the enum also ends in a valid colour.
    return Navy;
}

TFLog_Email::TFLog_Email(const QString& folder, QueueRun::Starter startSender, QWidget* parent)
    : QMainWindow(parent), m_folder(folder) {
    setObjectName(QStringLiteral("FLog_Email"));
    setWindowTitle(QStringLiteral("Log"));
    m_run = new QueueRun(std::move(startSender), this);
    m_run->setTimeoutMs(timeoutFromEnvironment());
    m_run->setPausaMs(pausaFromEnvironment());
    m_run->setAdiamentoMs(adiamentoFromEnvironment());
    m_run->setAliveCheck(&platform::processRunning);

    auto* central = new QWidget(this);
    auto* column = new QVBoxLayout(central);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    // Summary panel.
    Panel1 = new QFrame(central);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setAutoFillBackground(true);
    {
        QPalette p = Panel1->palette();
        p.setColor(QPalette::Window, p.color(QPalette::Base));
        Panel1->setPalette(p);
    }
    // At least its first height; taller when a long status (a server's reply) wraps.
    Panel1->setMinimumHeight(94);
    auto* panel = new QVBoxLayout(Panel1);
    panel->setContentsMargins(8, 6, 8, 2);
    panel->setSpacing(2);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    grid->setVerticalSpacing(1);
    lb1 = label(QStringLiteral("lb1"), QStringLiteral("Número total de e-mails à serem enviados:"), Panel1);
    LbTotal = label(QStringLiteral("LbTotal"), QStringLiteral("0"), Panel1);
    lb3 = label(QStringLiteral("lb3"), QStringLiteral("Enviados corretamente:"), Panel1);
    LbCerto = label(QStringLiteral("LbCerto"), QStringLiteral("0"), Panel1);
    lb4 = label(QStringLiteral("lb4"), QStringLiteral("Erro ao enviar:"), Panel1);
    LbErrado = label(QStringLiteral("LbErrado"), QStringLiteral("0"), Panel1);
    setTextColor(LbTotal, Navy);
    setTextColor(LbCerto, Verde);
    setTextColor(LbErrado, Vermelho);
    grid->addWidget(lb1, 0, 0, Qt::AlignRight);
    grid->addWidget(LbTotal, 0, 1);
    grid->addWidget(lb3, 1, 0, Qt::AlignRight);
    grid->addWidget(LbCerto, 1, 1);
    grid->addWidget(lb4, 2, 0, Qt::AlignRight);
    grid->addWidget(LbErrado, 2, 1);
    // Shown only when a provider's daily limit stopped the run: what is left waits for a resend.
    lb5 = label(QStringLiteral("lb5"), QStringLiteral("Não enviados (limite diário do provedor):"), Panel1);
    LbLimite = label(QStringLiteral("LbLimite"), QStringLiteral("0"), Panel1);
    setTextColor(LbLimite, Vermelho);
    grid->addWidget(lb5, 3, 0, Qt::AlignRight);
    grid->addWidget(LbLimite, 3, 1);
    lb5->setVisible(false);
    LbLimite->setVisible(false);
    grid->setColumnStretch(2, 1);
    BtCancelar = new QPushButton(QStringLiteral("Cancelar Envio"), Panel1);
    BtCancelar->setObjectName(QStringLiteral("BtCancelar"));
    BtCancelar->setEnabled(false);
    grid->addWidget(BtCancelar, 0, 3, 3, 1, Qt::AlignVCenter);
    // Shown once a run is over with failures, where "Cancelar Envio" stood during the run.
    BtReenviar = new QPushButton(QStringLiteral("Reenviar falhas"), Panel1);
    BtReenviar->setObjectName(QStringLiteral("BtReenviar"));
    BtReenviar->setVisible(false);
    BtReenviar->setEnabled(false);
    grid->addWidget(BtReenviar, 0, 3, 3, 1, Qt::AlignVCenter);
    BtEnviar = new QPushButton(QStringLiteral("Enviar e-mail"), Panel1);
    BtEnviar->setObjectName(QStringLiteral("BtEnviar"));
    BtEnviar->setVisible(false);
    // Closes the window once the run is over, as Esc then does; during a run only the window's
    // own close ends it (and the program with it).
    BtFechar = new QPushButton(QStringLiteral("Fechar"), Panel1);
    BtFechar->setObjectName(QStringLiteral("BtFechar"));
    BtFechar->setToolTip(QStringLiteral("Fechar esta janela (Esc), depois do fim do envio"));
    BtFechar->setEnabled(false);
    grid->addWidget(BtFechar, 0, 4, 3, 1, Qt::AlignVCenter);
    // Each count is read with the caption that says what it counts.
    lb1->setBuddy(LbTotal);
    lb3->setBuddy(LbCerto);
    lb4->setBuddy(LbErrado);
    panel->addLayout(grid);
    panel->addStretch(1);
    panel->addWidget(blackLine(Panel1));
    auto* statusRow = new QHBoxLayout;
    lb2 = label(QStringLiteral("lb2"), QStringLiteral("Status:"), Panel1);
    LbParcial = label(QStringLiteral("LbParcial"), m_run->status(), Panel1);
    setTextColor(LbParcial, Navy);
    // A server's reply can be long: it wraps within the window instead of widening it (past the
    // screen, with "Cancelar Envio" beyond its edge).
    LbParcial->setWordWrap(true);
    LbParcial->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    LbParcial->setMinimumWidth(0);
    statusRow->addWidget(lb2);
    statusRow->addWidget(LbParcial, 1);
    LbPermanentes = label(QStringLiteral("LbPermanentes"), QString(), Panel1);
    LbPermanentes->setVisible(false);
    setTextColor(LbPermanentes, Vermelho);
    statusRow->addWidget(LbPermanentes);
    CkPermanentes = new QCheckBox(QStringLiteral("Reenviar também recusas permanentes"), Panel1);
    CkPermanentes->setObjectName(QStringLiteral("CkPermanentes"));
    CkPermanentes->setVisible(false);
    statusRow->addWidget(CkPermanentes);
    panel->addLayout(statusRow);
    panel->addWidget(blackLine(Panel1));
    column->addWidget(Panel1);

    // The two lists, a splitter between them.
    Splitter1 = new QSplitter(Qt::Vertical, central);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    Splitter1->setHandleWidth(4);
    auto* top = new QWidget(Splitter1);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(0, 0, 0, 0);
    topLayout->setSpacing(0);
    topLayout->addWidget(
        label(QStringLiteral("LbSucesso"), QStringLiteral("  E-mails enviados com sucesso:"), top));
    EdSucesso = memo(QStringLiteral("EdSucesso"), top);
    // A run of any length keeps the same memory: the last sent lines (their count is LbCerto).
    EdSucesso->setMaximoLinhas(MaximoSucesso);
    EdSucesso->setAccessibleName(QStringLiteral("E-mails enviados com sucesso"));
    top->findChild<QLabel*>(QStringLiteral("LbSucesso"))->setBuddy(EdSucesso);
    topLayout->addWidget(EdSucesso, 1);
    // The floor at 100 pixels is enforced after a drag, not by the layout.
    top->setMinimumHeight(1);
    EdSucesso->setMinimumHeight(0);
    auto* bottom = new QWidget(Splitter1);
    auto* bottomLayout = new QVBoxLayout(bottom);
    bottomLayout->setContentsMargins(0, 0, 0, 0);
    bottomLayout->setSpacing(0);
    bottomLayout->addWidget(
        label(QStringLiteral("LbErro"), QStringLiteral("  E-mails não enviados:"), bottom));
    EdErro = memo(QStringLiteral("EdErro"), bottom);
    EdErro->setAccessibleName(QStringLiteral("E-mails não enviados"));
    bottom->findChild<QLabel*>(QStringLiteral("LbErro"))->setBuddy(EdErro);
    bottomLayout->addWidget(EdErro, 1);
    Splitter1->addWidget(top);
    Splitter1->addWidget(bottom);
    Splitter1->setStretchFactor(0, 0);
    Splitter1->setStretchFactor(1, 1);
    Splitter1->setSizes({150, 160});
    column->addWidget(Splitter1, 1);
    setCentralWidget(central);

    // Status bar: an empty panel and the version.
    auto* empty = new QLabel(statusBar());
    empty->setObjectName(QStringLiteral("StatusPanel0"));
    empty->setFixedWidth(500);
    auto* version = new QLabel(QStringLiteral("Versão 1.01"), statusBar());
    version->setObjectName(QStringLiteral("StatusPanel1"));
    version->setAlignment(Qt::AlignCenter);
    // 50 pixels at the least, and never less than the whole text.
    version->setMinimumWidth(50);
    statusBar()->addWidget(empty);
    statusBar()->addWidget(version);
    statusBar()->setSizeGripEnabled(false);

    // "Selecionar tudo" (Ctrl+A): a menu item that is never shown but works.
    Selecionartudo1 = new QAction(QStringLiteral("Selecionar tudo"), this);
    Selecionartudo1->setObjectName(QStringLiteral("Selecionartudo1"));
    Selecionartudo1->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_A));
    Selecionartudo1->setShortcutContext(Qt::WindowShortcut);
    addAction(Selecionartudo1);
    AcFechar = new QAction(QStringLiteral("Fechar"), this);
    AcFechar->setObjectName(QStringLiteral("AcFechar"));
    AcFechar->setShortcut(QKeySequence(Qt::Key_Escape));
    AcFechar->setShortcutContext(Qt::WindowShortcut);
    addAction(AcFechar);

    connect(BtEnviar, &QPushButton::clicked, this, &TFLog_Email::BtEnviarClick);
    connect(BtCancelar, &QPushButton::clicked, this, &TFLog_Email::BtCancelarClick);
    connect(BtReenviar, &QPushButton::clicked, this, &TFLog_Email::BtReenviarClick);
    connect(BtFechar, &QPushButton::clicked, this, &QWidget::close);
    connect(AcFechar, &QAction::triggered, this, [this] {
        if (BtFechar->isEnabled()) close();
    });
    connect(CkPermanentes, &QCheckBox::toggled, this, &TFLog_Email::atualizaReenvio);
    connect(m_run, &QueueRun::runFinished, this, &TFLog_Email::runFinished);
    connect(Selecionartudo1, &QAction::triggered, this, &TFLog_Email::Selecionartudo1Click);
    connect(Splitter1, &QSplitter::splitterMoved, this, &TFLog_Email::Splitter1Moved);

    connect(m_run, &QueueRun::lineAdded, this, &TFLog_Email::addLine);
    connect(m_run, &QueueRun::statusChanged, this, &TFLog_Email::showStatus);
    connect(m_run, &QueueRun::countersChanged, this, [this](int certo, int erro) {
        LbCerto->setText(QString::number(certo));
        LbErrado->setText(QString::number(erro));
        // A late report may answer a failure after the run ended.
        atualizaReenvio();
    });
    connect(m_run, &QueueRun::cancelAvailableChanged, this, [this](bool available) {
        BtCancelar->setEnabled(available);
        BtCancelar->setVisible(available);
    });

    resize(603, 411);
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.center() - QPoint(width() / 2, height() / 2));
    }
}

void TFLog_Email::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    // A window restored from minimized gets a show event again, and without this flag that would
    // start sending a second time.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFLog_Email::FormShow() {
    // Without a channel the senders' reports could not reach this window, so nothing is sent and
    // the status says why.
    if (m_semCanal) {
        showStatus(TextoSemCanal, Cor::Vermelho);
        return;
    }
    BtEnviar->click();
}

void TFLog_Email::semCanal() {
    m_semCanal = true;
    BtCancelar->setVisible(false);
    BtFechar->setEnabled(true);
    if (m_shown) showStatus(TextoSemCanal, Cor::Vermelho);
}

void TFLog_Email::carregaRitmo() {
    // The pace lines follow the account's eight lines; a file without them sends without pause.
    m_run->setRitmo(
        ritmoDasLinhas(spool::readLines(QDir(m_folder).filePath(spool::ConfigMail)).value_or(QStringList{})));
}

void TFLog_Email::BtEnviarClick() {
    if (m_semCanal) return;
    const QStringList lines =
        spool::readLines(QDir(m_folder).filePath(m_arquivoLista)).value_or(QStringList{});
    EdSucesso->clear();
    EdErro->clear();
    LbTotal->setText(QString::number(lines.size()));
    carregaRitmo();
    BtReenviar->setVisible(false);
    CkPermanentes->setVisible(false);
    LbPermanentes->setVisible(false);
    preparaNaoEnviados();
    BtFechar->setEnabled(false);
    m_run->start(lines);
    LbTotal->setText(QString::number(m_run->total()));
    BtFechar->setEnabled(m_run->finished());
}

void TFLog_Email::preparaNaoEnviados() {
    // A test send has a list of its own: the real send's left-out lines and refusals stay apart.
    if (m_arquivoLista != spool::ListaDeEnvio) {
        m_run->setNaoEnviados({});
        return;
    }
    // The lines the editor left out (a spool without the file has none). Refusals still in the
    // file are those listavo could not record yet: they stay, with this run's added.
    m_run->setNaoEnviados(
        spool::readLines(QDir(m_folder).filePath(spool::NaoEnviados)).value_or(QStringList{}));
    m_recusas.clear();
    for (const QString& l :
         spool::readLines(QDir(m_folder).filePath(spool::RecusasPermanentes)).value_or(QStringList{}))
        if (!l.isEmpty()) m_recusas.insert(spool::leLinhaMarcada(l).endereco.toLower(), l);
}

void TFLog_Email::gravaRecusas() {
    if (m_arquivoLista != spool::ListaDeEnvio) return;
    // Kept over the resends of this window: listavo offers them once the window is closed.
    for (const QueueRun::RecusaPermanente& r : m_run->recusasComResposta())
        if (recusaDaCaixa(r.resposta)) m_recusas.insert(r.endereco.toLower(), spool::linhaMarcada(r.endereco, r.resposta));
    const QString arquivo = QDir(m_folder).filePath(spool::RecusasPermanentes);
    if (m_recusas.isEmpty()) return;
    QString erro;
    if (!spool::writeLines(arquivo, m_recusas.values(), &erro)) {
        // No offer will come: said where the run's outcome is read.
        const QString texto =
            QStringLiteral("As recusas permanentes não puderam ser gravadas (%1); o Listavo não "
                           "oferecerá incluí-las nos Descadastros.")
                .arg(erro);
        showStatus(texto, Cor::Vermelho);
        LbPermanentes->setToolTip(LbPermanentes->toolTip() + QStringLiteral("\n\n") + texto);
        return;
    }
    LbPermanentes->setToolTip(LbPermanentes->toolTip() +
                              QStringLiteral("\n\nAo fechar esta janela, o Listavo oferecerá incluir "
                                             "estes endereços nos Descadastros."));
}

void TFLog_Email::runFinished() {
    atualizaReenvio();
}

void TFLog_Email::atualizaReenvio() {
    const bool over = m_run->finished() && !m_semCanal;
    BtFechar->setEnabled(m_run->finished() || m_semCanal);
    const bool any = over && !m_run->linhasParaReenviar(true).isEmpty();
    BtReenviar->setVisible(any);
    // Permanent refusals are listed apart, beside the choice to send them again too.
    const int limite = over ? m_run->naoEnviadosPorLimite() : 0;
    LbLimite->setText(QString::number(limite));
    LbLimite->setToolTip(m_run->respostaDoLimite());
    lb5->setVisible(limite > 0);
    LbLimite->setVisible(limite > 0);
    const QStringList permanentes = over ? m_run->recusasPermanentes() : QStringList{};
    LbPermanentes->setText(QStringLiteral("Recusas permanentes: %1").arg(permanentes.size()));
    LbPermanentes->setToolTip(permanentes.join(QLatin1Char('\n')));
    LbPermanentes->setVisible(!permanentes.isEmpty());
    CkPermanentes->setVisible(!permanentes.isEmpty());
    if (over) gravaRecusas();
    BtReenviar->setEnabled(any && !m_run->linhasParaReenviar(CkPermanentes->isChecked()).isEmpty());
}

void TFLog_Email::BtReenviarClick() {
    if (!m_run->finished()) return;
    const QStringList lines = m_run->linhasParaReenviar(CkPermanentes->isChecked());
    if (lines.isEmpty()) return;
    QString erro;
    if (!spool::writeLines(QDir(m_folder).filePath(m_arquivoLista), lines, &erro)) {
        showStatus(erro, Cor::Vermelho);
        return;
    }
    const QString separador =
        QStringLiteral("---------- Nova execução (reenvio de falhas) em %1 ----------")
            .arg(QDateTime::currentDateTime().toString(QStringLiteral("dd/MM/yyyy HH:mm:ss")));
    EdSucesso->acrescenta(separador);
    EdErro->acrescenta(separador);
    LbTotal->setText(QString::number(lines.size()));
    BtReenviar->setVisible(false);
    CkPermanentes->setVisible(false);
    LbPermanentes->setVisible(false);
    lb5->setVisible(false);
    LbLimite->setVisible(false);
    CkPermanentes->setChecked(false);
    carregaRitmo();
    BtFechar->setEnabled(false);
    m_run->start(lines, false);
    BtFechar->setEnabled(m_run->finished());
}

void TFLog_Email::BtCancelarClick() {
    m_run->cancel();
}

void TFLog_Email::WMCopyData(const QString& text) {
    m_run->WMCopyData(text);
}

void TFLog_Email::addLine(Log log, const QString& line) {
    (log == Log::Sucesso ? EdSucesso : EdErro)->acrescenta(line);
}

void TFLog_Email::showStatus(const QString& text, Cor cor) {
    LbParcial->setText(text);
    setTextColor(LbParcial, corDe(cor));
}

void TFLog_Email::Selecionartudo1Click() {
    QWidget* focused = QApplication::focusWidget();
    // Ctrl+A works across the window, but only a list that has the focus is selected.
    if (focused == EdSucesso || focused == EdErro) static_cast<QPlainTextEdit*>(focused)->selectAll();
}

void TFLog_Email::Splitter1Moved() {
    // handle(0) lies before the first pane and is never shown; handle(1) is the one between the
    // two lists.
    QWidget* handle = Splitter1->handle(1);
    const int top = handle->mapTo(centralWidget(), QPoint(0, 0)).y();
    if (top >= SplitterFloor) return;
    QList<int> sizes = Splitter1->sizes();
    const int delta = SplitterFloor - top;
    // What one pane gains the other gives up, so the total stays the same. A handle dragged to 97
    // leaves 3 pixels to the upper pane; 100 - 97 = 3 more give it 6 and put the handle at 100.
    sizes[0] += delta;
    sizes[1] -= delta;
    Splitter1->setSizes(sizes);
}

void TFLog_Email::closeEvent(QCloseEvent* event) {
    QMainWindow::closeEvent(event);
    FormClose();
}

void TFLog_Email::FormClose() {
    // Ends this program at once, even during a run; a sender in progress is left alone.
    if (!m_programFile.isEmpty()) Encerrar_Processo(m_programFile);
}

bool TFLog_Email::Encerrar_Processo(const QString& sFile) {
    return platform::terminateProcesses(sFile);
}

QueueRun::Starter emailStarter(const QString& folder) {
    const QString sender = QDir(folder).filePath(spool::ProgramaEmail);
    // A sender that cannot be started is closed by the time limit, as one that never answers. Its
    // row goes in its own environment, never in this program's: that would keep every row's
    // value for the whole run.
    return [sender](const QStringList& args, int linha) {
        const QByteArray nome(spool::campos::AmbienteLinha);
        // Row 7 goes as the name, "=" and 7; a row of 0 or less sends the bare name.
        return platform::startDetachedProcess(
            sender, args, {linha > 0 ? nome + '=' + QByteArray::number(linha) : nome});
    };
}

void startAhead(QueueRun& run, const QString& folder) {
    struct Adiantado {
        QString programa;
        platform::HeldProcess processo;
        QStringList args;
        int linha = 0;
        QByteArrayList ambiente(int l) const {
            const QByteArray nome(spool::campos::AmbienteLinha);
            return {l > 0 ? nome + '=' + QByteArray::number(l) : nome};
        }
    };
    auto a = std::make_shared<Adiantado>();
    a->programa = QDir(folder).filePath(spool::ProgramaEmail);
    run.setStarter([a](const QStringList& args, int linha) -> qint64 {
        if (a->processo.held() && a->args == args && a->linha == linha) {
            if (const qint64 pid = a->processo.release()) return pid;
        }
        a->processo.drop();
        return platform::startDetachedProcess(a->programa, args, a->ambiente(linha));
    });
    run.setPreparer([a](const QStringList& args, int linha) {
        if (args.isEmpty()) {
            a->processo.drop();
            return;
        }
        a->args = args;
        a->linha = linha;
        // Not loaded ahead: the line simply starts the usual way when its turn comes.
        if (!a->processo.start(a->programa, args, a->ambiente(linha), report::AmbienteVez)) a->args.clear();
    });
}

// Links the endpoint to the window: text that arrives goes to the run, and a request to come
// forward restores, raises and activates the window. With the window as context, the connections
// end when it is destroyed.
void attachEndpoint(platform::WindowEndpoint& endpoint, TFLog_Email& window) {
    QObject::connect(&endpoint, &platform::WindowEndpoint::copyDataReceived, &window,
                     &TFLog_Email::WMCopyData);
    QObject::connect(&endpoint, &platform::WindowEndpoint::bringForwardRequested, &window, [&window] {
        // raise() alone does not restore a minimized window, so showNormal() comes first.
        window.showNormal();
        window.raise();
        window.activateWindow();
    });
}

int runLogProgram(int argc, char** argv) {
    if (argc < 2 || QString::fromLocal8Bit(argv[1]) != QStringLiteral("open")) return 0;
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Log"));
    const QString folder = QCoreApplication::applicationDirPath();

    platform::WindowEndpoint endpoint(QStringLiteral("TFLog_Email"), QStringLiteral("Log"));
    TFLog_Email window(folder, emailStarter(folder));
    startAhead(window.run(), folder);
    window.setOwnProgramFile(platform::ownProgramFile());
    // "open teste": the editor's test send, with its own list and values; the senders are told.
    if (argc > 2 && QString::fromLocal8Bit(argv[2]) == QStringLiteral("teste")) {
        window.setArquivoLista(QString::fromLatin1(spool::campos::ListaTeste));
        qputenv(spool::campos::AmbienteTeste, "1");
    }
    // A logout, `kill` or Ctrl+C closes the window as the user would, so the program ends the
    // way its window's closing ends it.
    QObject::connect(platform::TerminationSignals::instance(), &platform::TerminationSignals::received, &window,
                     [&window](int) { window.close(); });
    attachEndpoint(endpoint, window);
    if (!endpoint.listen()) {
        window.semCanal();
        fprintf(stderr, "%s\n", TextoSemCanal.toLocal8Bit().constData());
    }
    window.show();
    return app.exec();
}

} // namespace runner
