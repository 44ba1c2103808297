// The database maker, run as users run it: interrupted by a signal it leaves no half-made
// database behind; refused by the server for want of permission it says what to change.
#include "testdb.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString maker() {
    return qEnvironmentVariable("LISTAVO_BIN") + "/listavo-db";
}

} // namespace

class ListavoDbTest : public QObject {
    Q_OBJECT
private slots:
    void interruptedLeavesNoDatabase_data();
    void interruptedLeavesNoDatabase();
    void permissionDeniedNamesTheServiceUser();
    void upgradeAddsWhatAnOlderDatabaseLacks();
};

void ListavoDbTest::interruptedLeavesNoDatabase_data() {
    QTest::addColumn<QString>("signal");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("Ctrl+C") << "INT" << 128 + 2;
    QTest::newRow("kill") << "TERM" << 128 + 15;
    QTest::newRow("logout") << "HUP" << 128 + 1;
}

void ListavoDbTest::interruptedLeavesNoDatabase() {
    QFETCH(QString, signal);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    const QString file = dir.filePath("base.fdb");
    QProcess p;
    p.start(maker(), {"create", file, "--demo", "500000"});
    QVERIFY(p.waitForStarted());
    // Interrupted while the demo contacts go in, the schema already committed.
    QByteArray out;
    QElapsedTimer waited;
    waited.start();
    while (!out.contains("Base de dados criada") && p.state() == QProcess::Running &&
           waited.elapsed() < 60000) {
        p.waitForReadyRead(1000);
        out += p.readAllStandardOutput();
    }
    QVERIFY2(out.contains("Base de dados criada"), p.readAllStandardError().constData());
    QCOMPARE(p.state(), QProcess::Running);
    QCOMPARE(QProcess::execute("kill", {"-" + signal, QString::number(p.processId())}), 0);
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), exitCode);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains("A base de dados incompleta foi removida"), qPrintable(err));
    QVERIFY(!QFileInfo::exists(file));
}

// A database made before the descending name index and the opt-out table gets them, once; a second
// run changes nothing.
void ListavoDbTest::upgradeAddsWhatAnOlderDatabaseLacks() {
    QTemporaryDir dir;
    const QString file = dir.filePath("base.fdb");
    QCOMPARE(QProcess::execute(maker(), {"create", file}), 0);
    testdb::useBuildEngine();
    // One statement on an attachment of its own; a select gives its first value.
    auto executa = [&](const QString& sql) {
        db::Database base;
        base.databaseName = file;
        base.login = testdb::login();
        base.connect();
        db::Transaction t(base);
        db::Query q(t, sql);
        q.exec();
        const int valor = q.fieldCount() > 0 ? q.value(0).toInt() : 0;
        t.commit();
        return valor;
    };
    auto indices = [&] {
        return executa("select count(*) from rdb$indices where rdb$index_name = 'IDX_CONTATOS_NOME_DESC'");
    };
    auto tabelas = [&] {
        return executa("select count(*) from rdb$relations where rdb$relation_name = 'DESCADASTROS'");
    };
    executa("drop index IDX_CONTATOS_NOME_DESC");
    executa("drop table DESCADASTROS");
    QCOMPARE(indices(), 0);
    QCOMPARE(tabelas(), 0);
    const QList<QStringList> rodadas{{"Tabela criada: DESCADASTROS", "Índice criado: IDX_CONTATOS_NOME_DESC"},
                                     {"já está atualizada"}};
    for (const QStringList& esperados : rodadas) {
        QProcess p;
        p.start(maker(), {"upgrade", file});
        QVERIFY(p.waitForFinished(60000));
        QCOMPARE(p.exitCode(), 0);
        const QString saida = QString::fromUtf8(p.readAllStandardOutput());
        for (const QString& esperado : esperados)
            QVERIFY2(saida.contains(esperado), qPrintable(saida));
        QCOMPARE(indices(), 1);
        QCOMPARE(tabelas(), 1);
    }
    // The table the upgrade made takes entries as one made by the schema does.
    executa("insert into DESCADASTROS (EMAIL, DATA, MOTIVO, ESTACAO) values ('a@b.c', current_timestamp, "
            "'Pedido do contato', 'estacao')");
    QCOMPARE(executa("select count(*) from DESCADASTROS"), 1);
    QProcess falta;
    falta.start(maker(), {"upgrade", dir.filePath("nenhuma.fdb")});
    QVERIFY(falta.waitForFinished(60000));
    QCOMPARE(falta.exitCode(), 1);
}

void ListavoDbTest::permissionDeniedNamesTheServiceUser() {
    if (testdb::server().isEmpty()) QSKIP("no Firebird server for this run (LISTAVO_TEST_SERVER)");
    // A folder of ours, private: the server's own user may not write in it.
    QTemporaryDir dir;
    QProcess p;
    p.start(maker(), {"create", testdb::server() + ":" + dir.filePath("base.fdb")});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 1);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains("Permission denied"), qPrintable(err));
    QVERIFY2(err.contains("chown firebird:firebird " + dir.path()), qPrintable(err));
    QVERIFY(!QFileInfo::exists(dir.filePath("base.fdb")));
}

QTEST_GUILESS_MAIN(ListavoDbTest)
#include "tst_listavo_db.moc"
