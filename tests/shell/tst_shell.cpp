// The main program's frame inside the test process: configuration rules, messages, the main
// window's pages, keys, geometry, placement and shutdown. Process ending is recorded, not done.
#include "data/cp1252.h"
#include "data/grid/db_grid.h"
#include "platform/platform.h"
#include "shell/accessibility.h"
#include "shell/config_file.h"
#include "shell/hosted_page.h"
#include "shell/messages.h"
#include "shell/placement.h"
#include "shell/principal.h"
#include "shell/shared.h"
#include "shell/sobre.h"
#include "shell/util.h"

#include <QAccessible>
#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>

// A push button of another class must not answer F5.
class OtherButton : public QPushButton {
    Q_OBJECT
public:
    using QPushButton::QPushButton;
};

class TestUtil : public TFUtil {
public:
    bool Encerrar_Processo(const QString& programa) override {
        ended << programa;
        return true;
    }
    QStringList ended;
};

// A contacts-like page with the search and clear buttons and a grid.
class SearchPage : public shell::HostedPage {
public:
    explicit SearchPage(QWidget* parent)
        : HostedPage(QStringLiteral("FrContatos"), QStringLiteral("Contatos"), parent) {
        auto* layout = new QVBoxLayout(this);
        pesquisar = new QPushButton(QStringLiteral("Pesquisar (F5)"), this);
        pesquisar->setObjectName(QStringLiteral("BtPesquisar"));
        limpar = new QPushButton(QStringLiteral("Limpar (F2)"), this);
        limpar->setObjectName(QStringLiteral("BtLimpar"));
        grid = new DbGrid(this);
        grid->setObjectName(QStringLiteral("Grid"));
        grid->setAccessibleName(QStringLiteral("Lista de contatos"));
        DbGridColumn nome;
        nome.field = "NOME";
        nome.title = "Nome";
        grid->setColumns({nome});
        layout->addWidget(pesquisar);
        layout->addWidget(limpar);
        layout->addWidget(grid);
    }
    QPushButton *pesquisar, *limpar;
    DbGrid* grid;
};

class ShellTest : public QObject {
    Q_OBJECT
    TestUtil* util = nullptr;
    QList<shell::ShownMessage> shown;
    bool nextAnswer = false;

    void record() {
        shown.clear();
        shell::testing::setMessageResponder([this](const shell::ShownMessage& m) {
            shown << m;
            return nextAnswer;
        });
    }

    // Answers the next real message box from inside its own loop: "close", "escape" or the object
    // name of one of its buttons. Checks there would only leave the callback with the box still
    // open: a problem is recorded, the box closed, and the test fails after the question returned.
    void answerNextBox(const QString& how, QString& title, QString& buttons, QString& problem) {
        QTimer::singleShot(0, [&title, &buttons, &problem, how] {
            QElapsedTimer waited;
            waited.start();
            while (!QApplication::activeModalWidget() && waited.elapsed() < 20000)
                QTest::qWait(10);
            QWidget* modal = QApplication::activeModalWidget();
            auto* box = qobject_cast<QMessageBox*>(modal);
            if (!box) {
                problem =
                    modal ? QStringLiteral("the modal window is no message box") : QStringLiteral("no box");
                if (modal) modal->close();
                return;
            }
            title = box->windowTitle();
            for (auto* b : box->buttons())
                buttons += b->text() + "|";
            if (how == "close") {
                box->close();
            } else if (how == "escape") {
                QTest::keyClick(box, Qt::Key_Escape);
            } else if (auto* button = box->findChild<QPushButton*>(how)) {
                button->click();
            } else {
                problem = "no button " + how;
                box->close();
            }
        });
    }

public slots:
    void naoAbre(const QUrl&) {}

private slots:
    void initTestCase() {
        util = new TestUtil; // becomes the process's start-up object
        QCOMPARE(FUtil(), util);
        QCoreApplication::setApplicationName(QStringLiteral("Listavo"));
        shell::registerPage(QStringLiteral("FrContatos"),
                            [](QWidget* parent) { return new SearchPage(parent); });
    }
    void init() {
        record();
        util->ended.clear();
    }

    // ---- configuration file and start-up rules ------------------------------------------------

    void splitLines_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("crlf") << "a\r\nb\r\n" << QStringList{"a", "b"};
        QTest::newRow("blanks kept") << " /db/base.fdb \r\n/dados/ \r\n"
                                     << QStringList{" /db/base.fdb ", "/dados/ "};
        QTest::newRow("lf only, no final break") << "a\nb" << QStringList{"a", "b"};
        QTest::newRow("lone cr") << "a\rb\r" << QStringList{"a", "b"};
        QTest::newRow("empty middle line") << "a\r\n\r\nc" << QStringList{"a", "", "c"};
    }
    void splitLines() {
        QFETCH(QString, text);
        QFETCH(QStringList, lines);
        QCOMPARE(shell::splitLines(text), lines);
    }

    // Windows-1252 as always, or UTF-8 (UTF-16) after its byte-order mark for a folder whose name
    // Windows-1252 cannot hold.
    void configIsWindows1252OrMarked_data() {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("folder");
        QTest::newRow("windows-1252")
            << QByteArray("/srv/base.fdb\r\n/srv/Cora\xe7\xe3o/\r\n") << QStringLiteral("/srv/Coração/");
        QTest::newRow("utf-8 with its mark")
            << QByteArray("\xEF\xBB\xBF/srv/base.fdb\r\n/srv/\xC5\x81\xC3\xB3"
                          "d\xC5\xBA/\r\n")
            << QStringLiteral("/srv/Łódź/");
        const QString texto = QStringLiteral("/srv/base.fdb\r\n/srv/Ελλάδα/\r\n");
        QTest::newRow("utf-16 with its mark")
            << QByteArray("\xFF\xFE") +
                   QByteArray(reinterpret_cast<const char*>(texto.utf16()), texto.size() * 2)
            << QStringLiteral("/srv/Ελλάδα/");
    }
    void configIsWindows1252OrMarked() {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, folder);
        QTemporaryDir dir;
        const QString file = dir.filePath("config.ini");
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QStringList lines;
        QVERIFY(util->Carrega_Arquivo_Config(lines, file, true));
        QCOMPARE(lines.size(), 2);
        QCOMPARE(lines[1], folder);
        QVERIFY(shown.isEmpty());
        QVERIFY(util->ended.isEmpty());
    }

    void configMissingOrShort_data() {
        QTest::addColumn<QByteArray>("content"); // empty: no file at all
        QTest::addColumn<QString>("message");
        QTest::newRow("missing") << QByteArray() << shell::msgConfigMissing();
        QTest::newRow("one line") << QByteArray("/srv/base.fdb\r\n") << shell::msgConfigTooShort();
        QTest::newRow("empty file") << QByteArray("\r\n") << shell::msgConfigTooShort();
    }
    void configMissingOrShort() {
        QFETCH(QByteArray, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        const QString file = dir.filePath("config.ini");
        if (!content.isEmpty()) {
            QFile f(file);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        QStringList lines;
        QVERIFY(!util->Carrega_Arquivo_Config(lines, file, true));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, shell::MessageKind::Erro);
        QCOMPARE(shown[0].title, QStringLiteral("Erro"));
        QCOMPARE(shown[0].text, message);
        QCOMPARE(util->ended, QStringList{platform::ownProgramFile()});
    }

    void verificaConfig_data() {
        QTest::addColumn<QString>("setup");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("reason");
        QTest::newRow("base.gdb") << "gdb" << true << "";
        QTest::newRow("base.fdb") << "fdb" << true << "";
        QTest::newRow("folder without the database") << "empty" << false << "";
        QTest::newRow("no trailing separator") << "noslash" << false << "";
        QTest::newRow("missing folder") << "missing" << false << "\r(Pasta não encontrada)";
        QTest::newRow("a file, not a folder") << "file" << false << "\r(Arquivo não encontrado)";
        QTest::newRow("no permission") << "denied" << false << "\r(Acesso negado)";
    }
    void verificaConfig() {
        QFETCH(QString, setup);
        QFETCH(bool, found);
        QFETCH(QString, reason);
        QTemporaryDir dir;
        const QString data = dir.filePath("dados");
        QVERIFY(QDir().mkpath(data));
        QString line = data + "/";
        auto touch = [](const QString& path) {
            QFile f(path);
            return f.open(QIODevice::WriteOnly);
        };
        if (setup == "gdb") QVERIFY(touch(data + "/base.gdb"));
        if (setup == "fdb") QVERIFY(touch(data + "/base.fdb"));
        if (setup == "noslash") {
            QVERIFY(touch(data + "/base.fdb"));
            line = data;
        }
        if (setup == "missing") line = dir.filePath("nao_existe") + "/";
        if (setup == "file") {
            QVERIFY(touch(dir.filePath("arquivo")));
            line = dir.filePath("arquivo");
        }
        if (setup == "denied") {
            QVERIFY(QFile::setPermissions(data, QFileDevice::Permissions()));
            if (QDir(data).isReadable()) {
                // Root enters every folder, so the folder check cannot be refused here. The
                // platform test shows probeFolder() giving "no permission" (5) to an unprivileged
                // user; what remains is that 5 becomes this reason in the message.
                QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                QFileDevice::ExeOwner);
                QCOMPARE(shell::folderReason(platform::ShellAccessDenied), reason);
                return;
            }
        }
        const bool ok = util->Verifica_Config(QStringList{"/srv/base.fdb", line}, 1, true);
        QFile::setPermissions(data, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QCOMPARE(ok, found);
        if (found) {
            QVERIFY(shown.isEmpty());
            QVERIFY(util->ended.isEmpty());
            return;
        }
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, shell::MessageKind::Erro);
        // The Part's message, then the two files looked for as the line names them.
        QCOMPARE(shown[0].text, shell::msgDatabaseNotFound(line, 1, reason) + "\r\rMotivo: não existe \"" +
                                    line + "base.gdb\" nem \"" + line + "base.fdb\".");
        QCOMPARE(util->ended.size(), 1);
        // Without the message flag nothing is shown and nothing ends.
        init();
        QVERIFY(!util->Verifica_Config(QStringList{"/srv/base.fdb", line}, 1, false));
        QVERIFY(shown.isEmpty());
        QVERIFY(util->ended.isEmpty());
    }

    void databaseNotFoundMessage() {
        const QString expected = QStringLiteral(
            "Erro ao estabelecer a conexão com o servidor de arquivos.\r(Pasta não encontrada)\r\r"
            "Não foi encontrado a base de dados no caminho indicado pela 2ª linha do arquivo de "
            "configuração.\r"
            "(\"/srv/dados/base.gdb\")\r\rPossíveis causas:\r"
            "                  1- O servidor de arquivos do sistema não está acessível.\r"
            "                  2- O usuário não tem permissão de acesso ao servidor.\r"
            "                  3- A pasta de armazenamento não está compartilhada.\r"
            "                  4- 2ª linha do arquivo de configuração do sistema é inválida.");
        QCOMPARE(shell::msgDatabaseNotFound("/srv/dados/", 1, shell::folderReason(3)), expected);
        QCOMPARE(shell::folderReason(1156), QStringLiteral("\r(Falha ao estabelecer conexão)"));
        QCOMPARE(shell::folderReason(33), QString());
    }

    void logFileIsReplacedAsWindows1252OrMarkedLines() {
        QTemporaryDir dir;
        const QString file = dir.filePath("logDB.ini");
        QVERIFY(shell::writeLines(file, QStringLiteral("linha antiga\nmais uma\nterceira")));
        QVERIFY(shell::writeLines(file, QStringLiteral("Não há conexão\nsegunda")));
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), QByteArray("N\xe3o h\xe1 conex\xe3o\r\nsegunda\r\n"));
        f.close();
        // A text Windows-1252 cannot hold is kept whole, as UTF-8 after its mark.
        QVERIFY(shell::writeLines(file, QStringLiteral("Base \"Łódź 🌸\" não encontrada")));
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(),
                 QByteArray("\xEF\xBB\xBF") + QStringLiteral("Base \"Łódź 🌸\" não encontrada\r\n").toUtf8());
        QStringList lidas;
        QVERIFY(shell::readLines(file, lidas));
        QCOMPARE(lidas, QStringList{QStringLiteral("Base \"Łódź 🌸\" não encontrada")});
    }

    void savePath_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("computer");
        QTest::addColumn<QString>("expected");
        QTest::newRow("unc-like") << "//server/dados/"
                                  << "Listavo"
                                  << "PC01"
                                  << "//server/dados//Listavo_pc01_";
        QTest::newRow("local") << "/home/ana/dados/"
                               << "Listavo"
                               << "Estacao-2"
                               << "/home/ana/dados//Listavo_estacao-2_";
        QTest::newRow("title with blanks") << "/d/"
                                           << "Meu Listavo 2"
                                           << "pc"
                                           << "/d//Meu_Listavo_2_pc_";
    }
    void savePath() {
        QFETCH(QString, folder);
        QFETCH(QString, title);
        QFETCH(QString, computer);
        QFETCH(QString, expected);
        QCOMPARE(shell::composeSavePath(folder, title, computer), expected);
    }

    void savePathFromConfigLines() {
        const QStringList config{"/srv/base.fdb", "/srv/dados/"};
        QCOMPARE(shell::Get_Save_Path(config, 1),
                 "/srv/dados//Listavo_" + platform::computerName().toLower() + "_");
        QCOMPARE(shell::Get_Nome_Computador(), platform::computerName().toLower());
    }

    void defaultTitle() {
        QCOMPARE(shell::defaultTitle("/opt/LISTAVO.EXE"), QStringLiteral("Listavo"));
        QCOMPARE(shell::defaultTitle("/opt/listavo"), QStringLiteral("listavo"));
        QCOMPARE(shell::defaultTitle("/opt/ListaVO.bin.old"), QStringLiteral("Listavo"));
        QCOMPARE(shell::instanceLockName(shell::defaultTitle("C:/x/LISTAVO.EXE")),
                 QStringLiteral("InstanciaIniciadaListavo"));
    }

    void statisticsDays() {
        QList<int> yes;
        for (int d = 1; d <= 31; ++d)
            if (shell::isStatisticsDay(QDate(2011, 3, d))) yes << d;
        QCOMPARE(yes, (QList<int>{1, 10, 20, 30}));
    }

    void keepOnScreen_data() {
        QTest::addColumn<QPoint>("pos");
        QTest::addColumn<QPoint>("expected");
        // A 400 x 300 window on a 1024 x 768 screen.
        QTest::newRow("inside") << QPoint(100, 100) << QPoint(100, 100);
        QTest::newRow("too far right") << QPoint(900, 100) << QPoint(874, 100);
        QTest::newRow("too far down") << QPoint(100, 700) << QPoint(100, 618);
        QTest::newRow("too far left") << QPoint(-300, 100) << QPoint(-250, 100);
        QTest::newRow("above the top") << QPoint(100, -40) << QPoint(100, 0);
        QTest::newRow("exactly 150 left") << QPoint(-250, 618) << QPoint(-250, 618);
    }
    void keepOnScreen() {
        QFETCH(QPoint, pos);
        QFETCH(QPoint, expected);
        QCOMPARE(shell::keepOnScreen(pos, QSize(400, 300), QSize(1024, 768)), expected);
    }

    // ---- messages ---------------------------------------------------------------------------------

    void avisaSe() {
        QTabWidget tabs;
        auto* first = new QLineEdit;
        auto* second = new QLineEdit;
        tabs.addTab(first, "Um");
        tabs.addTab(second, "Dois");
        tabs.show();
        QVERIFY(QTest::qWaitForWindowActive(&tabs));
        first->setFocus();
        QTRY_VERIFY(first->hasFocus());

        // A false condition shows nothing and leaves the focus alone.
        QVERIFY(
            !shell::Avisa_Se(false, "Você deve informar o nome.", second, shell::MessageKind::Informacao));
        QVERIFY(shown.isEmpty());
        QVERIFY(first->hasFocus());

        // A blank text shows nothing but still focuses, bringing the tab forward.
        QVERIFY(shell::Avisa_Se(true, "   ", second, shell::MessageKind::Informacao));
        QVERIFY(shown.isEmpty());
        QCOMPARE(tabs.currentWidget(), second);
        QTRY_VERIFY(second->hasFocus());

        QVERIFY(shell::Avisa_Se(true, " Você deve informar o nome. ", first, shell::MessageKind::Aviso));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].title, QStringLiteral("Atenção"));
        QCOMPARE(shown[0].text, QStringLiteral(" Você deve informar o nome. "));
        QCOMPARE(shown[0].buttons, QStringList{"OK"});
        QTRY_VERIFY(first->hasFocus());
    }

    void confirmar() {
        QLineEdit edit;
        QLineEdit other;
        edit.show();
        nextAnswer = true;
        QVERIFY(shell::Confirmar("Deseja excluir?", &edit));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, shell::MessageKind::Confirmacao);
        QCOMPARE(shown[0].title, QStringLiteral("Confirme"));
        QCOMPARE(shown[0].buttons, (QStringList{"&Sim", "&Não"}));
        nextAnswer = false;
        QVERIFY(!shell::Confirmar("Deseja excluir?", &edit));
        nextAnswer = false;
    }

    void sqlNoticesAreInformation() {
        shell::Sql()->SQL_Mensagem("Registro excluído.");
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].kind, shell::MessageKind::Informacao);
        QCOMPARE(shown[0].title, QStringLiteral("Informação"));
    }

    void realBoxes() {
        std::unique_ptr<QMessageBox> box(
            shell::buildMessageBox(shell::MessageKind::Erro, shell::msgVersion(), false));
        QCOMPARE(box->windowTitle(), QStringLiteral("Erro"));
        QCOMPARE(box->icon(), QMessageBox::Critical);
        QCOMPARE(box->text().split('\n'),
                 (QStringList{"A versão do sistema não é igual a versão da base de dados.", "",
                              "*Entre em contato com o suporte do sistema."}));
        QCOMPARE(box->buttons().size(), 1);
        QCOMPARE(box->buttons()[0]->text(), QStringLiteral("OK"));
        QCOMPARE(box->accessibleName(), QStringLiteral("Erro"));
    }

    void realQuestionClosedCountsAsNao_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("answer");
        QTest::newRow("close button") << "close" << false;
        QTest::newRow("escape") << "escape" << false;
        QTest::newRow("Não") << "BtNao" << false;
        QTest::newRow("Sim") << "BtSim" << true;
    }
    void realQuestionClosedCountsAsNao() {
        QFETCH(QString, how);
        QFETCH(bool, answer);
        shell::testing::setMessageResponder({});
        QTabWidget tabs;
        auto* first = new QLineEdit;
        auto* edit = new QLineEdit;
        tabs.addTab(first, "Um");
        tabs.addTab(edit, "Dois");
        tabs.show();
        QVERIFY(QTest::qWaitForWindowActive(&tabs));
        QString title, buttons, problem;
        answerNextBox(how, title, buttons, problem);
        const bool got = shell::Confirmar("Você realmente deseja sair do sistema?", edit);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(got, answer);
        QCOMPARE(title, QStringLiteral("Confirme"));
        QCOMPARE(buttons, QStringLiteral("&Sim|&Não|"));
        // "Não" and closing put the focus on the field, bringing its tab forward; "Sim" does not.
        QCOMPARE(tabs.currentWidget() == edit, !answer);
    }

    // A question that may be called off: closing it, Escape and "Cancelar" leave everything as it
    // was; a test's responders answer it too.
    void questionWithCancel_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<int>("answer");
        QTest::newRow("close button") << "close" << int(shell::Answer::Cancelar);
        QTest::newRow("escape") << "escape" << int(shell::Answer::Cancelar);
        QTest::newRow("Cancelar") << "BtCancelar" << int(shell::Answer::Cancelar);
        QTest::newRow("Não") << "BtNao" << int(shell::Answer::Nao);
        QTest::newRow("Sim") << "BtSim" << int(shell::Answer::Sim);
    }
    void questionWithCancel() {
        QFETCH(QString, how);
        QFETCH(int, answer);
        shell::testing::setMessageResponder({});
        QLineEdit edit;
        edit.show();
        QVERIFY(QTest::qWaitForWindowActive(&edit));
        QString title, buttons, problem;
        answerNextBox(how, title, buttons, problem);
        const shell::Answer got = shell::Confirmar_Ou_Cancelar("Deseja salvar as alterações?", &edit);
        QVERIFY2(problem.isEmpty(), qPrintable(problem));
        QCOMPARE(int(got), answer);
        QCOMPARE(title, QStringLiteral("Confirme"));
        QCOMPARE(buttons, QStringLiteral("&Sim|&Não|&Cancelar|"));
        // Through the responders: the choice responder's index, else the message responder's yes/no.
        record();
        nextAnswer = false;
        QCOMPARE(shell::Confirmar_Ou_Cancelar("Deseja salvar as alterações?", nullptr), shell::Answer::Nao);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].buttons, (QStringList{"&Sim", "&Não", "&Cancelar"}));
        shell::testing::setChoiceResponder([&](const shell::ShownMessage& m) {
            shown << m;
            return answer;
        });
        QCOMPARE(int(shell::Confirmar_Ou_Cancelar("Deseja salvar as alterações?", nullptr)), answer);
        QCOMPARE(shown.size(), 2);
        shell::testing::setChoiceResponder({});
    }

    // ---- the main window ------------------------------------------------------------------------

    // Every way of pressing a page button shows its page, once: a click, and the "toggle" a
    // screen reader uses (it checks the button without clicking).
    void toolbarPageButtonsSwitchOnToggle_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("click") << "click";
        QTest::newRow("toggle") << "toggle";
        QTest::newRow("accessible-toggle") << "accessible";
    }
    void toolbarPageButtonsSwitchOnToggle() {
        QFETCH(QString, how);
        QTemporaryDir dir;
        TFPrincipal w;
        w.LsConfig = QStringList{"/srv/base.fdb", dir.path() + "/"};
        auto* contatos = static_cast<SearchPage*>(w.FrContatos);
        auto press = [&](QToolButton* b) {
            if (how == "click") {
                b->click();
            } else if (how == "toggle") {
                b->toggle();
            } else {
                QAccessibleInterface* a = QAccessible::queryAccessibleInterface(b);
                QVERIFY(a && a->actionInterface());
                QVERIFY(a->actionInterface()->actionNames().contains(QAccessibleActionInterface::toggleAction()));
                a->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            }
        };
        w.BtCategorias->click();
        QVERIFY(!w.FrCategorias->isHidden());
        const int antes = contatos->timesInitialized();
        press(w.BtContatos);
        QVERIFY(!contatos->isHidden());
        QVERIFY(w.FrCategorias->isHidden());
        QCOMPARE(w.LbTitulo->text(), QStringLiteral("Contatos"));
        QVERIFY(w.BtContatos->isChecked() && !w.BtCategorias->isChecked());
        QCOMPARE(contatos->timesInitialized(), antes + 1);
        // And back, through the other button.
        press(w.BtCategorias);
        QVERIFY(contatos->isHidden());
        QVERIFY(!w.FrCategorias->isHidden());
        QCOMPARE(w.LbTitulo->text(), QStringLiteral("Categorias"));
        QCoreApplication::processEvents();
        // A later click on the page shown still runs its steps again.
        w.BtContatos->click();
        w.BtContatos->click();
        QCOMPARE(contatos->timesInitialized(), antes + 3);
    }

    void mainWindowPages() {
        QTemporaryDir dir;
        TFPrincipal w;
        w.LsConfig = QStringList{"/srv/base.fdb", dir.path() + "/"};
        const QString save = w.savePath();
        const QString layout = save + "FrContatos_Grid.ini";
        auto* contatos = static_cast<SearchPage*>(w.FrContatos);
        auto fields = [&] {
            QStringList f;
            for (const DbGridColumn& c : contatos->grid->columns())
                f << c.field + "/" + c.title;
            return f;
        };
        QCOMPARE(w.windowTitle(), QStringLiteral("Listavo 2011"));
        QCOMPARE(w.LbTitulo->text(), QStringLiteral("Listavo"));
        for (auto* p : {w.FrContatos, w.FrCategorias, w.FrImportar}) {
            QCOMPARE(p->property("Tag").toInt(), 1);
            QVERIFY(p->isHidden());
        }
        QCOMPARE(w.FrImportar->property("Hint").toString(), QStringLiteral("Importar Contatos"));
        QCOMPARE(w.FrImportar->toolTip(), QString()); // no hint over the page's background

        w.BtContatos->click();
        QVERIFY(!contatos->isHidden());
        QCOMPARE(w.LbTitulo->text(), QStringLiteral("Contatos"));
        QVERIFY(w.BtContatos->isChecked());
        QCOMPARE(contatos->timesInitialized(), 1);
        QVERIFY(!QFileInfo::exists(layout));

        // Hiding a page saves its grids' layouts under the save path.
        w.MiCategorias->trigger();
        QVERIFY(contatos->isHidden());
        QVERIFY(!w.FrCategorias->isHidden());
        QCOMPARE(w.LbTitulo->text(), QStringLiteral("Categorias"));
        QVERIFY(w.BtCategorias->isChecked() && !w.BtContatos->isChecked());
        QVERIFY(QFileInfo::exists(layout));

        // Showing it loads them back.
        DbGridColumn other;
        other.field = "EMAIL";
        other.title = "E-mail";
        contatos->grid->setColumns({other});
        w.BtContatos->click();
        QCOMPARE(fields(), QStringList{"NOME/Nome"});

        // The page already shown runs every step again.
        w.BtContatos->click();
        QCOMPARE(contatos->timesInitialized(), 3);

        // Without a save path the grids are left alone.
        contatos->grid->setColumns({other});
        shell::Carrega_Layout_Grids(true, contatos, "   ");
        QCOMPARE(fields(), QStringList{"EMAIL/E-mail"});
    }

    void f5AndF2() {
        TFPrincipal w;
        w.LsConfig = QStringList{"/srv/base.fdb", QDir::tempPath() + "/"};
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        auto* contatos = static_cast<SearchPage*>(w.FrContatos);
        auto* decoy = new OtherButton("decoy", contatos);
        decoy->setObjectName("btpesquisar");
        int searched = 0, cleared = 0, decoyed = 0;
        connect(contatos->pesquisar, &QPushButton::clicked, [&] { ++searched; });
        connect(contatos->limpar, &QPushButton::clicked, [&] { ++cleared; });
        connect(decoy, &QPushButton::clicked, [&] { ++decoyed; });

        w.BtContatos->click();
        QTest::keyClick(&w, Qt::Key_F5);
        QTest::keyClick(&w, Qt::Key_F2);
        QCOMPARE(searched, 1);
        QCOMPARE(cleared, 1);
        contatos->pesquisar->setEnabled(false);
        w.Atualizar_Listas->trigger();
        QCOMPARE(searched, 1);
        contatos->pesquisar->setEnabled(true);

        // The import page has no such buttons: the keys do nothing.
        w.BtImportar->click();
        QTest::keyClick(&w, Qt::Key_F5);
        QTest::keyClick(&w, Qt::Key_F2);
        QCOMPARE(searched, 1);
        QCOMPARE(cleared, 1);
        QCOMPARE(decoyed, 0);
    }

    void wholeOnScreenWithoutPlacementFile() {
        QTemporaryDir dir;
        TFPrincipal w;
        w.usePlacementFile(dir.filePath("form_principal.ini"));
        QVERIFY(w.placementFlag());
        w.Mostra();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // In the middle of the screen as far as it fits, its top never above it.
        const QRect tela = w.screen()->availableGeometry();
        QTRY_VERIFY(w.frameGeometry().top() >= tela.top());
        QVERIFY(w.frameGeometry().left() >= tela.left());
        if (w.frameGeometry().width() <= tela.width())
            QVERIFY(qAbs(w.frameGeometry().center().x() - tela.center().x()) <= 1);
        // Moved and resized, it stays where it was put.
        w.move(tela.left() + 20, tela.top() + 10);
        w.resize(900, 620);
        QTRY_COMPARE(w.size(), QSize(900, 620));
        QCOMPARE(w.pos(), QPoint(tela.left() + 20, tela.top() + 10));
        // Never smaller than 808 x 560.
        w.resize(500, 300);
        QTRY_COMPARE(w.size(), QSize(808, 560));
    }

    void placementFileKeysAndRestore() {
        QTemporaryDir dir;
        const QString file = dir.filePath("form_principal.ini");
        QRect saved;
        {
            TFPrincipal w;
            w.usePlacementFile(file);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            w.resize(850, 600);
            QTRY_COMPARE(w.size(), QSize(850, 600));
            saved = w.geometry();
            QVERIFY(w.placement().save(&w));
        }
        QSettings ini(file, QSettings::IniFormat);
        QCOMPARE(ini.childGroups(), QStringList{"TFPrincipal"});
        ini.beginGroup("TFPrincipal");
        QCOMPARE(ini.childKeys(),
                 (QStringList{"Flags", "FormVersion", "MinMaxPos", "NormPos", "PixelsPerInch", "ShowCmd"}));
        QCOMPARE(ini.value("ShowCmd").toInt(), 1);
        QCOMPARE(ini.value("MinMaxPos").toString(), QStringLiteral("-1,-1,-1,-1"));
        QCOMPARE(ini.value("NormPos").toString(), QStringLiteral("%1,%2,%3,%4")
                                                      .arg(saved.left())
                                                      .arg(saved.top())
                                                      .arg(saved.left() + 850)
                                                      .arg(saved.top() + 600));
        ini.setValue("NormPos", "40,30,940,680");
        ini.sync();

        // With the file present the window comes back where it was.
        TFPrincipal w;
        w.usePlacementFile(file);
        QVERIFY(!w.placementFlag());
        w.Mostra();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_COMPARE(w.geometry(), QRect(40, 30, 900, 650));
        w.resize(880, 640);
        QTRY_COMPARE(w.geometry().topLeft(), QPoint(40, 30));
    }

    void onMoveKeepsWindowReachable() {
        TFPrincipal w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QSize screen = QGuiApplication::primaryScreen()->size();
        w.move(-5000, -40);
        QTRY_COMPARE(w.pos(), QPoint(150 - w.frameGeometry().width(), 0));
        w.move(screen.width() + 10, screen.height() + 10);
        QTRY_COMPARE(w.pos(), QPoint(screen.width() - 150, screen.height() - 150));
    }

    void shutdownSavesAndEndsOwnProgram() {
        QTemporaryDir dir;
        TFPrincipal w;
        w.LsConfig = QStringList{"/srv/base.fdb", dir.path() + "/"};
        w.usePlacementFile(w.savePath() + "form_principal.ini");
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Showing the window showed the contacts page.
        auto* contatos = static_cast<SearchPage*>(w.FrContatos);
        QTRY_VERIFY(!contatos->isHidden());
        QVERIFY(!QFileInfo::exists(w.savePath() + "FrContatos_Grid.ini"));
        w.BtSair->click();
        QVERIFY(QFileInfo::exists(w.savePath() + "FrContatos_Grid.ini"));
        QVERIFY(QFileInfo::exists(w.savePath() + "form_principal.ini"));
        QCOMPARE(util->ended, QStringList{platform::ownProgramFile()});
    }

    void menusAndToolbar() {
        TFPrincipal w;
        QCOMPARE(w.BtContatos->text(), QStringLiteral("Contatos"));
        QCOMPARE(w.BtImportar->minimumWidth(), 91);
        QCOMPARE(w.BtSair->minimumWidth(), 65);
        // A caption wider than the given width in this system's font is not cut.
        QVERIFY(w.BtImportar->sizeHint().width() >=
                w.BtImportar->fontMetrics().horizontalAdvance(w.BtImportar->text()));
        QCOMPARE(w.MiCriar_Alterar_Senha->text(), QStringLiteral("Criar\\Alterar Senha de Acessos"));
        QCOMPARE(w.Atualizar_Listas->shortcut(), QKeySequence(Qt::Key_F5));
        QCOMPARE(w.MiLimpar_Pesquisas->shortcut(), QKeySequence(Qt::Key_F2));
        QCOMPARE(w.StatusVersao->text(), QStringLiteral("Versão 2.00.00"));
        QCOMPARE(w.EdVersao_BD->text(), QStringLiteral("2.00"));
        QVERIFY(w.EdVersao_BD->isHidden());
    }

    // The audit catches each fault a screen-reader or keyboard user meets, in a shown window, and
    // says nothing once it is mended.
    void accessibilityRules_data() {
        QTest::addColumn<int>("caso");
        QTest::addColumn<QString>("problema");
        QTest::newRow("symbol button") << 0 << "o nome \"N\" não diz o comando";
        QTest::newRow("combo box without a label") << 1 << "QComboBox CbTamanho: sem nome acessível";
        QTest::newRow("table keeps Tab") << 2 << "QTableWidget Grade: Tab anda pelas células em vez de sair";
        QTest::newRow("count alone") << 3 << "QLabel LbTotal: contagem sem o rótulo do que ela conta";
        QTest::newRow("button out of the Tab order") << 4 << "QPushButton BtNova: botão fora do Tab";
        QTest::newRow("access key twice")
            << 5 << "menu \"Fonte\": a tecla \"f\" serve a \"Fontes\" e a \"Cor de fundo\"";
        QTest::newRow("cut caption") << 6 << "QLabel LbAviso: texto cortado";
        QTest::newRow("text area keeps Tab") << 7 << "QTextEdit EdTexto: Tab não sai dele";
        QTest::newRow("focusable label")
            << 8 << "QLabel LbLink: rótulo que recebe o foco não é anunciado como link";
    }
    void accessibilityRules() {
        QFETCH(int, caso);
        QFETCH(QString, problema);
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        auto* nome = new QLineEdit(&form);
        nome->setAccessibleName("Nome");
        layout->addWidget(nome);
        // The fault, and how it is mended.
        std::function<void()> conserta;
        switch (caso) {
        case 0: {
            auto* b = new QPushButton("N", &form);
            layout->addWidget(b);
            conserta = [b] { b->setAccessibleName("Negrito"); };
            break;
        }
        case 1: {
            auto* c = new QComboBox(&form);
            c->setObjectName("CbTamanho");
            c->addItem("10");
            c->setAccessibleName("Tamanho"); // read as its value all the same
            layout->addWidget(c);
            conserta = [c, layout, &form] {
                auto* l = new QLabel("Tamanho:", &form);
                l->setBuddy(c);
                layout->addWidget(l);
            };
            break;
        }
        case 2: {
            auto* t = new QTableWidget(2, 2, &form);
            t->setObjectName("Grade");
            t->setAccessibleName("Valores");
            layout->addWidget(t);
            conserta = [t] { t->setTabKeyNavigation(false); };
            break;
        }
        case 3: {
            auto* l = new QLabel("Total:", &form);
            auto* n = new QLabel("12", &form);
            n->setObjectName("LbTotal");
            layout->addWidget(l);
            layout->addWidget(n);
            conserta = [l, n] { l->setBuddy(n); };
            break;
        }
        case 4: {
            auto* b = new QPushButton("Nova categoria", &form);
            b->setObjectName("BtNova");
            b->setFocusPolicy(Qt::NoFocus);
            layout->addWidget(b);
            conserta = [b] { b->setFocusPolicy(Qt::StrongFocus); };
            break;
        }
        case 5: {
            auto* barra = new QMenuBar(&form);
            layout->setMenuBar(barra);
            QMenu* m = barra->addMenu("&Fonte");
            m->addAction("&Fontes");
            QAction* cor = m->addAction("Cor de &fundo");
            conserta = [cor] { cor->setText("Cor de fu&ndo"); };
            break;
        }
        case 6: {
            auto* l = new QLabel("<Deixe em branco para entrar no sistema sem senha>", &form);
            l->setObjectName("LbAviso");
            l->setFixedWidth(120);
            layout->addWidget(l);
            conserta = [l] {
                l->setWordWrap(true);
                l->setFixedHeight(l->heightForWidth(120));
            };
            break;
        }
        case 7: {
            auto* t = new QTextEdit(&form);
            t->setObjectName("EdTexto");
            t->setAccessibleName("Texto");
            layout->addWidget(t);
            conserta = [t] { t->setTabChangesFocus(true); };
            break;
        }
        case 8: {
            auto* l = new QLabel("suporte@listavo.com.br", &form);
            l->setObjectName("LbLink");
            l->setFocusPolicy(Qt::StrongFocus);
            layout->addWidget(l);
            conserta = [l] { l->setFocusPolicy(Qt::NoFocus); };
            break;
        }
        }
        layout->addWidget(new QPushButton("Confirmar", &form));
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        nome->setFocus();
        const QStringList antes = shell::accessibilityProblems(&form);
        QVERIFY2(antes.contains(problema) ||
                     std::any_of(antes.begin(), antes.end(),
                                 [&](const QString& p) { return p.endsWith(problema); }),
                 qPrintable(antes.join(" | ")));
        conserta();
        QTest::qWait(10);
        QCOMPARE(shell::accessibilityProblems(&form).join(" | "), QString());
        // The walk gave the focus back.
        QVERIFY(nome->hasFocus() || !form.isActiveWindow());
    }

    // Tab goes round the controls in order; a text area that keeps Tab is left with Ctrl+Tab.
    void tabOrderWalksAsTheUserDoes() {
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        auto* a = new QLineEdit(&form);
        auto* t = new QTextEdit(&form);
        auto* b = new QPushButton("OK", &form);
        for (QWidget* w : {static_cast<QWidget*>(a), static_cast<QWidget*>(t), static_cast<QWidget*>(b)})
            layout->addWidget(w);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        a->setFocus();
        QVERIFY(shell::keepsTab(t));
        // A stock text area keeps Ctrl+Tab too: the walk stops there.
        QCOMPARE(shell::tabOrder(&form), (QList<QWidget*>{a, t}));
        t->setTabChangesFocus(true);
        QCOMPARE(shell::tabOrder(&form), (QList<QWidget*>{a, t, b}));
    }

    void aboutBox() {
        TFSobre* sobre = TFSobre::instance();
        QCOMPARE(TFSobre::instance(), sobre);
        QCOMPARE(sobre->windowTitle(), QStringLiteral("Sobre o Listavo"));
        QVERIFY(sobre->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(sobre->LbPagina->target().startsWith("http://"));
        QVERIFY(sobre->LbEmail->target().startsWith("mailto:"));
        QCOMPARE(sobre->LbPagina->focusPolicy(), Qt::StrongFocus);
        // A screen reader meets both as links, and its press opens them.
        for (shell::LinkLabel* link : {sobre->LbPagina, sobre->LbEmail}) {
            QAccessibleInterface* i = QAccessible::queryAccessibleInterface(link);
            QCOMPARE(i->role(), QAccessible::Link);
            QCOMPARE(i->text(QAccessible::Name), link->text());
            QCOMPARE(i->text(QAccessible::Value), link->target());
            QVERIFY(i->state().focusable);
        }
        QSignalSpy aberto(sobre->LbEmail, &shell::LinkLabel::activated);
        QDesktopServices::setUrlHandler(QStringLiteral("mailto"), this, "naoAbre");
        QAccessible::queryAccessibleInterface(sobre->LbEmail)
            ->actionInterface()
            ->doAction(QAccessibleActionInterface::pressAction());
        QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
        QCOMPARE(aberto.size(), 1);
        QCOMPARE(aberto[0][0].toString(), sobre->LbEmail->target());
    }

    void accessibility() {
        TFPrincipal w;
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QCOMPARE(shell::accessibilityProblems(&w).join("; "), QString());
        QCOMPARE(shell::accessibilityProblems(TFSobre::instance()), QStringList());

        // The audit itself: a field without a label is caught, a label buddy names it.
        QWidget form;
        auto* layout = new QVBoxLayout(&form);
        auto* edit = new QLineEdit(&form);
        edit->setObjectName("EdNome");
        layout->addWidget(edit);
        auto* button = new QPushButton(&form);
        layout->addWidget(button);
        QCOMPARE(shell::accessibilityProblems(&form).size(), 2);
        auto* label = new QLabel("Nome:", &form);
        label->setBuddy(edit);
        button->setText("&Confirmar");
        QCOMPARE(shell::accessibilityProblems(&form), QStringList());
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(edit);
        QCOMPARE(iface->text(QAccessible::Name), QStringLiteral("Nome:"));
    }
};

QTEST_MAIN(ShellTest)
#include "tst_shell.moc"
