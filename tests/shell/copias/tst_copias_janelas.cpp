// "Cópia de Segurança" and "Restaurar Cópia" through the real windows and the main window's menu,
// on a real database: a copy made from the menu while the window keeps working, verified and
// shown in the status bar; a copy restored beside the database, shown and, once confirmed, left
// for the next start to put in place; refused while another station is connected, naming it; the
// automatic copy and the warning at start as the settings ask.
#include "data/copias/copias.h"
#include "shell/accessibility.h"
#include "shell/copias/copias.h"
#include "shell/copias/estacao.h"
#include "shell/copias/janela_copia.h"
#include "shell/copias/janela_restaurar.h"
#include "shell/dm_db.h"
#include "shell/principal.h"
#include "support/station.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Finds a menu action by its object name, wherever it sits below the main window. The result is
// null when no action has that name, and the tests use it without checking.
QAction* acao(TFPrincipal& w, const char* nome) {
    return w.findChild<QAction*>(QString::fromLatin1(nome));
}

// A copy file of the program's name in `pasta`, made `dias` ago, with its report.
void copiaAntiga(const QString& pasta, const QString& base, double dias) {
    // Goes back in seconds so that fractions of a day work: 0.5 gives 43200 seconds ago, 2.0 gives
    // 172800.
    const QDateTime quando = QDateTime::currentDateTime().addSecs(qint64(-dias * 86400));
    // The name comes from nomeDaCopia with the past time, so the planted file is named the way the
    // program names its own copies. Its content is only a placeholder: it can be listed and dated,
    // but not restored.
    const QString arquivo = QDir(pasta).filePath(copias::nomeDaCopia(base, quando));
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("antiga");
    QFile r(copias::relatorioDe(arquivo));
    QVERIFY(r.open(QIODevice::WriteOnly));
    // The report carries the same moment as the file name, so both agree on the age of the copy.
    r.write(("Feita em: " + quando.toString("dd/MM/yyyy HH:mm:ss") + "\r\nContatos: 1\r\n").toUtf8());
}

// Names only, sorted; an empty list means that nothing matches, which the tests use to check that
// no leftovers remain.
QStringList arquivos(const QString& pasta, const QString& filtro) {
    return QDir(pasta).entryList({filtro}, QDir::Files, QDir::Name);
}

} // namespace

// One station and one main window serve all the tests, which Qt Test runs in the order they are
// declared. That order matters: copyFromTheMenu and restoreFromTheMenu count on the 60 contacts
// made in initTestCase, and restoreFromTheMenu then empties the database. A new test that needs
// those contacts has to come before it or add its own.
class CopiasJanelasTest : public QObject {
    Q_OBJECT
    std::unique_ptr<station::Station> m_station;
    std::unique_ptr<TFPrincipal> m_principal;
    // The folder init() sets for each test. Copies made by the restore tests pile up here, so a
    // test that counts files uses a folder of its own.
    QTemporaryDir m_copias;
    // Restarts asked for since init(); the hook set in initTestCase counts them.
    int m_reinicios = 0;

    station::Station& s() { return *m_station; }
    TFPrincipal& principal() { return *m_principal; }
    QString base() { return s().base().name(); }
    QString pastaDados() { return s().base().folder() + "/"; }

    // A main window of the station (the first one made is the program's).
    std::unique_ptr<TFPrincipal> novaPrincipal() {
        auto w = std::make_unique<TFPrincipal>();
        // Database name first, data folder second. Set before the window is shown, because atStart
        // checks what happens on showing it.
        w->LsConfig = QStringList{base(), pastaDados()};
        return w;
    }
    // Writes the settings through the shared main window's station. A window made later by
    // novaPrincipal() has the same LsConfig, which is how atStart steers what its own window does.
    // Fields not set here keep the defaults of Ajustes.
    void ajusta(copias::Automatica automatica, const QString& pasta) {
        copias::Ajustes a;
        a.pasta = pasta;
        a.automatica = automatica;
        QVERIFY(copias::gravaAjustes(copias::estacao(principal()).ajustes, a));
    }
    QStringList mensagens() {
        QStringList m;
        for (const shell::ShownMessage& x : s().messages)
            m << x.text;
        return m;
    }

private slots:
    void initTestCase() {
        copias::registerCopias();
        // Takes the place of the real restart, so the test process goes on and can check that
        // exactly one was asked for.
        copias::testing::setReinicio([this] { ++m_reinicios; });
        m_station = std::make_unique<station::Station>();
        m_principal = novaPrincipal();
        const int categoria = s().addCategory("Clientes");
        // Gives 60 contacts with one phone each, 3333-1000 to 3333-1059, and links the 30 odd ones
        // to the category. The texts expected later, "(60 contatos)" and "60 contatos, 1
        // categorias, 60 telefones", come from these numbers.
        for (int i = 0; i < 60; ++i) {
            const int c = s().addContact(QStringLiteral("Contato %1").arg(i),
                                         QStringLiteral("c%1@exemplo.com.br").arg(i));
            s().addPhone(c, QStringLiteral("3333-%1").arg(1000 + i), true, "11");
            if (i % 2) s().link(c, categoria);
        }
    }
    // Runs before each test and before each row of atStart. The automatic copy is switched off so
    // that a test starts one only when it asks for it.
    void init() {
        s().messages.clear();
        s().answers.clear();
        m_reinicios = 0;
        ajusta(copias::Automatica::Desligada, m_copias.path());
    }

    void menuItemsAndWindows() {
        QMenu* menu = principal().findChild<QMenu*>("MiUtilitarios");
        QVERIFY(menu);
        QVERIFY(menu->actions().contains(acao(principal(), "MiCopia_Seguranca")));
        QVERIFY(menu->actions().contains(acao(principal(), "MiRestaurar_Copia")));
        QCOMPARE(acao(principal(), "MiCopia_Seguranca")->text(), QStringLiteral("Cópia de Segurança"));
        QCOMPARE(acao(principal(), "MiRestaurar_Copia")->text(), QStringLiteral("Restaurar Cópia"));
        QStringList problemas;
        // The handler is set before the action is triggered: trigger() does not return until the
        // modal window closes, so whatever works the window has to be waiting already.
        station::Station::onModal([&](QWidget* w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Cópia de Segurança"));
            problemas << shell::accessibilityProblems(w);
            w->findChild<QPushButton*>("BtFechar")->click();
        });
        acao(principal(), "MiCopia_Seguranca")->trigger();
        station::Station::onModal([&](QWidget* w) {
            QCOMPARE(w->windowTitle(), QStringLiteral("Restaurar Cópia"));
            problemas << shell::accessibilityProblems(w);
            w->findChild<QPushButton*>("BtFechar")->click();
        });
        acao(principal(), "MiRestaurar_Copia")->trigger();
        // Compared after both windows have closed, so a failure lists the problems of the two
        // together.
        QCOMPARE(problemas, QStringList());
    }

    void copyFromTheMenu() {
        QTemporaryDir pasta;
        const db::Contagens daBase = db::contaLinhas(s().base().database());
        // Counts the window thread's turns while the copy works: it never waits for it.
        int voltas = 0, voltasDuranteACopia = 0;
        QTimer relogio;
        connect(&relogio, &QTimer::timeout, [&] {
            ++voltas;
            if (copias::Copiador::instancia().rodando()) ++voltasDuranteACopia;
        });
        // Ticks every 5 ms, but only while the window's thread handles events. If copying blocked
        // that thread, no tick would find the copy running and voltasDuranteACopia would stay at
        // 0.
        relogio.start(5);
        station::Station::onModal([&](QWidget* w) {
            auto* janela = qobject_cast<TFCopia*>(w);
            QVERIFY(janela);
            // The window opens with the folder saved by init(), written with the platform's
            // separators, hence the conversion before comparing.
            QCOMPARE(QDir::fromNativeSeparators(janela->EdPasta->text()), m_copias.path());
            // An empty folder of its own, so exactly one .fbk file is expected afterwards. The
            // fields are filled in before the click because the copy has to go to this folder.
            janela->EdPasta->setText(pasta.path());
            janela->EdManter->setValue(3);
            // Index 2 is the weekly choice, as the check on the saved settings at the end
            // confirms.
            janela->CbAutomatica->setCurrentIndex(2);
            janela->BtCopiar->click();
            // The button is disabled within the click itself, so a second copy can't be started
            // over the first.
            QVERIFY(!janela->BtCopiar->isEnabled());
            // Keeps handling events while it waits, which lets the progress bar and the tick
            // counter advance.
            QTRY_VERIFY_WITH_TIMEOUT(!copias::Copiador::instancia().rodando(), 120000);
            QCOMPARE(janela->PbAndamento->value(), 1000);
            QVERIFY(janela->BtCopiar->isEnabled());
            QVERIFY2(janela->LbUltima->text().contains("(60 contatos)"),
                     qPrintable(janela->LbUltima->text()));
            janela->BtFechar->click();
        });
        acao(principal(), "MiCopia_Seguranca")->trigger();
        // At least one tick came while the copy was running, so the window stayed responsive.
        QVERIFY(voltasDuranteACopia > 0);

        const QStringList feitas = arquivos(pasta.path(), "*.fbk");
        QCOMPARE(feitas.size(), 1);
        const copias::Copia c = copias::descreve(pasta.filePath(feitas[0]));
        // The counts were taken before the copy and nothing writes to the database in between, so
        // they must match table by table.
        QCOMPARE(c.linhas, daBase);
        QCOMPARE(c.contatos, 60);
        QCOMPARE(mensagens().size(), 1);
        QVERIFY2(mensagens()[0].startsWith("Cópia de segurança feita e verificada"),
                 qPrintable(mensagens()[0]));
        QVERIFY(mensagens()[0].contains(feitas[0]));
        QCOMPARE(principal().StatusMeio->text(), "Última cópia: " + c.feitaEm.toString("dd/MM/yyyy HH:mm"));
        // The window's settings were kept for the station.
        const copias::Ajustes a = copias::leAjustes(copias::estacao(principal()).ajustes);
        QCOMPARE(a.pasta, pasta.path());
        QCOMPARE(a.manter, 3);
        QCOMPARE(a.automatica, copias::Automatica::Semanal);
    }

    void restoreFromTheMenu() {
        // Made directly, without the window, while the 60 contacts still exist; this is the state
        // the restore has to bring back.
        const copias::Resultado feita = copias::faz(base(), testdb::login(), m_copias.path(), 10);
        QVERIFY2(feita.ok, qPrintable(feita.erro));
        // The mistake the copy undoes.
        s().reset();
        QCOMPARE(s().count("contatos", "where cod_contato > 0"), 0);

        station::Station::onModal([&](QWidget* w) {
            auto* janela = qobject_cast<TFRestaurar*>(w);
            QVERIFY(janela);
            QVERIFY(janela->GrCopias->rowCount() >= 1);
            // The newest copy is expected in the first row, with its date, its number of contacts
            // and its file name in columns 0 to 2.
            QCOMPARE(janela->GrCopias->item(0, 0)->text(), feita.copia.feitaEm.toString("dd/MM/yyyy HH:mm"));
            QCOMPARE(janela->GrCopias->item(0, 1)->text(), QStringLiteral("60"));
            QCOMPARE(janela->GrCopias->item(0, 2)->text(), QFileInfo(feita.copia.arquivo).fileName());
            janela->GrCopias->selectRow(0);
            // The whole restore runs inside this click, the question included. BtFechar is not
            // pressed afterwards: once the restore is accepted the window closes by itself, unlike
            // in the refused case.
            janela->BtRestaurar->click();
        });
        acao(principal(), "MiRestaurar_Copia")->trigger();

        // What it holds was shown and asked about; the program restarts to put it in place.
        QCOMPARE(m_reinicios, 1);
        QCOMPARE(s().messages.size(), 1);
        const QString pergunta = s().messages[0].text;
        QCOMPARE(s().messages[0].kind, shell::MessageKind::Confirmacao);
        QVERIFY2(pergunta.contains("60 contatos, 1 categorias, 60 telefones"), qPrintable(pergunta));
        // The question also says under what name the current database will be kept.
        QVERIFY2(pergunta.contains("base_substituida_"), qPrintable(pergunta));
        copias::Troca pedido;
        QVERIFY(copias::lePedido(copias::estacao(principal()).pedido, pedido));
        QCOMPARE(pedido.base, base());
        // The request records the process that wrote it, here the test itself.
        QCOMPARE(pedido.processo, QCoreApplication::applicationPid());
        // The restored database beside the working one holds the copy, table by table.
        QCOMPARE(QFileInfo(pedido.provisoriaArquivo).absolutePath(), s().base().folder());
        {
            db::Database d;
            d.databaseName = pedido.provisoriaArquivo;
            d.login = testdb::login();
            d.connect();
            QCOMPARE(db::contaLinhas(d), feita.copia.linhas);
            // No restart will put this database in place, so the test deletes it after comparing.
            d.drop();
        }
        // Left behind, the request would break the next test, which checks that none exists.
        QFile::remove(copias::estacao(principal()).pedido);
        // The working database is untouched until the next start.
        QCOMPARE(s().count("contatos", "where cod_contato > 0"), 0);
    }

    void restoreRefusedWhileAnotherStationIsConnected() {
        const copias::Resultado feita = copias::faz(base(), testdb::login(), m_copias.path(), 10);
        QVERIFY2(feita.ok, qPrintable(feita.erro));
        testdb::OutroPrograma outro;
        // The other program must be connected before the restore is tried, since its connection is
        // the reason for the refusal.
        QVERIFY(outro.inicia(base()));
        station::Station::onModal([&](QWidget* w) {
            auto* janela = qobject_cast<TFRestaurar*>(w);
            janela->GrCopias->selectRow(0);
            janela->BtRestaurar->click();
            // After a refusal the window stays open, and trigger() returns only once it is closed.
            janela->BtFechar->click();
        });
        acao(principal(), "MiRestaurar_Copia")->trigger();
        QCOMPARE(m_reinicios, 0);
        QCOMPARE(s().messages.size(), 1);
        const QString texto = s().messages[0].text;
        QVERIFY2(texto.startsWith("A base de dados não pode ser substituída enquanto outras estações"),
                 qPrintable(texto));
        QVERIFY2(texto.contains(QSysInfo::machineHostName()) && texto.contains("conexao_helper"),
                 qPrintable(texto));
        // A refusal leaves nothing behind: no request for the next start and no half-made database
        // beside the working one.
        QVERIFY(!QFileInfo::exists(copias::estacao(principal()).pedido));
        QCOMPARE(arquivos(s().base().folder(), "*.criando-*"), QStringList());
    }

    // The command a later one calls after deleting many contacts: copy, restore, swap at restart.
    void copyAndRestoreInPlace() {
        // No copy is chosen in a window here: the call makes a copy and restores that one. The
        // text passed in opens the confirmation, followed by a blank line and the description of
        // the copy.
        QVERIFY(
            copias::copiaERestaura(&principal(), QStringLiteral("Liberar o espaço das linhas excluídas?")));
        QCOMPARE(m_reinicios, 1);
        QCOMPARE(s().messages.size(), 1);
        QVERIFY(s().messages[0].text.startsWith("Liberar o espaço das linhas excluídas?\r\rA cópia de "));
        copias::Troca pedido;
        QVERIFY(copias::lePedido(copias::estacao(principal()).pedido, pedido));
        QVERIFY(QFileInfo::exists(pedido.provisoriaArquivo));
        copias::Restauracao r;
        // Only the file's path is known from the request, so it fills both fields that descarta
        // gets; the check below confirms that the file is gone.
        r.provisoria = r.provisoriaArquivo = pedido.provisoriaArquivo;
        copias::descarta(r, testdb::login());
        QFile::remove(copias::estacao(principal()).pedido);
        QVERIFY(!QFileInfo::exists(pedido.provisoriaArquivo));
    }

    void atStart_data() {
        QTest::addColumn<int>("automatica");
        QTest::addColumn<double>("dias"); // of the last copy; negative: none
        QTest::addColumn<bool>("copia");
        QTest::addColumn<bool>("aviso");
        const int off = int(copias::Automatica::Desligada), diaria = int(copias::Automatica::Diaria),
                  semanal = int(copias::Automatica::Semanal);
        // The rows sit on both sides of each limit. With daily copies, 0.5 days is recent enough
        // and 2 is not; with weekly ones, 3 is and 8 is not. With copies off no copy is made, and
        // a missing or eight-day-old one brings the warning instead.
        QTest::newRow("daily, none yet") << diaria << -1.0 << true << false;
        QTest::newRow("daily, two days old") << diaria << 2.0 << true << false;
        QTest::newRow("daily, half a day old") << diaria << 0.5 << false << false;
        QTest::newRow("weekly, three days old") << semanal << 3.0 << false << false;
        QTest::newRow("weekly, eight days old") << semanal << 8.0 << true << false;
        QTest::newRow("off, three days old") << off << 3.0 << false << false;
        QTest::newRow("off, eight days old") << off << 8.0 << false << true;
        QTest::newRow("off, none") << off << -1.0 << false << true;
    }
    void atStart() {
        QFETCH(int, automatica);
        QFETCH(double, dias);
        QFETCH(bool, copia);
        QFETCH(bool, aviso);
        QTemporaryDir pasta;
        // Saved before the window is made, because the decision to copy or warn is taken as it
        // starts.
        ajusta(copias::Automatica(automatica), pasta.path());
        if (dias >= 0) copiaAntiga(pasta.path(), base(), dias);
        // 1 when an old copy was planted, 0 when dias is negative.
        const int antes = int(arquivos(pasta.path(), "*.fbk").size());
        {
            const std::unique_ptr<TFPrincipal> w = novaPrincipal();
            w->show();
            QVERIFY(QTest::qWaitForWindowExposed(w.get()));
            // Passes at once when no automatic copy was started; otherwise it waits for the copy
            // to end before the window is destroyed.
            QTRY_VERIFY_WITH_TIMEOUT(!copias::Copiador::instancia().rodando(), 120000);
            QCoreApplication::processEvents();
            QVERIFY2(w->StatusMeio->text().startsWith("Última cópia: "), qPrintable(w->StatusMeio->text()));
        }
        // For "weekly, eight days old" the planted file plus the new one make 2; for "weekly,
        // three days old" it stays at 1.
        QCOMPARE(int(arquivos(pasta.path(), "*.fbk").size()), antes + (copia ? 1 : 0));
        QStringList avisos;
        for (const shell::ShownMessage& m : s().messages)
            if (m.kind == shell::MessageKind::Aviso) avisos << m.text;
        QCOMPARE(avisos.size(), aviso ? 1 : 0);
        if (aviso)
            QVERIFY2(avisos[0].contains(dias < 0 ? "Não há cópia" : "há mais de sete dias"),
                     qPrintable(avisos[0]));
        // An automatic copy that works says nothing.
        QCOMPARE(s().messages.size(), avisos.size());
    }

    void cleanupTestCase() {
        // The hook holds a pointer to this object, so it is taken off before the object goes away.
        copias::testing::setReinicio({});
        // The window goes before the station whose database it was set up with.
        m_principal.reset();
        m_station.reset();
    }
};

// These tests show real widgets, so they need the full QApplication that this macro creates.
QTEST_MAIN(CopiasJanelasTest)
#include "tst_copias_janelas.moc"
