// The access password at start-up of the real program (the start-up code run in a process of its
// own by senha_test_helper, which types into the login), against a real database.
#include "data/db.h"
#include "data/schema.h"
#include "shell/senha_hash.h"
#include "support/testdb.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

class TstSenhaStartup : public QObject {
    Q_OBJECT
    QTemporaryDir work;
    QString modelo;
    db::Login login;

    static QString bin() { return qEnvironmentVariable("LISTAVO_BIN"); }

    QString guardada(const QString& base) {
        db::Database d;
        d.databaseName = base;
        d.login = login;
        d.connect();
        db::Transaction t(d);
        db::Query q(t, QStringLiteral("select valor from opcoes where cod_opcao = 1"));
        q.open();
        const QString v = q.next() ? q.asString(QStringLiteral("VALOR")) : QString();
        t.commit();
        d.disconnect();
        return v;
    }
    void guarda(const QString& base, const QString& valor) {
        db::Database d;
        d.databaseName = base;
        d.login = login;
        d.connect();
        db::Transaction t(d);
        db::Query q(t, QStringLiteral("update opcoes set valor = :v where cod_opcao = 1"));
        q.bind(QStringLiteral("v"), valor);
        q.exec();
        t.commit();
        d.disconnect();
    }

private slots:
    void initTestCase() {
        QVERIFY2(!bin().isEmpty(), "LISTAVO_BIN is not set");
        testdb::useBuildEngine();
        login = testdb::login();
        modelo = work.filePath("modelo.fdb");
        db::Database d;
        db::createDatabase(d, modelo, login);
        d.disconnect();
    }

    void loginAtStart_data() {
        QTest::addColumn<QString>("guardado");
        QTest::addColumn<QString>("digitar");
        QTest::addColumn<QString>("respostas");
        QTest::addColumn<QStringList>("mensagens");
        QTest::addColumn<bool>("mostrou");
        const QString hash = shell::senha::Gera_Hash(QStringLiteral("SEGREDO"));
        const QString sair = QStringLiteral("MSG\t3\tVocê realmente deseja sair do sistema?");
        const QString invalida = QStringLiteral("MSG\t1\tSenha inválida.");
        QTest::newRow("no password: no login") << ""
                                               << ""
                                               << "" << QStringList() << true;
        QTest::newRow("wrong, then right in lower case") << hash << "segred|segredo"
                                                         << "" << QStringList{invalida} << true;
        QTest::newRow("closed, Não, then right") << hash << "<fechar>|segredo"
                                                 << "n" << QStringList{sair} << true;
        QTest::newRow("closed, Sim: no main window") << hash << "<fechar>"
                                                     << "s" << QStringList{sair} << false;
        QTest::newRow("older plain value") << "ANTIGA"
                                           << "antiga"
                                           << "" << QStringList() << true;
    }
    void loginAtStart() {
        QFETCH(QString, guardado);
        QFETCH(QString, digitar);
        QFETCH(QString, respostas);
        QFETCH(QStringList, mensagens);
        QFETCH(bool, mostrou);
        QTemporaryDir dir;
        const QString nome =
            QStringLiteral("lvsenha%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
        const QString programa = dir.filePath(nome), dados = dir.filePath("dados"),
                      base = dados + "/base.fdb";
        QVERIFY(QDir().mkpath(dados));
        QVERIFY(QFile::copy(QStringLiteral(SENHA_TEST_HELPER), programa));
        QFile::setPermissions(programa, QFile::permissions(QStringLiteral(SENHA_TEST_HELPER)));
        QVERIFY(QFile::copy(bin() + "/database.ini", dir.filePath("database.ini")));
        QVERIFY(QFile::copy(modelo, base));
        guarda(base, guardado);
        {
            QFile f(dir.filePath("config.ini"));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write((base + "\r\n" + dados + "/\r\n").toLocal8Bit());
        }
        QProcess p;
        p.setWorkingDirectory(dir.path());
        p.start(programa, {"--digitar", digitar, "--respostas", respostas});
        if (!p.waitForFinished(120000)) {
            p.kill();
            p.waitForFinished();
            QFAIL("the program did not end");
        }
        const QStringList linhas =
            QString::fromUtf8(p.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        QStringList msgs;
        for (const QString& l : linhas)
            if (l.startsWith("MSG\t")) msgs << l;
        QCOMPARE(msgs, mensagens);
        QVERIFY(!linhas.contains("STUCK"));
        QCOMPARE(linhas.contains("SHOWN"), mostrou);
        if (guardado == QLatin1String("ANTIGA")) QVERIFY(shell::senha::E_Hash(guardada(base)));
    }
};

QTEST_MAIN(TstSenhaStartup)
#include "tst_senha_startup.moc"
