// The database maker, run as users run it: it makes the database under a temporary name and
// renames it when complete, so interrupted by a signal, or dying midway, it leaves nothing under
// the final name; refused by the server for want of permission it says what to change.
#include "testdb.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

QString maker() {
    return qEnvironmentVariable("LISTAVO_BIN") + "/listavo-db";
}

// Starts `create <file> --demo <n>` and waits until the schema is in and the contacts go in;
// returns the temporary name the maker works under.
QString criaAteOsContatos(QProcess& p, const QString& file, int contatos) {
    p.start(maker(), {"create", file, "--demo", QString::number(contatos)});
    if (!p.waitForStarted()) return {};
    QByteArray out;
    QElapsedTimer waited;
    waited.start();
    while (!out.contains("Esquema criado em ") && p.state() == QProcess::Running && waited.elapsed() < 60000) {
        p.waitForReadyRead(1000);
        out += p.readAllStandardOutput();
    }
    const int at = out.indexOf("Esquema criado em ");
    if (at < 0) return {};
    const int fim = out.indexOf('\n', at);
    return QString::fromUtf8(out.mid(at + 18, fim - at - 18));
}

// The files in a folder.
QStringList arquivos(const QTemporaryDir& dir) {
    return QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
}

// One statement on an attachment of its own to `file`; a select gives its first value.
int executa(const QString& file, const QString& sql) {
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
}

} // namespace

class ListavoDbTest : public QObject {
    Q_OBJECT
private slots:
    void interruptedLeavesNoDatabase_data();
    void interruptedLeavesNoDatabase();
    void completeDatabaseValidates();
    void permissionDeniedNamesTheServiceUser();
    void upgradeAddsWhatAnOlderDatabaseLacks();
    void upgradeAddsConsentAndNotDuplicates();
    void upgradeWidensColumns();
};

// Interrupted while the demo contacts go in (the schema already committed), the maker removes
// its temporary database; dying midway (a bus error, the out-of-memory killer) it cannot clean up,
// and what it leaves is its temporary file. Never a database under the name the programs open.
void ListavoDbTest::interruptedLeavesNoDatabase_data() {
    QTest::addColumn<QString>("signal");
    QTest::addColumn<int>("exitCode"); // -1: the process dies of the signal
    QTest::newRow("Ctrl+C") << "INT" << 128 + 2;
    QTest::newRow("kill") << "TERM" << 128 + 15;
    QTest::newRow("logout") << "HUP" << 128 + 1;
    QTest::newRow("bus error") << "BUS" << -1;
    QTest::newRow("killed") << "KILL" << -1;
}

void ListavoDbTest::interruptedLeavesNoDatabase() {
    QFETCH(QString, signal);
    QFETCH(int, exitCode);
    QTemporaryDir dir;
    const QString file = dir.filePath("base.fdb");
    QProcess p;
    const QString provisorio = criaAteOsContatos(p, file, 500000);
    QVERIFY2(!provisorio.isEmpty(), p.readAllStandardError().constData());
    QVERIFY2(provisorio.startsWith(file + ".criando-"), qPrintable(provisorio));
    QVERIFY(QFileInfo::exists(provisorio));
    QVERIFY(!QFileInfo::exists(file));
    QCOMPARE(p.state(), QProcess::Running);
    QCOMPARE(QProcess::execute("kill", {"-" + signal, QString::number(p.processId())}), 0);
    QVERIFY(p.waitForFinished(60000));
    QVERIFY(!QFileInfo::exists(file));
    if (exitCode < 0) {
        QCOMPARE(p.exitStatus(), QProcess::CrashExit);
        QCOMPARE(arquivos(dir), QStringList{QFileInfo(provisorio).fileName()});
        // A new run is not put off by the leftover, and does not take it for the database.
        QCOMPARE(QProcess::execute(maker(), {"create", file}), 0);
        QVERIFY(QFileInfo::exists(file));
        return;
    }
    QCOMPARE(p.exitStatus(), QProcess::NormalExit);
    QCOMPARE(p.exitCode(), exitCode);
    const QString err = QString::fromUtf8(p.readAllStandardError());
    QVERIFY2(err.contains("A base de dados incompleta foi removida"), qPrintable(err));
    QCOMPARE(arquivos(dir), QStringList());
}

// Complete, the database is under its name, nothing else is left beside it, and the engine's
// full validation finds nothing wrong with it.
void ListavoDbTest::completeDatabaseValidates() {
    QTemporaryDir dir;
    const QString file = dir.filePath("base.fdb");
    QProcess p;
    p.start(maker(), {"create", file, "--demo", "3000"});
    QVERIFY(p.waitForFinished(300000));
    QCOMPARE(p.exitCode(), 0);
    QVERIFY(QString::fromUtf8(p.readAllStandardOutput()).contains("Base de dados criada: " + file));
    QCOMPARE(arquivos(dir), QStringList{"base.fdb"});
    QProcess v;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FIREBIRD", qEnvironmentVariable("LISTAVO_BIN") + "/firebird");
    v.setProcessEnvironment(env);
    v.setProcessChannelMode(QProcess::MergedChannels);
    v.start("gfix", {"-v", "-full", "-n", "-user", "SYSDBA", file});
    QVERIFY(v.waitForFinished(300000));
    const QByteArray relato = v.readAll();
    QCOMPARE(v.exitCode(), 0);
    QVERIFY2(relato.trimmed().isEmpty(), relato.constData());
    testdb::useBuildEngine();
    db::Database base;
    base.databaseName = file;
    base.login = testdb::login();
    base.connect();
    db::Transaction t(base);
    db::Query q(t, "select count(*) from contatos where cod_contato > 0");
    q.open();
    QVERIFY(q.next());
    QCOMPARE(q.value(0).toInt(), 3000);
}

// A database made before the descending name index and the opt-out table gets them, once; a second
// run changes nothing.
void ListavoDbTest::upgradeAddsWhatAnOlderDatabaseLacks() {
    QTemporaryDir dir;
    const QString file = dir.filePath("base.fdb");
    QCOMPARE(QProcess::execute(maker(), {"create", file}), 0);
    testdb::useBuildEngine();
    auto executa = [&](const QString& sql) { return ::executa(file, sql); };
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

// A database made before the consent record and the "not duplicates" pairs gets both, and they work.
void ListavoDbTest::upgradeAddsConsentAndNotDuplicates() {
    QTemporaryDir dir;
    const QString file = dir.filePath("base.fdb");
    QCOMPARE(QProcess::execute(maker(), {"create", file}), 0);
    testdb::useBuildEngine();
    auto executa = [&](const QString& sql) { return ::executa(file, sql); };
    executa("drop table NAO_DUPLICADOS");
    executa("alter table CONTATOS drop BASE_LEGAL, drop DATA_CONSENTIMENTO, drop ORIGEM_CONSENTIMENTO, "
            "drop TEXTO_CONSENTIMENTO");
    executa("insert into contatos (nome) values ('Antigo')");
    executa("insert into contatos (nome) values ('Antigo')");
    QProcess p;
    p.start(maker(), {"upgrade", file});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QString saida = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* esperado : {"Coluna criada: CONTATOS.BASE_LEGAL", "Coluna criada: CONTATOS.TEXTO_CONSENTIMENTO",
                                 "Tabela criada: NAO_DUPLICADOS"})
        QVERIFY2(saida.contains(QString::fromUtf8(esperado)), qPrintable(saida));
    executa("update contatos set base_legal = 'Consentimento', data_consentimento = '2026-05-02' where nome = 'Antigo'");
    executa("insert into nao_duplicados (cod_contato_1, cod_contato_2) select min(cod_contato), max(cod_contato) "
            "from contatos where nome = 'Antigo'");
    QCOMPARE(executa("select count(*) from nao_duplicados where cod > 0"), 1);
    // A pair goes with its contact.
    executa("delete from contatos where nome = 'Antigo'");
    QCOMPARE(executa("select count(*) from nao_duplicados"), 0);
    QProcess denovo;
    denovo.start(maker(), {"upgrade", file});
    QVERIFY(denovo.waitForFinished(60000));
    QVERIFY(QString::fromUtf8(denovo.readAllStandardOutput()).contains("já está atualizada"));
}

// A database made when CEP, BAIRRO and TELEFONE were narrower gets them at their new widths, the
// values they held kept; a second run changes nothing.
void ListavoDbTest::upgradeWidensColumns() {
    QTemporaryDir dir;
    const QString file = dir.filePath("base.fdb");
    QCOMPARE(QProcess::execute(maker(), {"create", file}), 0);
    testdb::useBuildEngine();
    auto executa = [&](const QString& sql) { return ::executa(file, sql); };
    // The columns as an older schema made them (a VARCHAR cannot be narrowed in place).
    executa("alter table CONTATOS drop CEP, drop BAIRRO");
    executa("alter table CONTATOS add CEP VARCHAR(9) DEFAULT '', add BAIRRO VARCHAR(30) DEFAULT ''");
    executa("alter table CONTATOS_TELEFONES drop TELEFONE");
    executa("alter table CONTATOS_TELEFONES add TELEFONE VARCHAR(20) DEFAULT '' NOT NULL");
    executa("insert into contatos (nome, cep, bairro) values ('Antigo', '01001-000', 'Centro')");
    executa("insert into contatos_telefones (cod_contato, telefone, cod_tipo, principal) select cod_contato, "
            "'3222-1234', 1, 'P' from contatos where nome = 'Antigo'");
    auto largura = [&](const char* tabela, const char* coluna) {
        return executa(QStringLiteral("select f.rdb$character_length from rdb$relation_fields rf join rdb$fields f "
                                      "on f.rdb$field_name = rf.rdb$field_source where rf.rdb$relation_name = '%1' "
                                      "and rf.rdb$field_name = '%2'")
                           .arg(QString::fromLatin1(tabela), QString::fromLatin1(coluna)));
    };
    QCOMPARE(largura("CONTATOS", "CEP"), 9);
    QProcess p;
    p.start(maker(), {"upgrade", file});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QString saida = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* esperado : {"Coluna alargada: CONTATOS.CEP (20 caracteres)", "Coluna alargada: CONTATOS.BAIRRO (60 caracteres)",
                                 "Coluna alargada: CONTATOS_TELEFONES.TELEFONE (40 caracteres)"})
        QVERIFY2(saida.contains(QString::fromUtf8(esperado)), qPrintable(saida));
    QCOMPARE(largura("CONTATOS", "CEP"), 20);
    QCOMPARE(largura("CONTATOS", "BAIRRO"), 60);
    QCOMPARE(largura("CONTATOS_TELEFONES", "TELEFONE"), 40);
    QCOMPARE(executa("select count(*) from contatos where cep = '01001-000' and bairro = 'Centro'"), 1);
    QCOMPARE(executa("select count(*) from contatos_telefones where telefone = '3222-1234'"), 1);
    executa("update contatos set cep = 'SW1A 1AA-GB-0001' where nome = 'Antigo'");
    QCOMPARE(executa("select count(*) from contatos where cep = 'SW1A 1AA-GB-0001'"), 1);
    QProcess denovo;
    denovo.start(maker(), {"upgrade", file});
    QVERIFY(denovo.waitForFinished(60000));
    QVERIFY(QString::fromUtf8(denovo.readAllStandardOutput()).contains("já está atualizada"));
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
