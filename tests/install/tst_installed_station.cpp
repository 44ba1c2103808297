// An installed copy (its folder holds the installed marker) keeps each user's files in the
// user's own folders and gives a new user an empty database of their own; a build folder keeps
// everything beside the program.
#include "data/db.h"
#include "platform/program_folder.h"
#include "shell/config_file.h"
#include "support/testdb.h"

#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <map>
#include <memory>
#include <string>

namespace {

std::map<std::string, std::string> g_env;
const char* fakeEnv(const char* name) {
    const auto it = g_env.find(name);
    return it == g_env.end() ? nullptr : it->second.c_str();
}

std::string s(const QString& q) {
    return QFile::encodeName(q).toStdString();
}

void touch(const QString& path, const QByteArray& bytes = "x\n") {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

} // namespace

class TestInstalledStation : public QObject {
    Q_OBJECT
    QTemporaryDir runtime;

private slots:
    void initTestCase() {
        QVERIFY(runtime.isValid());
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        testdb::useBuildEngine();
    }

    void folders_data() {
        QTest::addColumn<bool>("marker");
        QTest::addColumn<QString>("configHome");
        QTest::addColumn<QString>("dataHome");
        QTest::addColumn<QString>("settings"); // "@" is the program folder, "~" the home
        QTest::addColumn<QString>("data");
        QTest::addColumn<QString>("login");
        QTest::newRow("build folder") << false << "/x/conf" << "/x/data" << "@" << "@" << "@";
        QTest::newRow("installed, XDG set") << true << "/x/conf" << "/x/data" << "/x/conf/listavo"
                                            << "/x/data/listavo" << "/etc/listavo";
        QTest::newRow("installed, XDG unset") << true << "" << "" << "~/.config/listavo"
                                              << "~/.local/share/listavo" << "/etc/listavo";
        QTest::newRow("installed, XDG relative") << true << "conf" << "data" << "~/.config/listavo"
                                                 << "~/.local/share/listavo" << "/etc/listavo";
    }
    void folders() {
        QFETCH(bool, marker);
        QFETCH(QString, configHome);
        QFETCH(QString, dataHome);
        QTemporaryDir program;
        if (marker) touch(program.filePath(platform::kInstalledMarker));
        g_env.clear();
        if (!configHome.isEmpty()) g_env["XDG_CONFIG_HOME"] = s(configHome);
        if (!dataHome.isEmpty()) g_env["XDG_DATA_HOME"] = s(dataHome);
        const auto expand = [&](QString p) {
            return s(p.replace("@", program.path()).replace("~", "/home/ana"));
        };
        const platform::StationFolders f = platform::stationFolders(s(program.path()), fakeEnv, "/home/ana");
        QCOMPARE(f.installed, marker);
        QFETCH(QString, settings);
        QFETCH(QString, data);
        QFETCH(QString, login);
        QCOMPARE(f.settings, expand(settings));
        QCOMPARE(f.data, expand(data));
        QCOMPARE(f.login, expand(login));
    }

    // A marker that is a folder, not a file, does not make an installed copy.
    void markerMustBeAFile() {
        QTemporaryDir program;
        QVERIFY(QDir(program.path()).mkdir(platform::kInstalledMarker));
        QVERIFY(!platform::isInstalledFolder(s(program.path())));
    }

    void officeConfigOnlyWhenInstalled_data() {
        QTest::addColumn<bool>("installed");
        QTest::addColumn<bool>("office");
        QTest::addColumn<bool>("expectOffice");
        QTest::newRow("installed, office file") << true << true << true;
        QTest::newRow("installed, no office file") << true << false << false;
        QTest::newRow("build folder ignores it") << false << true << false;
    }
    void officeConfigOnlyWhenInstalled() {
        QFETCH(bool, installed);
        QFETCH(bool, office);
        QFETCH(bool, expectOffice);
        QTemporaryDir system, user;
        if (office) touch(system.filePath("config.ini"));
        platform::StationFolders f;
        f.installed = installed;
        f.settings = s(user.path());
        QCOMPARE(QString::fromStdString(platform::configFile(f, s(system.path()))),
                 expectOffice ? system.filePath("config.ini") : user.filePath("config.ini"));
    }

    // First start: an empty database of the program's version and a config.ini naming it.
    void firstStartMakesOwnDatabase() {
        QTemporaryDir home;
        const shell::StationPaths p = installedPaths(home);
        QString error;
        QVERIFY2(shell::prepareOwnStation(p, testdb::login(), &error), qPrintable(error));
        const QString folder = p.dataFolder + "/dados/";
        QFile config(p.configFile);
        QVERIFY(config.open(QIODevice::ReadOnly));
        QCOMPARE(config.readAll(), QFile::encodeName(folder + "base.fdb\r\n" + folder + "\r\n"));
        QCOMPARE(QDir(folder).entryList({"base.fdb.criando-*"}, QDir::Files | QDir::Hidden), QStringList());
        QCOMPARE(contacts(folder + "base.fdb"), 0);
        QCOMPARE(version(folder + "base.fdb"), QStringLiteral("2.00"));

        // A later start changes nothing, even when the database has been filled meanwhile.
        addContact(folder + "base.fdb");
        QVERIFY(shell::prepareOwnStation(p, testdb::login(), &error));
        QCOMPARE(contacts(folder + "base.fdb"), 1);
    }

    // A user whose config.ini went missing gets it back, pointing at the database that is there.
    void keepsTheDatabaseThatIsThere() {
        QTemporaryDir home;
        const shell::StationPaths p = installedPaths(home);
        QString error;
        QVERIFY(shell::prepareOwnStation(p, testdb::login(), &error));
        const QString base = p.dataFolder + "/dados/base.fdb";
        addContact(base);
        QVERIFY(QFile::remove(p.configFile));
        QVERIFY2(shell::prepareOwnStation(p, testdb::login(), &error), qPrintable(error));
        QVERIFY(QFileInfo::exists(p.configFile));
        QCOMPARE(contacts(base), 1);
    }

    void buildFolderMakesNothing() {
        QTemporaryDir home;
        shell::StationPaths p = installedPaths(home);
        p.installed = false;
        QString error;
        QVERIFY(shell::prepareOwnStation(p, testdb::login(), &error));
        QVERIFY(!QFileInfo::exists(p.configFile));
        QVERIFY(!QFileInfo::exists(p.dataFolder));
    }

    // A data folder that cannot be made: the reason, and no config.ini that would point nowhere.
    void failureWritesNoConfig() {
        QTemporaryDir home;
        const shell::StationPaths p = installedPaths(home);
        touch(home.filePath("share")); // a file where the data folder's parent should be
        QString error;
        QVERIFY(!shell::prepareOwnStation(p, testdb::login(), &error));
        QVERIFY(!error.isEmpty());
        QVERIFY(!QFileInfo::exists(p.configFile));
    }

    // The whole start-up of an installed copy, for a user with nothing yet: the main window opens
    // on the contacts page without a message, and the second start uses what the first made.
    void newUserGetsTheContactsPage() {
        if (QFileInfo::exists(QStringLiteral("/etc/listavo/config.ini")))
            QSKIP("this machine has an office-wide /etc/listavo/config.ini");
        QTemporaryDir folder, home;
        const QString name =
            QStringLiteral("lvinst%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const QString program = folder.filePath(name);
        QVERIFY(QFile::copy(QStringLiteral(SHELL_TEST_HELPER), program));
        QVERIFY(QFile::setPermissions(program, QFile::permissions(QStringLiteral(SHELL_TEST_HELPER))));
        touch(folder.filePath(platform::kInstalledMarker));

        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", home.path());
        env.remove("XDG_CONFIG_HOME");
        env.remove("XDG_DATA_HOME");
        // No /etc/listavo/database.ini on a test machine: the login comes from the environment.
        env.insert("ISC_USER", testdb::login().user);
        env.insert("ISC_PASSWORD", testdb::login().password);
        for (int start = 1; start <= 2; ++start) {
            QProcess p;
            p.setProcessEnvironment(env);
            p.start(program, {"--close"});
            QVERIFY(p.waitForFinished(120000));
            const QString out = QString::fromUtf8(p.readAllStandardOutput());
            QVERIFY2(!out.contains("MSG\t"), qPrintable(out));
            QVERIFY2(out.contains("SHOWN\tContatos\t"), qPrintable(out + p.readAllStandardError()));
        }
        QVERIFY(QFileInfo::exists(home.filePath(".config/listavo/config.ini")));
        QVERIFY(QFileInfo::exists(home.filePath(".local/share/listavo/dados/base.fdb")));
        // Nothing of the user's went beside the program.
        QCOMPARE(QDir(folder.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries),
                 QStringList({QString::fromLatin1(platform::kInstalledMarker), name}));
    }

private:
    static shell::StationPaths installedPaths(const QTemporaryDir& home) {
        shell::StationPaths p;
        p.installed = true;
        p.configFile = home.filePath("config/listavo/config.ini");
        p.logFile = home.filePath("config/listavo/logDB.ini");
        p.dataFolder = home.filePath("share/listavo");
        p.loginFolder = home.path();
        return p;
    }
    // The first column of the first row of `sql` on the database file.
    static std::unique_ptr<db::Database> attach(const QString& base) {
        auto d = std::make_unique<db::Database>();
        d->databaseName = base;
        d->login = testdb::login();
        d->connect();
        return d;
    }
    static QVariant first(const QString& base, const QString& sql) {
        const auto d = attach(base);
        db::Transaction t(*d);
        db::Query q(t, sql);
        q.open();
        return q.next() ? q.value(0) : QVariant();
    }
    static int contacts(const QString& base) {
        return first(base, "select count(*) from contatos where cod_contato > 0").toInt();
    }
    static QString version(const QString& base) {
        return first(base, "select valor from opcoes where cod_opcao = 0").toString();
    }
    static void addContact(const QString& base) {
        const auto d = attach(base);
        db::Transaction t(*d);
        db::Query(t, "insert into contatos (cod_contato, nome) values (1, 'Ana')").exec();
        t.commit();
    }
};

QTEST_MAIN(TestInstalledStation)
#include "tst_installed_station.moc"
