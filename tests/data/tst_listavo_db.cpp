// The database maker, run as users run it: it makes the database under a temporary name and
// renames it when complete, so interrupted by a signal, or dying midway, it leaves nothing under
// the final name; refused by the server for want of permission it says what to change.
#include "support/testdb.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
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

// What the engine's full validation finds wrong with a database: empty when nothing.
QString validacao(const QString& file) {
    QProcess v;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("FIREBIRD", qEnvironmentVariable("LISTAVO_BIN") + "/firebird");
    v.setProcessEnvironment(env);
    v.setProcessChannelMode(QProcess::MergedChannels);
    v.start("gfix", {"-v", "-full", "-n", "-user", "SYSDBA", file});
    if (!v.waitForFinished(300000)) return QStringLiteral("gfix did not end");
    const QString relato = QString::fromLocal8Bit(v.readAll()).trimmed();
    if (v.exitCode() != 0) return QStringLiteral("gfix ended with %1: %2").arg(v.exitCode()).arg(relato);
    return relato;
}

// Texts an earlier version stored: Windows-1252 characters that ISO8859_1 would take for control
// codes among them.
const QStringList kNomesAntigos{QStringLiteral("Conceição D'Ávila – “€”"), QStringLiteral("Œuvre Ÿvonne ™"),
                                QStringLiteral("ZÉLIA Müller")};

// A database as an earlier version made it (schema 1: ISO8859_1 holding Windows-1252 bytes), with
// the named contacts, `outros` more, a telephone each, a category and an opt-out.
void criaBaseAntiga(const QString& file, int outros) {
    testdb::useBuildEngine();
    db::Database base;
    base.databaseName = file;
    base.login = testdb::login();
    base.codificacao = db::Database::Codificacao::Windows1252;
    base.create();
    QFile esquema(qEnvironmentVariable("LISTAVO_SOURCE") + "/tests/data/esquema_1.sql");
    if (!esquema.open(QIODevice::ReadOnly)) throw db::Error("sem o esquema antigo");
    base.executeScript(QString::fromUtf8(esquema.readAll()));
    db::Transaction t(base);
    db::Query cat(t, "insert into categorias (nome) values ('Fornecedores') returning cod_categoria");
    cat.exec();
    const int categoria = cat.value(0).toInt();
    db::Query ins(
        t, "insert into contatos (nome, email, cidade, obs) values (:n, :e, :c, :o) returning cod_contato");
    db::Query tel(t, "insert into contatos_telefones (cod_contato, telefone, ddd_ddi, cod_tipo, principal) "
                     "values (:c, :t, '11', 1, 'P')");
    db::Query liga(t, "insert into contatos_categorias (cod_contato, cod_categoria) values (:c, :k)");
    QStringList nomes = kNomesAntigos;
    for (int i = 0; i < outros; ++i)
        nomes << QStringLiteral("Contato %1").arg(i);
    for (int i = 0; i < nomes.size(); ++i) {
        ins.bind("n", nomes[i]);
        ins.bind("e", QStringLiteral("c%1@exemplo.com.br").arg(i));
        ins.bind("c", QStringLiteral("São Paulo"));
        ins.bind("o", QStringLiteral("Nota “%1”").arg(i));
        ins.exec();
        const int k = ins.value(0).toInt();
        tel.bind("c", k);
        tel.bind("t", QStringLiteral("98765-%1").arg(i % 10000, 4, 10, QLatin1Char('0')));
        tel.exec();
        if (i % 2 == 0) {
            liga.bind("c", k);
            liga.bind("k", categoria);
            liga.exec();
        }
        if (i % 5000 == 4999) t.commit();
    }
    db::Query(
        t, "insert into descadastros (email, data, motivo, estacao) values ('fora@x.com', current_timestamp, "
           "'Pedido do contato', 'estação')")
        .exec();
    t.commit();
}

// What a database holds, read as the program reads it: every contact's values and telephone,
// in key order.
QStringList conteudo(const QString& file, db::Database::Codificacao codificacao) {
    db::Database base;
    base.databaseName = file;
    base.login = testdb::login();
    base.codificacao = codificacao;
    base.connect();
    db::Transaction t(base);
    db::Query q(
        t, "select c.cod_contato, c.nome, c.email, c.cidade, c.obs, ct.telefone, ct.ddd_ddi, ct.principal, "
           "(select count(*) from contatos_categorias cc where cc.cod_contato = c.cod_contato) "
           "from contatos c left join contatos_telefones ct on ct.cod_contato = c.cod_contato "
           "order by c.cod_contato");
    q.open();
    QStringList linhas;
    while (q.next()) {
        QStringList l;
        for (int i = 0; i < q.fieldCount(); ++i)
            l << q.value(i).toString();
        linhas << l.join('|');
    }
    return linhas;
}

// `upgrade` run to its end: exit code, standard output and error.
struct Saida {
    int codigo = -1;
    QString out, err;
};
Saida atualiza(const QString& file) {
    QProcess p;
    p.start(maker(), {"upgrade", file});
    Saida s;
    if (!p.waitForFinished(300000)) return s;
    s.codigo = p.exitCode();
    s.out = QString::fromUtf8(p.readAllStandardOutput());
    s.err = QString::fromUtf8(p.readAllStandardError());
    return s;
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
    void upgradeConvertsAnOlderDatabase_data();
    void upgradeConvertsAnOlderDatabase();
    void upgradeInterruptedLeavesTheOldDatabase();
    void upgradeRefusesWhatItWouldNotCarry_data();
    void upgradeRefusesWhatItWouldNotCarry();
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
    const QString relato = validacao(file);
    QVERIFY2(relato.isEmpty(), qPrintable(relato));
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
        return executa(
            "select count(*) from rdb$indices where rdb$index_name = 'IDX_CONTATOS_NOME_BUSCA_DESC'");
    };
    auto tabelas = [&] {
        return executa("select count(*) from rdb$relations where rdb$relation_name in ('DESCADASTROS', "
                       "'RETORNOS_LIDOS', 'RETORNOS_TEMPORARIOS')");
    };
    executa("drop index IDX_CONTATOS_NOME_BUSCA_DESC");
    executa("drop table DESCADASTROS");
    executa("drop table RETORNOS_LIDOS");
    executa("drop table RETORNOS_TEMPORARIOS");
    QCOMPARE(indices(), 0);
    QCOMPARE(tabelas(), 0);
    const QList<QStringList> rodadas{{"Tabela criada: DESCADASTROS",
                                      "Índice criado: IDX_CONTATOS_NOME_BUSCA_DESC",
                                      "Tabela criada: RETORNOS_LIDOS", "Tabela criada: RETORNOS_TEMPORARIOS"},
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
        QCOMPARE(tabelas(), 3);
    }
    // Made in the database's character set, as the schema makes them: any character kept.
    QCOMPARE(executa("select count(*) from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = "
                     "rf.rdb$field_source where rf.rdb$relation_name starting with 'RETORNOS_' and "
                     "f.rdb$character_set_id is not null and f.rdb$character_set_id <> 4"),
             0);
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
    // (The consent text stays: the search keys' trigger keeps it.)
    executa("alter table CONTATOS drop BASE_LEGAL, drop DATA_CONSENTIMENTO, drop ORIGEM_CONSENTIMENTO");
    executa("insert into contatos (nome) values ('Antigo')");
    executa("insert into contatos (nome) values ('Antigo')");
    QProcess p;
    p.start(maker(), {"upgrade", file});
    QVERIFY(p.waitForFinished(60000));
    QCOMPARE(p.exitCode(), 0);
    const QString saida = QString::fromUtf8(p.readAllStandardOutput());
    for (const char* esperado :
         {"Coluna criada: CONTATOS.BASE_LEGAL", "Coluna criada: CONTATOS.ORIGEM_CONSENTIMENTO",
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

// A database of this schema made while CEP, BAIRRO and TELEFONE were narrower (and the keys made
// of them, BAIRRO_BUSCA and DIGITOS) gets them at their new widths, the values and keys they held
// kept, and then takes what the import brings; a second run changes nothing.
void ListavoDbTest::upgradeWidensColumns() {
    QTemporaryDir dir;
    const QString file = dir.filePath("base.fdb");
    testdb::useBuildEngine();
    QFile arquivo(qEnvironmentVariable("LISTAVO_SOURCE") + "/data/schema.sql");
    QVERIFY(arquivo.open(QIODevice::ReadOnly));
    QString esquema = QString::fromUtf8(arquivo.readAll());
    // The columns as that schema made them.
    const std::pair<const char*, const char*> estreitas[] = {
        {"CEP                VARCHAR(20)", "CEP                VARCHAR(9)"},
        {"BAIRRO             VARCHAR(60)", "BAIRRO             VARCHAR(30)"},
        {"ADD BAIRRO_BUSCA VARCHAR(120)", "ADD BAIRRO_BUSCA VARCHAR(60)"},
        {"TELEFONE     VARCHAR(40)", "TELEFONE     VARCHAR(20)"},
        {"DIGITOS      VARCHAR(50)", "DIGITOS      VARCHAR(30)"}};
    for (const auto& [larga, estreita] : estreitas) {
        QVERIFY2(esquema.contains(QLatin1String(larga)), larga);
        esquema.replace(QLatin1String(larga), QLatin1String(estreita));
    }
    {
        db::Database base;
        base.databaseName = file;
        base.login = testdb::login();
        base.create();
        base.executeScript(esquema);
    }
    auto executa = [&](const QString& sql) { return ::executa(file, sql); };
    executa("insert into contatos (nome, cep, bairro) values ('Antigo', '01001-000', 'Jardim São Luís')");
    executa("insert into contatos_telefones (cod_contato, telefone, ddd_ddi, cod_tipo, principal) select "
            "cod_contato, '3222-1234', '11', 1, 'P' from contatos where nome = 'Antigo'");
    auto largura = [&](const char* tabela, const char* coluna) {
        return executa(
            QStringLiteral("select f.rdb$character_length from rdb$relation_fields rf join rdb$fields f "
                           "on f.rdb$field_name = rf.rdb$field_source where rf.rdb$relation_name = '%1' "
                           "and rf.rdb$field_name = '%2'")
                .arg(QString::fromLatin1(tabela), QString::fromLatin1(coluna)));
    };
    QCOMPARE(largura("CONTATOS", "CEP"), 9);
    QCOMPARE(largura("CONTATOS_TELEFONES", "DIGITOS"), 30);
    const Saida s = atualiza(file);
    QVERIFY2(s.codigo == 0, qPrintable(s.err));
    for (const char* esperado :
         {"Coluna alargada: CONTATOS.CEP (20 caracteres)", "Coluna alargada: CONTATOS.BAIRRO (60 caracteres)",
          "Coluna alargada: CONTATOS.BAIRRO_BUSCA (120 caracteres)",
          "Coluna alargada: CONTATOS_TELEFONES.TELEFONE (40 caracteres)",
          "Coluna alargada: CONTATOS_TELEFONES.DIGITOS (50 caracteres)"})
        QVERIFY2(s.out.contains(QString::fromUtf8(esperado)), qPrintable(s.out));
    QCOMPARE(largura("CONTATOS", "CEP"), 20);
    QCOMPARE(largura("CONTATOS", "BAIRRO"), 60);
    QCOMPARE(largura("CONTATOS", "BAIRRO_BUSCA"), 120);
    QCOMPARE(largura("CONTATOS_TELEFONES", "TELEFONE"), 40);
    QCOMPARE(largura("CONTATOS_TELEFONES", "DIGITOS"), 50);
    QCOMPARE(
        executa("select count(*) from contatos where cep = '01001-000' and bairro_busca = 'jardim sao luis'"),
        1);
    QCOMPARE(executa("select count(*) from contatos_telefones where digitos = '1132221234'"), 1);
    // What the narrow columns refused goes in, its keys made by the triggers: a foreign postal code,
    // a district of 60 characters whose key is longer ("ß"), a number of 40 digits with its DDI.
    const QString bairro = QString(59, QLatin1Char('a')) + QStringLiteral("ß");
    executa("update contatos set cep = 'SW1A 1AA-GB-0001', bairro = '" + bairro + "' where nome = 'Antigo'");
    QCOMPARE(executa("select count(*) from contatos where bairro_busca = '" + QString(59, QLatin1Char('a')) +
                     "ss' and cep = 'SW1A 1AA-GB-0001'"),
             1);
    executa("update contatos_telefones set ddd_ddi = '0055119876', telefone = '" +
            QString(40, QLatin1Char('7')) + "' where telefone = '3222-1234'");
    QCOMPARE(executa("select char_length(digitos) from contatos_telefones"), 50);
    const Saida denovo = atualiza(file);
    QCOMPARE(denovo.codigo, 0);
    QVERIFY2(denovo.out.contains("já está atualizada"), qPrintable(denovo.out));
}

// A database of an earlier version is converted whole: its Windows-1252 text comes over as it was
// ("€" stays "€"), every contact gets its search keys and telephone digits, keys go on from where
// they were, and the old file stays beside it, usable. A second run finds nothing to do. The return
// mailbox's tables come over with their rows when the old database had them, empty when not.
void ListavoDbTest::upgradeConvertsAnOlderDatabase_data() {
    QTest::addColumn<bool>("comRetornos");
    QTest::newRow("without the return mailbox's tables") << false;
    QTest::newRow("with the return mailbox's tables") << true;
}

void ListavoDbTest::upgradeConvertsAnOlderDatabase() {
    QFETCH(bool, comRetornos);
    QTemporaryDir dir;
    const QString file = dir.filePath("base.fdb");
    criaBaseAntiga(file, 50);
    // The return mailbox's tables, as an earlier version's upgrade added them.
    const QString estacao = QStringLiteral("Estação “Conceição” – €");
    if (comRetornos) {
        db::Database b;
        b.databaseName = file;
        b.login = testdb::login();
        b.codificacao = db::Database::Codificacao::Windows1252;
        b.connect();
        b.executeScript(
            "CREATE TABLE RETORNOS_LIDOS (CAIXA VARCHAR(40) NOT NULL, IDENTIFICADOR VARCHAR(70) NOT NULL, "
            "DATA TIMESTAMP NOT NULL, ESTACAO VARCHAR(60) DEFAULT '', "
            "CONSTRAINT PK_RETORNOS_LIDOS PRIMARY KEY (CAIXA, IDENTIFICADOR));\n"
            "CREATE TABLE RETORNOS_TEMPORARIOS (EMAIL VARCHAR(254) NOT NULL, SEGUIDOS INTEGER NOT NULL, "
            "ULTIMA VARCHAR(40) DEFAULT '', DATA TIMESTAMP NOT NULL, "
            "CONSTRAINT PK_RETORNOS_TEMPORARIOS PRIMARY KEY (EMAIL));\n");
        db::Transaction t(b);
        db::Query lido(t, "insert into retornos_lidos (caixa, identificador, data, estacao) values "
                          "('imap:retornos@exemplo.com.br', :id, '2026-12-01 10:00', :e)");
        for (const char* id : {"4711", "4712"}) {
            lido.bind("id", QString::fromLatin1(id));
            lido.bind("e", estacao);
            lido.exec();
        }
        db::Query(t, "insert into retornos_temporarios (email, seguidos, ultima, data) values "
                     "('cheia@exemplo.com.br', 2, '4712', '2026-12-01 10:00')")
            .exec();
        t.commit();
    }
    const QStringList antes = conteudo(file, db::Database::Codificacao::Windows1252);
    QVERIFY(antes.size() > 50);
    QVERIFY(antes.join('\n').contains(kNomesAntigos[0]));
    const Saida s = atualiza(file);
    QVERIFY2(s.codigo == 0, qPrintable(s.err));
    QVERIFY2(s.out.contains("CONTATOS: 54 linhas convertidas e conferidas"), qPrintable(s.out));
    QVERIFY2(s.out.contains("Base de dados convertida: " + file), qPrintable(s.out));
    QCOMPARE(conteudo(file, db::Database::Codificacao::Utf8), antes);
    QStringList guardas = QDir(dir.path()).entryList({"base.fdb.antes-da-conversao-*"}, QDir::Files);
    QCOMPARE(guardas.size(), 1);
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files).size(), 2); // nothing half made left
    // The old file, kept, opens as it did.
    QCOMPARE(conteudo(dir.filePath(guardas[0]), db::Database::Codificacao::Windows1252), antes);

    db::Database base;
    base.databaseName = file;
    base.login = testdb::login();
    base.connect();
    QCOMPARE(db::versaoDoEsquema(base), db::Versao_Esquema);
    db::Transaction t(base);
    auto valor = [&](const QString& sql) {
        db::Query q(t, sql);
        q.open();
        return q.next() ? q.value(0) : QVariant();
    };
    QCOMPARE(valor("select trim(rdb$character_set_name) from rdb$database").toString(),
             QStringLiteral("UTF8"));
    QCOMPARE(valor("select nome_busca from contatos where nome starting with 'Concei'").toString(),
             QStringLiteral("conceicao d'avila – “€”"));
    QCOMPARE(
        valor("select count(*) from contatos where nome_busca like '%' || texto_busca('ZELIA MULLER') || '%'")
            .toInt(),
        1);
    QCOMPARE(valor("select count(*) from contatos where cod_contato > 0 and nome_busca is null").toInt(), 0);
    QCOMPARE(valor("select first 1 digitos from contatos_telefones order by cod_telefone").toString(),
             QStringLiteral("11987650000"));
    QCOMPARE(valor("select count(*) from descadastros").toInt(), 1);
    // The columns imported lists need, at their full widths (the old schema had them narrower).
    for (const auto& [coluna, caracteres] :
         {std::pair{"CEP", 20}, {"BAIRRO", 60}, {"BAIRRO_BUSCA", 120}, {"TELEFONE", 40}, {"DIGITOS", 50}})
        QCOMPARE(valor(QStringLiteral("select max(f.rdb$character_length) from rdb$relation_fields rf join "
                                      "rdb$fields f on f.rdb$field_name = rf.rdb$field_source where "
                                      "rf.rdb$relation_name in ('CONTATOS', 'CONTATOS_TELEFONES') and "
                                      "rf.rdb$field_name = '%1'")
                           .arg(QLatin1String(coluna)))
                     .toInt(),
                 caracteres);
    // The return mailbox's tables, there whether the old database had them or not, with its rows.
    QCOMPARE(valor("select count(*) from retornos_lidos where estacao = '" + estacao + "'").toInt(),
             comRetornos ? 2 : 0);
    QCOMPARE(valor("select count(*) from retornos_temporarios where seguidos = 2").toInt(),
             comRetornos ? 1 : 0);
    QCOMPARE(valor("select count(*) from rdb$relation_fields rf join rdb$fields f on f.rdb$field_name = "
                   "rf.rdb$field_source where rf.rdb$relation_name starting with 'RETORNOS_' and "
                   "f.rdb$character_set_id = 4")
                 .toInt(),
             5);
    // New keys above every old one, and any character stored.
    const int maior = valor("select max(cod_contato) from contatos").toInt();
    db::Query ins(t, "insert into contatos (nome) values (:n) returning cod_contato");
    ins.bind("n", QStringLiteral("Maria 🌸"));
    ins.exec();
    QVERIFY(ins.value(0).toInt() > maior);
    t.rollback();
    base.disconnect();

    const Saida denovo = atualiza(file);
    QCOMPARE(denovo.codigo, 0);
    QVERIFY2(denovo.out.contains("já está atualizada"), qPrintable(denovo.out));
    const QString relato = validacao(file);
    QVERIFY2(relato.isEmpty(), qPrintable(relato));
}

// Ctrl+C while the rows go over: the old database is as it was and opens again, and nothing of the
// new one is left.
void ListavoDbTest::upgradeInterruptedLeavesTheOldDatabase() {
    QTemporaryDir dir;
    const QString file = dir.filePath("base.fdb");
    criaBaseAntiga(file, 60000);
    const QStringList antes = conteudo(file, db::Database::Codificacao::Windows1252);
    QProcess p;
    p.start(maker(), {"upgrade", file});
    QVERIFY(p.waitForStarted());
    QByteArray out;
    QElapsedTimer espera;
    espera.start();
    while (!out.contains("CONTATOS: ") && p.state() == QProcess::Running && espera.elapsed() < 120000) {
        p.waitForReadyRead(200);
        out += p.readAllStandardOutput();
    }
    QVERIFY2(out.contains("CONTATOS: "), out.constData());
    QCOMPARE(QProcess::execute("kill", {"-INT", QString::number(p.processId())}), 0);
    QVERIFY(p.waitForFinished(120000));
    QCOMPARE(p.exitCode(), 128 + 2);
    QVERIFY(QString::fromUtf8(p.readAllStandardError()).contains("Interrompido"));
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"base.fdb"});
    QCOMPARE(conteudo(file, db::Database::Codificacao::Windows1252), antes);
}

// What the conversion would not carry over, or could not do safely, leaves the database alone: a
// station connected, a table of someone else's, a schema newer than this version's.
void ListavoDbTest::upgradeRefusesWhatItWouldNotCarry_data() {
    QTest::addColumn<QString>("caso");
    QTest::addColumn<QString>("mensagem");
    QTest::newRow("in use") << "conectada"
                            << "está em uso";
    QTest::newRow("someone else's table") << "tabela"
                                          << "a tabela ou visão EXTRA";
    QTest::newRow("newer schema") << "nova"
                                  << "mais novo que o desta versão";
}

void ListavoDbTest::upgradeRefusesWhatItWouldNotCarry() {
    QFETCH(QString, caso);
    QFETCH(QString, mensagem);
    QTemporaryDir dir;
    const QString file = dir.filePath("base.fdb");
    const auto cod =
        caso == "nova" ? db::Database::Codificacao::Utf8 : db::Database::Codificacao::Windows1252;
    if (caso == "nova") {
        QCOMPARE(QProcess::execute(maker(), {"create", file}), 0);
        testdb::useBuildEngine();
        executa(file, "update opcoes set valor = '3' where cod_opcao = 2");
    } else {
        criaBaseAntiga(file, 10);
    }
    if (caso == "tabela") {
        db::Database b;
        b.databaseName = file;
        b.login = testdb::login();
        b.codificacao = cod;
        b.connect();
        b.executeScript("create table extra (x integer)");
    }
    const QStringList antes = conteudo(file, cod);
    db::Database estacao;
    if (caso == "conectada") {
        estacao.databaseName = file;
        estacao.login = testdb::login();
        estacao.codificacao = cod;
        estacao.connect();
    }
    const Saida s = atualiza(file);
    QCOMPARE(s.codigo, 1);
    QVERIFY2(s.err.contains(mensagem), qPrintable(s.err));
    QVERIFY2(s.err.contains("nada foi alterado", Qt::CaseInsensitive), qPrintable(s.err));
    if (estacao.connected()) {
        // The station works on as before.
        db::Transaction t(estacao);
        db::Query q(t, "select count(*) from contatos");
        q.open();
        QVERIFY(q.next());
        estacao.disconnect();
    }
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"base.fdb"});
    QCOMPARE(conteudo(file, cod), antes);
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
