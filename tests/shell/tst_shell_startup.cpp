// Start-up of the main program in a process of its own (a copy of the test helper, which runs
// the real start-up code with its messages printed), against real databases; and the connection
// checks inside the test process.
#include "data/schema.h"
#include "shell/config_file.h"
#include "shell/dm_db.h"
#include "shell/messages.h"
#include "shell/util.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSettings>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString bin() {
    return qEnvironmentVariable("LISTAVO_BIN");
}

QByteArray crlf(const QStringList& lines) {
    QByteArray out;
    for (const QString& l : lines)
        out += l.toLocal8Bit() + "\r\n";
    return out;
}

// One station: a folder holding a copy of the program with its config.ini, and a data folder.
struct Station {
    QTemporaryDir dir;
    QString program, data;

    Station() {
        // A name of its own keeps its single-instance lock apart from every other run.
        const QString name =
            QStringLiteral("lvteste%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        program = dir.filePath(name);
        data = dir.filePath("dados");
        QDir().mkpath(data);
        QFile::copy(QStringLiteral(SHELL_TEST_HELPER), program);
        QFile::setPermissions(program, QFile::permissions(QStringLiteral(SHELL_TEST_HELPER)));
        QFile::copy(bin() + "/database.ini", dir.filePath("database.ini"));
    }
    void writeConfig(const QStringList& lines) {
        QFile f(dir.filePath("config.ini"));
        f.open(QIODevice::WriteOnly);
        f.write(crlf(lines));
    }
    QString logFile() const { return dir.filePath("logDB.ini"); }
};

struct Run {
    int exitCode = -1;
    QStringList lines;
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

QString msgLine(int kind, const QString& title, QString text) {
    text.replace('\r', "\\r");
    return QStringLiteral("MSG\t%1\t%2\t%3").arg(kind).arg(title, text);
}

Run runToEnd(const Station& s, const QStringList& args = {}) {
    QProcess p;
    p.setWorkingDirectory(s.dir.path());
    p.start(s.program, args);
    Run r;
    if (!p.waitForFinished(120000)) {
        p.kill();
        p.waitForFinished();
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.lines = QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    return r;
}

} // namespace

class ShellStartupTest : public QObject {
    Q_OBJECT
    QTemporaryDir work;
    QString templateDb;
    db::Login login;

    // A database file for a station's data folder, with its version row set to `version`.
    void placeDatabase(const Station& s, const QString& version = "2.00") {
        const QString target = s.data + "/base.fdb";
        QVERIFY(QFile::copy(templateDb, target));
        if (version == "2.00") return;
        db::Database d;
        d.databaseName = target;
        d.login = login;
        d.connect();
        db::Transaction t(d);
        db::Query q(t, "update OPCOES set VALOR = :v where COD_OPCAO = 0");
        q.bind("v", version);
        q.exec();
        t.commit();
        d.disconnect();
    }

    void waitFor(QProcess& p, QString& out, const QString& prefix) {
        QTRY_VERIFY_WITH_TIMEOUT((out += QString::fromUtf8(p.readAllStandardOutput())).contains(prefix),
                                 120000);
    }

private slots:
    void initTestCase() {
        QVERIFY2(!bin().isEmpty(), "LISTAVO_BIN is not set");
        db::useEmbeddedConfig(bin());
        login = db::loadLogin(bin());
        templateDb = work.filePath("modelo.fdb");
        db::Database d;
        db::createDatabase(d, templateDb, login);
        d.disconnect();
    }

    void startupFailures_data() {
        QTest::addColumn<QString>("fault");
        QTest::newRow("missing config.ini") << "noconfig";
        QTest::newRow("config.ini with one line") << "oneline";
        QTest::newRow("folder without the database") << "nodb";
        QTest::newRow("folder without its trailing separator") << "noslash";
        QTest::newRow("wrong first line") << "badline1";
        QTest::newRow("version 2.0") << "2.0";
        QTest::newRow("version '2.00 '") << "2.00 ";
    }
    void startupFailures() {
        QFETCH(QString, fault);
        Station s;
        const QString dbFile = s.data + "/base.fdb";
        QString expected;
        if (fault == "noconfig") {
            expected = shell::msgConfigMissing();
        } else if (fault == "oneline") {
            s.writeConfig({dbFile});
            expected = shell::msgConfigTooShort();
        } else if (fault == "nodb") {
            s.writeConfig({dbFile, s.data + "/"});
            expected = shell::msgDatabaseNotFound(s.data + "/", 1, QString());
        } else if (fault == "noslash") {
            placeDatabase(s);
            s.writeConfig({dbFile, s.data});
            expected = shell::msgDatabaseNotFound(s.data, 1, QString());
        } else if (fault == "badline1") {
            placeDatabase(s);
            s.writeConfig({s.data + "/outra.fdb", s.data + "/"});
            expected = shell::msgConnection();
        } else {
            placeDatabase(s, fault);
            s.writeConfig({dbFile, s.data + "/"});
            expected = shell::msgVersion();
        }
        const Run r = runToEnd(s);
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.messages(), QStringList{msgLine(1, "Erro", expected)});
        QVERIFY(!r.shown());

        if (fault == "badline1") {
            // The log holds exactly the database's error text, as Windows-1252 lines.
            db::Database d;
            d.databaseName = s.data + "/outra.fdb";
            d.login = login;
            QString error;
            try {
                d.connect();
            } catch (const db::Error& e) {
                error = e.text();
            }
            QVERIFY(!error.isEmpty());
            QStringList logLines;
            QVERIFY(shell::readLines(s.logFile(), logLines));
            QCOMPARE(logLines, shell::splitLines(error));
            QFile f(s.logFile());
            QVERIFY(f.open(QIODevice::ReadOnly));
            QVERIFY(f.readAll().endsWith("\r\n"));
        } else {
            QVERIFY(!QFileInfo::exists(s.logFile()));
        }
    }

    void goodStartAndShutdown() {
        Station s;
        placeDatabase(s);
        s.writeConfig({s.data + "/base.fdb", s.data + "/"});
        {
            QFile f(s.logFile());
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("erro anterior\r\n");
        }
        const Run r = runToEnd(s, {"--close"});
        QCOMPARE(r.exitCode, 0);
        QCOMPARE(r.messages(), QStringList());
        QVERIFY2(r.shown(), qPrintable(r.lines.join('\n')));
        // The contacts page is the first one shown; no placement file yet, so pinned top-left.
        QVERIFY(r.lines.contains("SHOWN\tContatos\t0,0"));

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

        const Run second = runToEnd(s);
        QCOMPARE(second.exitCode, 0);
        QCOMPARE(second.lines, QStringList());
        waitFor(first, out, "FORWARD");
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
        QVERIFY(first.waitForFinished());

        QProcess again;
        again.start(s.program);
        QString out2;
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
        connect(d.monitor(), &db::StatementMonitor::statementExecuted, this, [&](const QString& sql) {
            if (sql.startsWith("set statistics index ")) ++statements;
        });
        for (int day = 1; day <= 31; ++day) {
            statements = 0;
            FUtil()->Atualiza_Estatisticas_Indices(d, true, QDate(2011, 1, day));
            const bool listed = day == 1 || day == 10 || day == 20 || day == 30;
            QVERIFY2(listed ? statements > 0 : statements == 0, qPrintable(QString::number(day)));
        }
        statements = 0;
        FUtil()->Atualiza_Estatisticas_Indices(d, false, QDate(2011, 1, 15));
        QVERIFY(statements > 0);
        d.disconnect();
        // Failures are silent: no connection at all.
        FUtil()->Atualiza_Estatisticas_Indices(d, true, QDate(2011, 1, 10));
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
        bad.setConfigLines({dir.filePath("nada.fdb"), dir.path() + "/"});
        QVERIFY(!FUtil()->Verifica_Conexao_DB(bad, log, false));
        QCOMPARE(shown.size(), 1);
        QCOMPARE(shown[0].text, shell::msgConnection());
        QVERIFY(shown[0].text.endsWith("acesse https://firebirdsql.org/en/firebird-3-0/"));
        QVERIFY(QFileInfo(log).size() > 0);

        shown.clear();
        QVERIFY(QFile::remove(log));
        TDmDB good(bin());
        good.setConfigLines({dir.filePath("base.fdb"), dir.path() + "/"});
        QVERIFY(FUtil()->Verifica_Conexao_DB(good, log, true));
        QVERIFY(shown.isEmpty());
        QVERIFY(!QFileInfo::exists(log));
        QCOMPARE(FUtil()->conexao(), &good.Db);
        db::Query& q = FUtil()->SQL_Abre_Por_PK("opcoes", 0, good.Trans);
        QCOMPARE(q.asString("VALOR"), QStringLiteral("2.00"));
        q.close();
        good.Trans.commit();
        shell::testing::setMessageResponder({});
    }
};

QTEST_MAIN(ShellStartupTest)
#include "tst_shell_startup.moc"
