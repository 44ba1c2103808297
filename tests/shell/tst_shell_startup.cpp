// Start-up of the main program in a process of its own (a copy of the test helper, which runs
// the real start-up code with its messages printed), against real databases; and the connection
// checks inside the test process.
#include "data/schema.h"
#include "platform/platform.h"
#include "shell/config_file.h"
#include "shell/dm_db.h"
#include "shell/messages.h"
#include "shell/settings.h"
#include "shell/shared.h"
#include "shell/util.h"
#include "support/testdb.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The folder named by LISTAVO_BIN, empty when the variable is not set; initTestCase fails on that,
// so the tests can use the path unchecked. Station takes database.ini from it and TDmDB is built
// on it.
QString bin() {
    return qEnvironmentVariable("LISTAVO_BIN");
}

// The last line gets its CR LF as well, so {"a", "b"} becomes "a\r\nb\r\n" and an empty list
// becomes an empty file. The text is written in the local 8-bit encoding.
QByteArray crlf(const QStringList& lines) {
    QByteArray out;
    for (const QString& l : lines)
        out += l.toLocal8Bit() + "\r\n";
    return out;
}

// One station: a folder holding a copy of the program with its config.ini, and a data folder.
struct Station {
    // The folder is deleted with the Station, so a Station must outlive the processes it starts.
    // The tests declare it before their QProcess, which is therefore destroyed first.
    QTemporaryDir dir;
    QString program, data;

    // Leaves the station without config.ini and without a database. Each test adds what it needs,
    // and the failure cases rely on whatever is still absent.
    Station() {
        // A name of its own keeps its single-instance lock apart from every other run.
        const QString name =
            QStringLiteral("lvteste%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        // The random number is padded to eight hex digits, so 0x1a2b gives "lvteste00001a2b". Two
        // starts from the same Station share this name, which the second-instance and
        // abandoned-lock tests depend on.
        program = dir.filePath(name);
        data = dir.filePath("dados");
        QDir().mkpath(data);
        QFile::copy(QStringLiteral(SHELL_TEST_HELPER), program);
        QFile::setPermissions(program, QFile::permissions(QStringLiteral(SHELL_TEST_HELPER)));
        QFile::copy(bin() + "/database.ini", dir.filePath("database.ini"));
    }
    // The first line is the database as the program should open it, the second the data folder
    // with its trailing "/". Opening with WriteOnly truncates, so a second call replaces the file.
    void writeConfig(const QStringList& lines) {
        QFile f(dir.filePath("config.ini"));
        f.open(QIODevice::WriteOnly);
        f.write(crlf(lines));
    }
    // Only names the file. Whether it exists after a run is itself a result that the tests check.
    QString logFile() const { return dir.filePath("logDB.ini"); }
    QString placementFile() const {
        return data + "/Listavo_" + QSysInfo::machineHostName().toLower() + "_form_principal.ini";
    }
};

// What a finished process left behind. An exitCode of -1 means it crashed or had to be killed, so
// it cannot be mistaken for a status the program chose.
struct Run {
    int exitCode = -1;
    QStringList lines;
    // Keeps the boxes in the order they were printed, so comparing the whole list checks their
    // number as well as their text.
    QStringList messages() const {
        QStringList m;
        for (const QString& l : lines)
            if (l.startsWith("MSG\t")) m << l;
        return m;
    }
    bool shown() const {
        for (const QString& l : lines)
            if (l.startsWith("SHOWN\t")) return true;
        return false;
    }
};

// Builds the line the helper prints for a box. Carriage returns become the two characters \r, so
// "a\r\rb" of kind 1 titled "Erro" reads MSG, 1, Erro, a\r\rb on one line, separated by tabs.
// Title and text go in through a single arg call, so a "%2" inside one of them is not expanded
// again.
QString msgLine(int kind, const QString& title, QString text) {
    text.replace('\r', "\\r");
    return QStringLiteral("MSG\t%1\t%2\t%3").arg(kind).arg(title, text);
}

// Blocks until the program ends, so it suits starts that fail, are told to close, or find a first
// instance running. A program that stays open costs the full two minutes and is then killed.
Run runToEnd(const Station& s, const QStringList& args = {}) {
    QProcess p;
    p.setWorkingDirectory(s.dir.path());
    p.start(s.program, args);
    Run r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        // The second wait lets the killed process be collected, so that exitStatus reports the
        // crash and exitCode becomes -1.
        p.waitForFinished();
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    // Empty parts are dropped so that the final newline adds no entry and a silent process yields
    // an empty list.
    r.lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    return r;
}

} // namespace

// The tests share the template database and the login prepared by initTestCase. Each one works on
// its own copy of the file in its own folder, so none depends on what another wrote.
class ShellStartupTest : public QObject {
    Q_OBJECT
    QTemporaryDir work;
    // The runtime folder of this run: the helpers' windows answer there, never where a real
    // main window of the same user does.
    QTemporaryDir runtime;
    // Written once by initTestCase and from then on only copied. Opening it for writing in a test
    // would change the starting point of the tests that follow.
    QString templateDb;
    db::Login login;

    // A database file for a station's data folder, with its version row set to `version`.
    void placeDatabase(const Station& s, const QString& version = "2.00") {
        const QString target = s.data + "/base.fdb";
        // QFile::copy refuses to overwrite, so a station can be given a database once. A failing
        // QVERIFY here leaves this helper only; the failure is recorded but the calling test
        // carries on.
        QVERIFY(QFile::copy(templateDb, target));
        // The template already carries "2.00" in row 0 of OPCOES, so the usual case needs no
        // connection.
        if (version == "2.00") return;
        db::Database d;
        d.databaseName = target;
        d.login = login;
        d.connect();
        db::Transaction t(d);
        db::Query q(t, "update OPCOES set VALOR = :v where COD_OPCAO = 0");
        q.bind("v", version);
        q.exec();
        // Without the commit the program, which connects from another process, would still read
        // the old version.
        t.commit();
        d.disconnect();
    }

    // The station's database on the test server, named "host:/path" in config.ini as a station of
    // a shared office names it; the server's own user must reach the file.
    QString placeServerDatabase(const Station& s) {
        const QString target = s.data + "/base.fdb";
        // QVERIFY contains a plain return, which does not compile in a function returning QString.
        // The lambda gives it a void function to leave, and the lines below run even if the copy
        // fails.
        [&] { QVERIFY(QFile::copy(templateDb, target)); }();
        // Qt's permission flags use one hex digit each for owner, user, group and others, so
        // 0x7755 corresponds to mode 755. QTemporaryDir creates its folder for the owner alone,
        // and another user could not pass through it to the data folder.
        QFile::setPermissions(s.dir.path(), QFileDevice::Permissions(0x7755));
        QFile::setPermissions(s.data, QFileDevice::Permissions(0x7777));
        QFile::setPermissions(target, QFileDevice::Permissions(0x6666));
        return qEnvironmentVariable("LISTAVO_TEST_SERVER") + ":" + target;
    }

    // The macro evaluates its expression again at each poll, and each time the new output is
    // appended to `out`. Text split between two reads is thus still found, and the caller keeps
    // everything for later checks. The search covers all of `out`, so a prefix seen earlier
    // matches at once.
    void waitFor(QProcess& p, QString& out, const QString& prefix, int timeoutMs = 120000) {
        QTRY_VERIFY2_WITH_TIMEOUT((out += QString::fromUtf8(p.readAllStandardOutput())).contains(prefix) ||
                                      p.state() == QProcess::NotRunning,
                                  qPrintable(out), timeoutMs);
        // The wait also stops when the process ends, to avoid sitting out the timeout. This check
        // then tells a program that printed the prefix from one that died without it.
        QVERIFY2(out.contains(prefix), qPrintable(out));
    }

private slots:
    void initTestCase() {
        QVERIFY2(!bin().isEmpty(), "LISTAVO_BIN is not set");
        QVERIFY(runtime.isValid());
        // Set before any process starts, because children inherit the environment. The forward
        // request that one test sends from this process uses the same folder.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        testdb::useBuildEngine();
        login = testdb::login();
        templateDb = work.filePath("modelo.fdb");
        db::Database d;
        db::createDatabase(d, templateDb, login);
        // The template is closed before it is copied, so the copies are taken from a file this
        // process no longer has open.
        d.disconnect();
    }

    // Every failed start shows its box and ends with a non-zero status; where the engine says
    // why it could not open the database, its reason follows the box's text.
    void startupFailures_data() {
        // The value selects the branch in startupFailures. One that no branch knows is written
        // into the database as its version.
        QTest::addColumn<QString>("fault");
        QTest::newRow("missing config.ini") << "noconfig";
        QTest::newRow("config.ini with one line") << "oneline";
        QTest::newRow("folder without the database") << "nodb";
        QTest::newRow("folder without its trailing separator") << "noslash";
        QTest::newRow("wrong first line: the file is missing") << "badline1";
        QTest::newRow("base.fdb of random bytes") << "random";
        QTest::newRow("first line names a folder") << "folder";
        QTest::newRow("read-only data folder on the server") << "readonly";
        // Equal to 2.00 as a number but still refused: the version is compared as text, and the
        // next row shows that a trailing space counts too.
        QTest::newRow("version 2.0") << "2.0";
        QTest::newRow("version '2.00 '") << "2.00 ";
        // A database of another schema is left as it was: nothing registered, no statistics.
        QTest::newRow("older schema") << "esquema 1";
        QTest::newRow("newer schema") << "esquema 3";
    }
    // Each branch sets up one fault and the exact text expected for it. The shared part below runs
    // the program once and checks status, box, window and log. A new fault must also be placed in
    // the right group of the log check.
    void startupFailures() {
        QFETCH(QString, fault);
        Station s;
        const QString dbFile = s.data + "/base.fdb";
        QString expected;
        const QString motivo = shell::msgConnection() + "\r\rMotivo: ";
        if (fault == "noconfig") {
            expected = shell::msgConfigMissing();
        } else if (fault == "oneline") {
            s.writeConfig({dbFile});
            expected = shell::msgConfigTooShort();
        } else if (fault == "nodb") {
            // The folder exists but is empty, so neither of the two file names that the message
            // lists can be found.
            s.writeConfig({dbFile, s.data + "/"});
            expected = shell::msgDatabaseNotFound(s.data + "/", 1, QString()) + "\r\rMotivo: não existe \"" +
                       s.data + "/base.gdb\" nem \"" + s.data + "/base.fdb\".";
        } else if (fault == "noslash") {
            placeDatabase(s);
            // Folder and file name are joined as written: with "/tmp/x/dados" the program looks
            // for "/tmp/x/dadosbase.fdb", although the database lies inside the folder.
            s.writeConfig({dbFile, s.data});
            expected = shell::msgDatabaseNotFound(s.data, 1, QString()) + "\r\rMotivo: não existe \"" +
                       s.data + "base.gdb\" nem \"" + s.data + "base.fdb\".";
        } else if (fault == "badline1") {
            placeDatabase(s);
            // A good base.fdb is in the data folder, so the second line passes and only the name
            // in the first line can cause the failure.
            s.writeConfig({s.data + "/outra.fdb", s.data + "/"});
            expected = motivo + "o arquivo \"" + s.data + "/outra.fdb\" não existe.";
        } else if (fault == "random") {
            QFile f(dbFile);
            QVERIFY(f.open(QIODevice::WriteOnly));
            QByteArray lixo(64 * 1024, Qt::Uninitialized);
            // A fixed seed gives the same bytes in every run. The 65536 bytes are filled as 16384
            // words of four bytes.
            QRandomGenerator(37).fillRange(reinterpret_cast<quint32*>(lixo.data()), lixo.size() / 4);
            f.write(lixo);
            f.close();
            s.writeConfig({dbFile, s.data + "/"});
            expected = motivo + "\"" + dbFile + "\" não é uma base de dados.";
        } else if (fault == "folder") {
            placeDatabase(s);
            s.writeConfig({s.data, s.data + "/"});
            expected = motivo + "\"" + s.data + "\" é uma pasta, não uma base de dados.";
        } else if (fault == "readonly") {
            if (qEnvironmentVariableIsEmpty("LISTAVO_TEST_SERVER"))
                QSKIP("no Firebird server for this run (LISTAVO_TEST_SERVER)");
            // The server's own user may read the folder and the file, not write them.
            const QString name = placeServerDatabase(s);
            // Has to follow placeServerDatabase, which opens the file and the folder to everyone.
            QVERIFY(QFile::setPermissions(dbFile, QFileDevice::ReadOwner | QFileDevice::ReadGroup |
                                                      QFileDevice::ReadOther));
            // The owner keeps write access because removing the temporary folder needs it. Others
            // keep read and execute, so the server reaches the file and fails on writing rather
            // than on finding it.
            QVERIFY(QFile::setPermissions(s.data, QFileDevice::ReadOwner | QFileDevice::ExeOwner |
                                                      QFileDevice::ReadOther | QFileDevice::ExeOther |
                                                      QFileDevice::WriteOwner));
            s.writeConfig({name, s.data + "/"});
            expected = motivo + "sem permissão de escrita em \"" + name + "\".";
        } else if (fault.startsWith("esquema")) {
            placeDatabase(s);
            db::Database d;
            d.databaseName = dbFile;
            d.login = login;
            d.connect();
            db::Transaction t(d);
            // Without row 2 in OPCOES the database counts as the older schema; with '3' in it, as
            // the newer one. Row 0 keeps its valid version, so the version check is not what stops
            // the start.
            if (fault == "esquema 1")
                db::Query(t, "delete from OPCOES where COD_OPCAO = 2").exec();
            else
                db::Query(t, "update OPCOES set VALOR = '3' where COD_OPCAO = 2").exec();
            // Emptied beforehand so that a count of zero after the run proves that the program
            // wrote nothing here.
            db::Query(t, "delete from ATUALIZACOES_COMBOS").exec();
            t.commit();
            d.disconnect();
            s.writeConfig({dbFile, s.data + "/"});
            expected = fault == "esquema 1" ? shell::msgSchemaOlder(dbFile, s.dir.filePath("listavo-db"))
                                            : shell::msgSchemaNewer(3, db::Versao_Esquema);
        } else {
            placeDatabase(s, fault);
            s.writeConfig({dbFile, s.data + "/"});
            expected = shell::msgVersion();
        }
        const Run r = runToEnd(s);
        QCOMPARE(r.exitCode, shell::kStartupFailed);
        // Comparing the whole list rejects a second box as well as a wrong text.
        QCOMPARE(r.messages(), QStringList{msgLine(1, "Erro", expected)});
        QVERIFY(!r.shown());

        if (fault == "badline1") {
            // The log holds exactly the database's error text, as Windows-1252 lines.
            db::Database d;
            // The same failing connection is made in this process to obtain the engine's own
            // wording, which the log is then compared with.
            d.databaseName = s.data + "/outra.fdb";
            d.login = login;
            QString error;
            try {
                d.connect();
            } catch (const db::Error& e) {
                error = e.text();
            }
            // Guards the comparison: had the connection succeeded, `error` would be empty and
            // there would be nothing to compare the log with.
            QVERIFY(!error.isEmpty());
            QStringList logLines;
            QVERIFY(shell::readLines(s.logFile(), logLines));
            QCOMPARE(logLines, shell::splitLines(error));
            QFile f(s.logFile());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.readAll().endsWith("\r\n"));
        } else if (fault == "noconfig" || fault == "oneline" || fault == "nodb" || fault == "noslash" ||
                   fault.startsWith("2.") || fault.startsWith("esquema")) {
            // No engine error to keep: what went wrong is all in the message.
            QVERIFY(!QFileInfo::exists(s.logFile()));
        } else {
            QVERIFY(QFileInfo(s.logFile()).size() > 0); // the engine's own text, for support
        }
        if (fault.startsWith("esquema")) {
            // The lookup lists' registration writes its rows first thing after the connection: it
            // never ran.
            db::Database d;
            d.databaseName = dbFile;
            d.login = login;
            d.connect();
            db::Transaction t(d);
            db::Query q(t, "select count(*) from ATUALIZACOES_COMBOS");
            q.open();
            QVERIFY(q.next());
            QCOMPARE(q.value(0).toInt(), 0);
        }
    }

    void goodStartAndShutdown() {
        Station s;
        placeDatabase(s);
        s.writeConfig({s.data + "/base.fdb", s.data + "/"});
        {
            // Puts an earlier error in the log. A good start must neither clear the file nor add
            // to it, as the byte comparison further down shows.
            QFile f(s.logFile());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("erro anterior\r\n");
        }
        // runToEnd needs a program that ends by itself, hence the argument that makes the helper
        // close after its start.
        const Run r = runToEnd(s, {"--close"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.messages(), QStringList());
        QVERIFY2(r.shown(), qPrintable(r.lines.join('\n')));
        // The contacts page is the first one shown; no placement file yet, so the window opens in
        // the middle of the screen, its title bar on it.
        const QStringList shown = r.lines.filter(QRegularExpression("^SHOWN\\tContatos\\t\\d+,\\d+$"));
        // The pattern has no minus sign, so a window placed at a negative position leaves the list
        // empty and fails here.
        QVERIFY2(shown.size() == 1, qPrintable(r.lines.join('\n')));

        QFile log(s.logFile());
        QVERIFY(log.open(QIODevice::ReadOnly));
        QCOMPARE(log.readAll(), QByteArray("erro anterior\r\n"));

        const QStringList files = QDir(s.data).entryList(QDir::Files);
        const QString placement = "Listavo_" + QSysInfo::machineHostName().toLower() + "_form_principal.ini";
        QVERIFY2(files.contains(placement), qPrintable(files.join(", ")));
        QSettings ini(s.data + "/" + placement, QSettings::IniFormat);
        ini.beginGroup("TFPrincipal");
        for (const char* key : {"FormVersion", "Flags", "ShowCmd", "PixelsPerInch", "MinMaxPos", "NormPos"})
            QVERIFY2(ini.contains(key), key);
        // Four whole numbers, each possibly negative. QSettings reads an unquoted list with commas
        // as a QStringList, whose toString is empty, so this also requires the value to be stored
        // as one quoted string.
        QVERIFY(QRegularExpression("^-?\\d+,-?\\d+,-?\\d+,-?\\d+$")
                    .match(ini.value("NormPos").toString())
                    .hasMatch());
    }

    void secondInstanceBringsFirstForward() {
        Station s;
        placeDatabase(s);
        s.writeConfig({s.data + "/base.fdb", s.data + "/"});
        QProcess first;
        first.setWorkingDirectory(s.dir.path());
        first.start(s.program);
        QString out;
        waitFor(first, out, "SHOWN");
        // Its endpoint must be the one that answers, or the request below goes elsewhere.
        QVERIFY2(out.contains("ENDPOINT\t1\n"), qPrintable(out));

        // Runs the same file while the first process is alive. It has to end with 0 and print
        // nothing at all, neither a window nor a box.
        const Run second = runToEnd(s);
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(second.lines, QStringList());
        // Read from the first process: the second one's start must have reached it.
        waitFor(first, out, "FORWARD", 20000);
        QCOMPARE(first.state(), QProcess::Running);
        first.kill();
        first.waitForFinished();
    }

    void abandonedLockDoesNotBlock() {
        Station s;
        placeDatabase(s);
        s.writeConfig({s.data + "/base.fdb", s.data + "/"});
        QProcess first;
        first.start(s.program);
        QString out;
        waitFor(first, out, "SHOWN");
        first.kill(); // ends without releasing anything
        // The first process must be gone before the next start, otherwise that start would rightly
        // find a running instance.
        QVERIFY(first.waitForFinished());

        QProcess again;
        again.start(s.program);
        QString out2;
        // If the dead process still counted as running, this one would exit quietly as a second
        // instance does, and waitFor would fail as soon as it ended.
        waitFor(again, out2, "SHOWN");
        again.kill();
        again.waitForFinished();
    }

    // ---- inside this process ----------------------------------------------------------------

    void indexStatisticsOnListedDaysOnly() {
        QTemporaryDir dir;
        const QString file = dir.filePath("base.fdb");
        QVERIFY(QFile::copy(templateDb, file));
        db::Database d;
        d.databaseName = file;
        d.login = login;
        d.connect();
        int statements = 0;
        // Counts the statements on this connection by their exact opening text, so a change in its
        // wording or letter case would leave the counter at zero.
        connect(d.monitor(), &db::StatementMonitor::statementExecuted, this, [&](const QString& sql) {
            if (sql.startsWith("set statistics index ")) ++statements;
        });
        for (int day = 1; day <= 31; ++day) {
            statements = 0;
            shell::Atualiza_Estatisticas_Indices(d, true, QDate(2011, 1, day));
            // January covers every possible day number. Day 10 must run statements; days 9 and 11
            // must run none.
            const bool listed = day == 1 || day == 10 || day == 20 || day == 30;
            QVERIFY2(listed ? statements > 0 : statements == 0, qPrintable(QString::number(day)));
        }
        statements = 0;
        // With the flag off the date does not matter: the 15th is not a listed day, yet the
        // statistics run.
        shell::Atualiza_Estatisticas_Indices(d, false, QDate(2011, 1, 15));
        QVERIFY(statements > 0);
        d.disconnect();
        // Failures are silent: no connection at all gives no message and no error, nothing runs.
        QList<shell::ShownMessage> shown;
        shell::testing::setMessageResponder([&](const shell::ShownMessage& m) {
            shown << m;
            return false;
        });
        statements = 0;
        bool threw = false;
        try {
            // The 10th is a listed day, so the date cannot be the reason why nothing runs.
            shell::Atualiza_Estatisticas_Indices(d, true, QDate(2011, 1, 10));
        } catch (...) {
            threw = true;
        }
        // Removed before the checks, because a failing QVERIFY returns at once and the responder
        // refers to a local list.
        shell::testing::setMessageResponder({});
        QVERIFY(!threw);
        QVERIFY(shown.isEmpty());
        QCOMPARE(statements, 0);
    }

    // A logout, `kill` or Ctrl+C ends the program as "Sair" does, with the placement saved and
    // exit code 0, on a local database and on the server (the database engine catches those
    // signals for itself unless the program takes them back).
    void endsOnSignalAsSairDoes_data() {
        QTest::addColumn<QString>("signal");
        QTest::addColumn<bool>("onServer");
        QTest::newRow("SIGTERM, local") << "TERM" << false;
        QTest::newRow("SIGINT, local") << "INT" << false;
        QTest::newRow("SIGHUP, local") << "HUP" << false;
        QTest::newRow("SIGTERM, server") << "TERM" << true;
        QTest::newRow("SIGINT, server") << "INT" << true;
    }
    void endsOnSignalAsSairDoes() {
        QFETCH(QString, signal);
        QFETCH(bool, onServer);
        if (onServer && qEnvironmentVariableIsEmpty("LISTAVO_TEST_SERVER"))
            QSKIP("no Firebird server for this run (LISTAVO_TEST_SERVER)");
        Station s;
        QString name = s.data + "/base.fdb";
        if (onServer)
            name = placeServerDatabase(s);
        else
            placeDatabase(s);
        s.writeConfig({name, s.data + "/"});
        QProcess p;
        p.setWorkingDirectory(s.dir.path());
        p.start(s.program, {"--pending"});
        QString out;
        waitFor(p, out, "SHOWN");
        QVERIFY2(out.contains("PENDING\n"), qPrintable(out));
        // The file must be absent now, so that finding it after the exit proves that the shutdown
        // wrote it.
        QVERIFY(!QFileInfo::exists(s.placementFile()));
        QCOMPARE(QProcess::execute("kill", {"-" + signal, QString::number(p.processId())}), 0);
        QVERIFY2(p.waitForFinished(20000), "the program stayed open after the signal");
        // A process killed by the signal's default action would report CrashExit. NormalExit with
        // code 0 shows that the program caught the signal and closed by itself.
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
        QVERIFY(QFileInfo::exists(s.placementFile()));
        // Collects what was printed during the shutdown, so a box shown at that point is noticed
        // too.
        out += QString::fromUtf8(p.readAllStandardOutput());
        QVERIFY2(!out.contains("MSG\t"), qPrintable(out));
        // The open editor's changes did not survive, and the database opens as before.
        db::Database d;
        d.databaseName = name;
        d.login = login;
        d.connect();
        db::Transaction t(d);
        // rdb$database has exactly one row, so the query returns a single number. Counts cannot be
        // negative, so a sum of zero means both tables are free of rows for contact 0.
        db::Query q(t, "select (select count(*) from contatos_telefones where cod_contato = 0) + (select "
                       "count(*) from contatos_categorias where cod_contato = 0) from rdb$database");
        q.exec();
        QCOMPARE(q.value(0).toInt(), 0);
        t.commit();
        d.disconnect();
    }

    // The connection drops under the running program (another session ends it on the server);
    // the next action without a handler of its own for database errors gets the error box with
    // the database's message, and the program goes on.
    void lostConnectionErrorBoxAndProgramGoesOn() {
        if (qEnvironmentVariableIsEmpty("LISTAVO_TEST_SERVER"))
            QSKIP("no Firebird server for this run (LISTAVO_TEST_SERVER)");
        Station s;
        const QString name = placeServerDatabase(s);
        s.writeConfig({name, s.data + "/"});
        QProcess p;
        p.setWorkingDirectory(s.dir.path());
        p.start(s.program, {"--reload-on-forward"});
        QString out;
        waitFor(p, out, "SHOWN");
        {
            db::Database admin;
            admin.databaseName = name;
            admin.login = login;
            admin.connect();
            db::Transaction t(admin);
            // The monitoring tables cover the attachments to this database, so deleting all but
            // the current one ends the program's connection while the server and this session stay
            // up.
            db::Query(t, "delete from mon$attachments where mon$attachment_id <> current_connection").exec();
            t.commit();
            admin.disconnect();
        }
        // The request does double duty: it brings the window forward and, through the argument
        // given at the start, sets off a reload that needs the lost connection.
        QVERIFY(platform::bringWindowForward(QString::fromLatin1(shell::kMainWindowClass),
                                             QString::fromUtf8(shell::kMainCaption)));
        waitFor(p, out, "ALIVE", 30000);
        const QStringList lines = out.split('\n');
        const qsizetype forward = lines.indexOf("FORWARD");
        // Two lines must follow FORWARD, the box and then ALIVE; the bound keeps both index
        // accesses below inside the list.
        QVERIFY(forward >= 0 && forward + 2 < lines.size());
        // The prefix is 11 characters long, so a size above 12 requires at least two characters of
        // message text after it.
        QVERIFY2(lines[forward + 1].startsWith("MSG\t1\tErro\t") && lines[forward + 1].size() > 12,
                 qPrintable(out));
        QCOMPARE(lines[forward + 2], QStringLiteral("ALIVE"));
        QCOMPARE(p.state(), QProcess::Running);
        // And it still ends cleanly with a dead connection.
        p.terminate();
        // On Unix terminate sends SIGTERM, so this is the signal shutdown again, now without a
        // usable connection.
        QVERIFY(p.waitForFinished(20000));
        QCOMPARE(p.exitStatus(), QProcess::NormalExit);
        QCOMPARE(p.exitCode(), 0);
    }

    // The reasons the connection message gives for what the engine reports, on the server too.
    void connectionReasons_data() {
        QTest::addColumn<QString>("database"); // "<server>" stands for the test server's name
        QTest::addColumn<QString>("password"); // empty: the installation's
        QTest::addColumn<QString>("reason");   // "<db>" stands for the database as written
        QTest::newRow("local file missing") << "<dir>/nada.fdb"
                                            << ""
                                            << "o arquivo \"<db>\" não existe.";
        QTest::newRow("server file missing") << "<server>:<dir>/nada.fdb"
                                             << ""
                                             << "o arquivo \"<db>\" não existe.";
        QTest::newRow("server of random bytes") << "<server>:<dir>/lixo.fdb"
                                                << ""
                                                << "\"<db>\" não é uma base de dados.";
        QTest::newRow("login refused")
            << "<server>:<dir>/base.fdb"
            << "errada"
            << "o usuário ou a senha da base de dados (database.ini) não foram aceitos.";
        // Written as host/port:path. The row has no "<server>" in it, so it runs even where no
        // test server is configured.
        QTest::newRow("no server on the port") << "127.0.0.1/1:/tmp/base.fdb"
                                               << ""
                                               << "o servidor de \"<db>\" não respondeu.";
    }
    void connectionReasons() {
        QFETCH(QString, database);
        QFETCH(QString, password);
        QFETCH(QString, reason);
        if (database.contains("<server>") && qEnvironmentVariableIsEmpty("LISTAVO_TEST_SERVER"))
            QSKIP("no Firebird server for this run (LISTAVO_TEST_SERVER)");
        Station s;
        // Called for the local rows too, where only the files it prepares matter. The returned
        // name is not used, since each row spells out its own.
        placeServerDatabase(s);
        QFile lixo(s.data + "/lixo.fdb");
        QVERIFY(lixo.open(QIODevice::WriteOnly));
        lixo.write(QByteArray(32768, '\x5a'));
        lixo.close();
        // Readable and writable for the server's user, so that the file is refused for its content
        // and not for its permissions.
        QFile::setPermissions(lixo.fileName(), QFileDevice::Permissions(0x6666));
        // The database name must be complete before it goes into the reason:
        // "<server>:<dir>/nada.fdb" becomes host and path first, and the message then quotes that
        // full text.
        database.replace("<server>", qEnvironmentVariable("LISTAVO_TEST_SERVER")).replace("<dir>", s.data);
        reason.replace("<db>", database);
        QList<shell::ShownMessage> shown;
        shell::testing::setMessageResponder([&](const shell::ShownMessage& m) {
            shown << m;
            return false;
        });
        TDmDB dm(bin());
        dm.setConfigLines({database, s.data + "/"});
        if (!password.isEmpty()) qputenv("ISC_PASSWORD", password.toUtf8());
        const bool conectou = FUtil()->Verifica_Conexao_DB(dm, s.logFile(), false);
        // The password and the responder are both undone before the first check, since a failing
        // check returns at once and would carry them into the next test.
        qunsetenv("ISC_PASSWORD");
        shell::testing::setMessageResponder({});
        QVERIFY(!conectou);
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, shell::msgConnection() + "\r\rMotivo: " + reason);
    }

    void connectionCheck() {
        QList<shell::ShownMessage> shown;
        shell::testing::setMessageResponder([&](const shell::ShownMessage& m) {
            shown << m;
            return false;
        });
        QTemporaryDir dir;
        QVERIFY(QFile::copy(templateDb, dir.filePath("base.fdb")));
        const QString log = dir.filePath("logDB.ini");

        // Without the start-up flag a failure reports and returns, leaving the process alone.
        TDmDB bad(bin());
        // The data folder does contain base.fdb, so only the missing file named in the first line
        // can make the check fail.
        bad.setConfigLines({dir.filePath("nada.fdb"), dir.path() + "/"});
        QVERIFY(!FUtil()->Verifica_Conexao_DB(bad, log, false));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, shell::msgConnection() + "\r\rMotivo: o arquivo \"" +
                                    dir.filePath("nada.fdb") + "\" não existe.");
        QVERIFY(shown[0].text.contains("acesse https://firebirdsql.org/en/firebird-3-0/\r\rMotivo: "));
        QVERIFY(QFileInfo(log).size() > 0);

        shown.clear();
        // The failed check has just written this log. It is removed so that its absence after the
        // good connection means something.
        QVERIFY(QFile::remove(log));
        TDmDB good(bin());
        good.setConfigLines({dir.filePath("base.fdb"), dir.path() + "/"});
        QVERIFY(FUtil()->Verifica_Conexao_DB(good, log, true));
        QVERIFY(shown.isEmpty());
        QVERIFY(!QFileInfo::exists(log));
        // A successful check makes this database the one that FUtil() hands out, and the query
        // helper below runs in the same object's transaction.
        QCOMPARE(FUtil()->conexao(), &good.Db);
        db::Query& q = shell::Sql()->SQL_Abre_Por_PK("opcoes", 0, good.Trans);
        QCOMPARE(q.asString("VALOR"), QStringLiteral("2.00"));
        // The query is closed before its transaction is committed, and both are done while `good`
        // still exists.
        q.close();
        good.Trans.commit();
        shell::testing::setMessageResponder({});
    }
};

QTEST_MAIN(ShellStartupTest)
#include "tst_shell_startup.moc"
