// The record writers and the lookup lists, against real databases; the cross-station refresh
// with two processes on the test server.
#include "data/grid/lista_util.h"
#include "data/grid/list_read.h"
#include "data/modules/combos.h"
#include "data/modules/modules.h"
#include "data/sql_util.h"
#include "support/testdb.h"

#include <QAction>
#include <QProcess>
#include <QThread>
#include <QtTest>
#include <thread>

namespace {

// Returns -1 when there is no row, so an empty result stays apart from a count of 0. It reads
// through the transaction passed in, so the answer includes that transaction's own uncommitted
// work; the tests choose between a writer's transaction and a separate one for that reason.
int scalar(db::Transaction& t, const QString& sql) {
    db::Query q(t, sql);
    q.open();
    return q.next() ? q.value(0).toInt() : -1;
}

QStringList names(ListQuery& q, const QString& field = QStringLiteral("nome")) {
    // The loop below goes only by the rows already fetched, so the rest must be brought in first
    // or a longer list would compare short.
    q.fetchAll();
    QStringList out;
    for (int r = 0; r < q.fetchedCount(); ++r)
        out << q.value(r, field).toString();
    return out;
}

// Opens a transaction of its own at each call, so it reads the stamp as committed at that moment,
// whatever the station's transactions have open. A table without a row gives an invalid QDateTime.
QDateTime stamp(db::Database& d, const QString& tabela) {
    db::Transaction t(d);
    db::Query q(t, "select data from atualizacoes_combos where tabela = :t");
    q.bind("t", tabela);
    q.open();
    return q.next() ? q.value(0).toDateTime() : QDateTime();
}

// The list runner without windows: the copies need only its query handling.
struct Lista : ListaUtil {
    void OnMouseWheelDown_Grid(QObject*, Qt::KeyboardModifiers, QPoint, bool&) override {}
    void OnMouseWheelUp_Grid(QObject*, Qt::KeyboardModifiers, QPoint, bool&) override {}
    void OnKeyPress_Pesquisa_Grid(QObject*, QChar&) override {}
};

// One station: connection, reading and writing transactions, the modules and the registry.
struct Station {
    // The order matters: the registry gets its database before Modulos is built around a pointer
    // to it, and the combo lists are opened last, when the modules that own them exist. The
    // database is held by reference, so it must outlive the Station; the tests declare the
    // TempDatabase first for that.
    explicit Station(db::Database& d) : trans(d), transUp(d) {
        registro.setDatabase(&d);
        ModulosContexto ctx;
        ctx.util = &util;
        ctx.lista = &lista;
        ctx.registro = &registro;
        ctx.atualizarListas = &atualizar;
        // Counts the refreshes that the writers trigger, so a test can tell one refresh for a save
        // from none.
        QObject::connect(&atualizar, &QAction::triggered, [this] { ++refreshes; });
        modulos = std::make_unique<Modulos>(d, trans, transUp, ctx);
        registro.SQL_Open_Combos(QString());
    }
    // Members are destroyed in reverse order, so modulos, declared last, goes before the
    // transactions, helpers and registry it was given.
    db::Transaction trans, transUp;
    SqlUtil util;
    Lista lista;
    Registro_Combos registro;
    QAction atualizar{nullptr};
    int refreshes = 0;
    std::unique_ptr<Modulos> modulos;
};

// The values are matched by position with the writer's text arguments, v[0] to v[16]; the name
// sits at 13 and the notes at 14. A value added or moved here shifts the ones after it into other
// fields without a compile error, as they are all texts.
QStringList contato(const QString& nome) {
    // BAIRRO .. SITE in the writer's alphabetical order.
    return {"Centro", "Gerente", "01001-000",  "São Paulo", "",
            "",       "",        "a@b.com.br", "ACME",      "Rua A, 1",
            "SP",     "Sr.",     "",           nome,        "linha 1\r\nlinha 2",
            "Brasil", ""};
}

// Returns what the writer returns: the key of the row written, or -2 for an update without a
// positive key. An insert passes -1 as codigo, since the database makes the key. With commit false
// the row stays open in the writing transaction.
int insereContato(Station& s, bool alterar, int codigo, const QDateTime& aniversario, const QString& nome,
                  bool commit = true) {
    const QStringList v = contato(nome);
    return s.modulos->DmContatos.Insere_Altera(true, commit, alterar, codigo, aniversario, v[0], v[1], v[2],
                                               v[3], v[4], v[5], v[6], v[7], v[8], v[9], v[10], v[11], v[12],
                                               v[13], v[14], v[15], v[16]);
}

} // namespace

class ModulesTest : public QObject {
    Q_OBJECT
private slots:
    // QtTest runs this once before the first test. The child processes leave main before a test
    // object exists, so writer and stationA make the same call themselves.
    void initTestCase() { testdb::useBuildEngine(); }
    void contactWriter();
    void updateWithoutKeyWritesNothing();
    void copyStaysUncommittedUnderKeyZero();
    void mainTelephone();
    void categoryInsertReopensOwnListsAndRenameStampsNothing();
    void monitorStampsByTableName();
    void monitorWaitsWhileWorkRunsApart();
    void olderDatabaseGainsRegistryRows();
    void twoStationsOnServer();
    void concurrentInsertsKeepTheirOwnKeys();
    void keyOfOwnInsertWhenAnotherCommitsBetween();
    void saveWaitsForAnotherStationsSave_data();
    void saveWaitsForAnotherStationsSave();
};

void ModulesTest::contactWriter() {
    testdb::TempDatabase tdb;
    Station s(tdb.database());
    const int k = insereContato(s, false, -1, QDateTime(QDate(1900, 1, 1), QTime(0, 0)), "Ana D'Ávila");
    // The new row has the highest key in the table, as the only other contact is the schema's row
    // 0, so the key returned can be checked against the maximum.
    QCOMPARE(k, s.util.SQL_Get_Max("contatos", "cod_contato", s.trans));
    QCOMPARE(s.refreshes, 1);
    // The reference is to a query that SqlUtil shares among its keyed reads, so the checks on this
    // row must be done before the next SQL_Abre_Por_PK.
    db::Query& row = s.util.SQL_Abre_Por_PK("contatos", k, s.trans);
    QCOMPARE(row.asString("nome"), QStringLiteral("Ana D'Ávila"));
    QCOMPARE(row.asString("obs"), QStringLiteral("linha 1\r\nlinha 2"));
    QCOMPARE(row.asString("inscricao_estadual"), QString(""));
    // asString gives an empty text for null as well, so only the raw value shows that an empty
    // field was stored as empty.
    QVERIFY(!row.value("inscricao_estadual").isNull());
    QVERIFY(row.isNull("data_aniversario")); // exactly 01/01/1900 is no birthday
    // One day past the date that means no birthday. This pins the limit: 01/01/1900 becomes null,
    // 02/01/1900 is kept as a date.
    QCOMPARE(insereContato(s, true, k, QDateTime(QDate(1900, 1, 2), QTime(0, 0)), "Ana"), k);
    QCOMPARE(s.util.SQL_Abre_Por_PK("contatos", k, s.trans).value("data_aniversario").toDate(),
             QDate(1900, 1, 2));
    // The row holds 02/01/1900 from the update before, so the null below shows that an invalid
    // QDateTime clears the field; a writer that skipped it would leave the old date.
    QCOMPARE(insereContato(s, true, k, QDateTime(), "Ana"), k);
    QVERIFY(s.util.SQL_Abre_Por_PK("contatos", k, s.trans).isNull("data_aniversario"));
    // Lists never show keys of 0 and below.
    Registro_Combos::Reabre_Query(&s.modulos->DmContatos.Qy_Lista);
    QCOMPARE(names(s.modulos->DmContatos.Qy_Lista, "cod_contato"), QStringList{QString::number(k)});
}

// An update under key 0 or -1 must return -2 before a statement is sent, with no refresh either.
void ModulesTest::updateWithoutKeyWritesNothing() {
    testdb::TempDatabase tdb;
    Station s(tdb.database());
    // Made after the Station, whose own opening statements would otherwise be counted.
    QSignalSpy monitor(tdb.database().monitor(), &db::StatementMonitor::statementExecuted);
    QCOMPARE(insereContato(s, true, 0, QDateTime(), "X"), -2);
    QCOMPARE(s.modulos->DmCategorias.Insere_Altera(true, true, true, -1, "X"), -2);
    QCOMPARE(s.modulos->DmContatos_Categorias.Insere_Altera(true, true, 0, 1, 1), -2);
    QCOMPARE(s.modulos->DmContatos_Telefones.Insere_Altera(true, true, 0, 1, 1, "", "", "1"), -2);
    QCOMPARE(monitor.count(), 0);
    QCOMPARE(s.refreshes, 0);
}

// The copies are written under owner 0 in each module's own transaction, so the caller can still
// drop them all with a rollback. The test looks from inside those transactions, then from outside,
// then after the rollback.
void ModulesTest::copyStaysUncommittedUnderKeyZero() {
    testdb::TempDatabase tdb;
    Station s(tdb.database());
    const int k = insereContato(s, false, -1, QDateTime(), "Origem");
    auto& cats = s.modulos->DmContatos_Categorias;
    auto& tels = s.modulos->DmContatos_Telefones;
    QStringList nomes{"A", "B", "C"};
    // The inner call commits the category and returns its key, which goes straight into the link
    // to contact k.
    for (const QString& n : nomes)
        cats.Insere_Altera(true, false, -1, s.modulos->DmCategorias.Insere_Altera(false, true, false, -1, n),
                           k);
    tels.Insere_Altera(false, false, -1, k, 1, "11", "P", "9999-0000");
    // The first telephone was left uncommitted; this one commits both together.
    tels.Insere_Altera(true, false, -1, k, 2, "", "", "3333-4444");

    cats.Copia(k, 0);
    tels.Copia(k, 0);
    QCOMPARE(scalar(cats.Trans_Categorias, "select count(*) from contatos_categorias where cod_contato = 0"),
             3);
    // Each half of the condition finds one of the two copies: 'P' the main telephone, the empty
    // ddd_ddi the second. The count of 2 therefore also shows that the values came along.
    QCOMPARE(scalar(tels.Trans_Telefones, "select count(*) from contatos_telefones where cod_contato = 0 and "
                                          "(principal = 'P' or ddd_ddi = '')"),
             2);
    // A separate transaction is needed here, because the modules' own transactions see their
    // copies whether committed or not.
    db::Transaction other(tdb.database());
    QCOMPARE(scalar(other, "select count(*) from contatos_categorias where cod_contato = 0"), 0);
    QCOMPARE(scalar(other, "select count(*) from contatos_telefones where cod_contato = 0"), 0);
    cats.Trans_Categorias.rollback();
    tels.Trans_Telefones.rollback();
    // The rollback may take only the copies under 0; the two originals under k were committed
    // earlier.
    QCOMPARE(
        scalar(other, "select count(*) from contatos_telefones where cod_contato = " + QString::number(k)),
        2);
}

// Moving the main mark takes two statements: Zera_Principal blanks it on the contact's telephones,
// then the single-field update sets it on t2. Both run uncommitted in Trans_Telefones and are
// committed as one, so no other station sees the contact between the two without a main telephone.
void ModulesTest::mainTelephone() {
    testdb::TempDatabase tdb;
    Station s(tdb.database());
    const int k = insereContato(s, false, -1, QDateTime(), "Tel");
    auto& tels = s.modulos->DmContatos_Telefones;
    const int t1 = tels.Insere_Altera(false, false, -1, k, 1, "", "P", "1");
    const int t2 = tels.Insere_Altera(false, false, -1, k, 1, "", "", "2");
    QVERIFY(t2 > t1);
    tels.Zera_Principal(false, k);
    s.util.SQL_Up_Campo_Especifico(false, "contatos_telefones", "principal", "P", t2, tels.Trans_Telefones);
    tels.Trans_Telefones.commit();
    QCOMPARE(scalar(s.trans, "select cod_telefone from contatos_telefones where principal = 'P'"), t2);
    // Firebird pads the shorter text with blanks when it compares, so ' ' also matches an empty
    // text, but it does not match a null. Only t1 is left to count, as t2 now holds 'P'.
    QCOMPARE(scalar(s.trans, "select count(*) from contatos_telefones where principal = ' '"),
             1); // blank, not null
}

// Both an insert and a rename reopen this station's own list at once, but only the insert moves
// the CATEGORIAS stamp that other stations poll.
void ModulesTest::categoryInsertReopensOwnListsAndRenameStampsNothing() {
    testdb::TempDatabase tdb;
    Station s(tdb.database());
    ListQuery& combos = s.modulos->DmCategorias.Qy_Combos;
    QVERIFY(combos.isOpen());
    QCOMPARE(names(combos), QStringList());
    const QDateTime created = stamp(tdb.database(), "CATEGORIAS");
    // Puts time between the two stamps; if both fell on the same instant, the strict comparison
    // below would fail.
    QTest::qWait(20);
    const int k =
        s.modulos->DmCategorias.Insere_Altera(true, true, false, -1, QStringLiteral("Fornecedores"));
    QCOMPARE(names(combos), QStringList{"Fornecedores"}); // at once, without a poll
    // The stamp is written after control returns to the event loop and not inside the insert, so
    // the check has to retry while events run.
    QTRY_VERIFY(stamp(tdb.database(), "CATEGORIAS") > created);
    // Lets a stamp still queued from the insert be written before the next reading; written later,
    // it would pass for one made by the rename.
    QCoreApplication::processEvents();
    const QDateTime before = stamp(tdb.database(), "CATEGORIAS");
    s.modulos->DmCategorias.Insere_Altera(true, true, true, k, QStringLiteral("Fornecedores Locais"));
    QCOMPARE(names(combos), QStringList{"Fornecedores Locais"});
    // Gives a stamp queued by the rename time to be written. Without the wait the two readings
    // would be equal even if the rename did stamp.
    QTest::qWait(50);
    QCOMPARE(stamp(tdb.database(), "CATEGORIAS"), before);
}

// The statements are only handed to Monitora_SQL as text, none is run. A delete on the link table
// contatos_categorias counts as a change for CATEGORIAS, while the update of tipos_telefones must
// leave its stamp alone.
void ModulesTest::monitorStampsByTableName() {
    testdb::TempDatabase tdb;
    Station s(tdb.database());
    // Whatever the Station queued while opening runs first, so the readings below are a settled
    // starting point.
    QCoreApplication::processEvents();
    const QDateTime cat = stamp(tdb.database(), "CATEGORIAS"),
                    tipos = stamp(tdb.database(), "TIPOS_TELEFONES");
    QTest::qWait(20);
    s.registro.Monitora_SQL("delete from contatos_categorias where cod_contato = 5");
    s.registro.Monitora_SQL("update tipos_telefones set nome = 'x'");
    QVERIFY(stamp(tdb.database(), "CATEGORIAS") > cat);
    QCOMPARE(stamp(tdb.database(), "TIPOS_TELEFONES"), tipos);
}

// A statement run on the engine's thread while the window waits (a mass deletion) is stamped
// after the wait, once: stamping during it would hold the window until the work ends.
void ModulesTest::monitorWaitsWhileWorkRunsApart() {
    testdb::TempDatabase tdb;
    Station s(tdb.database());
    QCoreApplication::processEvents();
    const QDateTime antes = stamp(tdb.database(), "CATEGORIAS");
    QTest::qWait(20);
    bool chamado = false;
    // The periodic check for other stations' changes is put off the same way.
    s.registro.Ultima_Atualizacao = QDateTime();
    // Starts as true, so the check below fails unless the timer's code ran and found
    // Ultima_Atualizacao still invalid.
    bool verificouDuranteAEspera = true;
    // Fires at 60 ms, well inside the 400 ms of work below, so the three calls arrive while
    // executaAParte is waiting. This needs a wait that keeps events running; otherwise chamado
    // would still be false when it returns.
    QTimer::singleShot(60, [&] {
        s.registro.Monitora_SQL("delete from contatos_categorias where cod_contato = 5");
        s.registro.Monitora_SQL("insert into categorias (nome) values ('x')");
        s.registro.Verifica_Atualizacoes();
        verificouDuranteAEspera = s.registro.Ultima_Atualizacao.isValid();
        chamado = true;
    });
    listread::executaAParte([] { std::this_thread::sleep_for(std::chrono::milliseconds(400)); });
    QVERIFY(chamado);
    QVERIFY(!verificouDuranteAEspera);
    // Read after the wait but before the event loop runs again: neither statement may have moved
    // the stamp yet. The retrying checks that follow let events run, and only then must the stamp
    // and the poll catch up.
    QCOMPARE(stamp(tdb.database(), "CATEGORIAS"), antes);
    QTRY_VERIFY(stamp(tdb.database(), "CATEGORIAS") > antes);
    QTRY_VERIFY(s.registro.Ultima_Atualizacao.isValid());
}

// Drops the registry table before a Station is built, so opening must cope with a database that
// lacks it, and then checks that registration fills an empty table again.
void ModulesTest::olderDatabaseGainsRegistryRows() {
    testdb::TempDatabase tdb;
    {
        db::Transaction t(tdb.database());
        db::Query(t, "drop table atualizacoes_combos").exec();
        t.commit();
    }
    Station s(tdb.database());
    // Registration ran while connected here, so it already made the table; make the station as
    // the program does, connection opened after registration, and check the repeat.
    {
        // Emptied and committed, so the 2 rows counted at the end can come only from the
        // Registra_Tabelas call that follows.
        db::Transaction t(tdb.database());
        db::Query(t, "delete from atualizacoes_combos").exec();
        t.commit();
    }
    s.registro.Registra_Tabelas();
    db::Transaction t(tdb.database());
    QCOMPARE(
        scalar(t,
               "select count(*) from atualizacoes_combos where tabela in ('CATEGORIAS', 'TIPOS_TELEFONES')"),
        2);
}

// Station B lives in this process. Station A is this same program started again with --station-a,
// so nothing but the server database connects the two.
void ModulesTest::twoStationsOnServer() {
    if (testdb::server().isEmpty()) QSKIP("no Firebird server for this run (LISTAVO_TEST_SERVER)");
    testdb::TempDatabase tdb(true);
    Station b(tdb.database());
    ListQuery& combos = b.modulos->DmCategorias.Qy_Combos;
    // A failed QVERIFY or QCOMPARE in here leaves only the lambda. The test itself goes on, so
    // later comparisons may fail as a consequence.
    auto runA = [&](const QString& action) {
        QProcess a;
        a.start(QCoreApplication::applicationFilePath(), {"--station-a", tdb.name(), action});
        QVERIFY(a.waitForFinished(60000));
        QCOMPARE(a.exitCode(), 0);
    };
    // Another process (station A) inserts a category; B sees it after its poll, not before.
    runA("insert");
    // A's row is already committed, but an open list keeps the rows it read until a poll finds a
    // newer stamp and reopens it.
    QCOMPARE(names(combos), QStringList());
    b.registro.Verifica_Atualizacoes();
    QCOMPARE(names(combos), QStringList{"Da Estação A"});
    // A rename does not travel.
    runA("rename");
    // The rename moved no stamp, so this poll finds nothing to reopen and B goes on showing the
    // old name.
    b.registro.Verifica_Atualizacoes();
    QCOMPARE(names(combos), QStringList{"Da Estação A"});
    // The poll also runs by itself on its timer.
    runA("insert");
    // The short interval brings the timer's own poll inside the 10-second limit. The reopened list
    // then has two rows: the renamed category and the new one.
    b.registro.timer().setInterval(100);
    QTRY_COMPARE_WITH_TIMEOUT(names(combos).size(), 2, 10000);
}

// Two processes insert contacts with telephones on the same server database at once, as two
// stations saving new contacts do: every telephone must end with the contact it was written for.
void ModulesTest::concurrentInsertsKeepTheirOwnKeys() {
    if (testdb::server().isEmpty()) QSKIP("no Firebird server for this run (LISTAVO_TEST_SERVER)");
    testdb::TempDatabase tdb(true);
    // Gives 300 contacts in all, 600 telephones at two each, and 300 links, which are the totals
    // checked below.
    const int perStation = 150;
    QProcess a, b;
    // Both processes are started before either is waited for; waiting inside this loop would run
    // them one after the other and their inserts would never meet.
    for (auto [p, tag] : {std::pair{&a, "A"}, std::pair{&b, "B"}})
        p->start(QCoreApplication::applicationFilePath(),
                 {"--writer", tdb.name(), tag, QString::number(perStation)});
    for (QProcess* p : {&a, &b}) {
        QVERIFY(p->waitForFinished(120000));
        QVERIFY2(p->exitCode() == 0, p->readAllStandardError().constData());
    }
    db::Transaction t(tdb.database());
    // Contact 0 comes with the schema, so it is kept out of the count.
    QCOMPARE(scalar(t, "select count(*) from contatos where cod_contato > 0"), 2 * perStation);
    QCOMPARE(scalar(t, "select count(*) from contatos_telefones"), 2 * 2 * perStation);
    QCOMPARE(scalar(t, "select count(*) from contatos_categorias"), 2 * perStation);
    // Each telephone is "<contact's name>/<n>"; each link points at the category of the same name.
    QCOMPARE(scalar(t, "select count(*) from contatos_telefones ct join contatos c on c.cod_contato = "
                       "ct.cod_contato where ct.telefone not starting with c.nome || '/'"),
             0);
    // Contact A7 must be linked to category A7. A key that belonged to the other process's row
    // would join two different names and be counted here.
    QCOMPARE(scalar(t, "select count(*) from contatos_categorias cc join contatos c on c.cod_contato = "
                       "cc.cod_contato join categorias g on g.cod_categoria = cc.cod_categoria "
                       "where g.nome <> c.nome"),
             0);
}

// The exact interleaving behind a wrong key: right after this station's insert ran, another
// station inserts into the same table and commits, before this station's writer returns.
void ModulesTest::keyOfOwnInsertWhenAnotherCommitsBetween() {
    testdb::TempDatabase tdb;
    // A second attachment has its own monitor. The handler below listens only to the first one, so
    // B's inserts do not call it again.
    std::unique_ptr<db::Database> other = tdb.attach();
    Station a(tdb.database()), b(*other);
    QString pending;
    // The signal runs the handler directly, inside A's writer, right after the statement ran. The
    // interleaving therefore depends on no thread or timing.
    QObject::connect(
        tdb.database().monitor(), &db::StatementMonitor::statementExecuted, [&](const QString& sql) {
            if (pending.isEmpty() || !sql.startsWith(pending)) return;
            // Cleared before B writes, so B steps in once for each prefix set. An empty pending
            // after A's call shows that the handler was reached; without that check the test could
            // pass with no interleaving at all.
            pending.clear();
            if (sql.startsWith("insert into contatos_telefones"))
                b.modulos->DmContatos_Telefones.Insere_Altera(true, false, -1, 0, 1, "", "", "de B");
            else if (sql.startsWith("insert into contatos_categorias"))
                b.modulos->DmContatos_Categorias.Insere_Altera(true, false, -1, 1, 0);
            else if (sql.startsWith("insert into categorias"))
                b.modulos->DmCategorias.Insere_Altera(false, true, false, -1, "de B");
            else
                insereContato(b, false, -1, QDateTime(), "de B");
        });
    // The parenthesis belongs to the prefix: without it, inserts into contatos_telefones and
    // contatos_categorias would match too.
    pending = "insert into contatos (";
    const int contato = insereContato(a, false, -1, QDateTime(), "de A");
    QVERIFY(pending.isEmpty());
    QCOMPARE(a.util.SQL_Abre_Por_PK("contatos", contato, a.trans).asString("nome"), QStringLiteral("de A"));
    pending = "insert into categorias";
    // A's category stays uncommitted while B commits its own. The commit below comes first because
    // a.trans could not read the row otherwise.
    const int categoria = a.modulos->DmCategorias.Insere_Altera(false, false, false, -1, "de A");
    QVERIFY(pending.isEmpty());
    a.transUp.commit();
    QCOMPARE(a.util.SQL_Abre_Por_PK("categorias", categoria, a.trans).asString("nome"),
             QStringLiteral("de A"));
    pending = "insert into contatos_telefones";
    const int telefone =
        a.modulos->DmContatos_Telefones.Insere_Altera(true, false, -1, contato, 1, "", "", "de A");
    QVERIFY(pending.isEmpty());
    // B's telephone was written for contact 0, so a key taken from B's row would give 0 here
    // instead of contato.
    QCOMPARE(scalar(a.trans, "select cod_contato from contatos_telefones where cod_telefone = " +
                                 QString::number(telefone)),
             contato);
    pending = "insert into contatos_categorias";
    const int ligacao = a.modulos->DmContatos_Categorias.Insere_Altera(true, false, -1, categoria, contato);
    QVERIFY(pending.isEmpty());
    QCOMPARE(scalar(a.trans,
                    "select cod_categoria from contatos_categorias where cod = " + QString::number(ligacao)),
             categoria);
}

// One station of the concurrent test: contacts, each with two telephones and a category of its
// own name, every row written with the key the writers returned, committed contact by contact.
static int writer(const QString& name, const QString& tag, int count) {
    testdb::useBuildEngine();
    // This process has no test object, so a database error goes out as text on stderr and exit
    // code 1; the parent checks the code and shows the text.
    try {
        db::Database d;
        d.databaseName = name;
        d.login = testdb::login();
        d.connect();
        Station s(d);
        for (int i = 0; i < count; ++i) {
            const QString nome = QStringLiteral("%1%2").arg(tag).arg(i);
            const int k = insereContato(s, false, -1, QDateTime(), nome);
            const int cat = s.modulos->DmCategorias.Insere_Altera(false, true, false, -1, nome);
            s.modulos->DmContatos_Categorias.Insere_Altera(true, false, -1, cat, k);
            // Contact A7 gets A7/1, with the main mark, and A7/2. Only the second call commits, so
            // both telephones appear together. The slash lets the parent's check tell A1 from A10,
            // whose telephones also start with A1.
            for (int n = 1; n <= 2; ++n)
                s.modulos->DmContatos_Telefones.Insere_Altera(
                    n == 2, false, -1, k, 1, "11", n == 1 ? "P" : "", nome + "/" + QString::number(n));
        }
        return 0;
    } catch (const db::Error& e) {
        QTextStream(stderr) << e.text() << "\n";
        return 1;
    }
}

// Station A of the two-station test: one write through the modules, then the stamp.
static int stationA(const QString& name, const QString& action) {
    testdb::useBuildEngine();
    try {
        db::Database d;
        d.databaseName = name;
        d.login = testdb::login();
        d.connect();
        Station a(d);
        if (action == "insert") {
            a.modulos->DmCategorias.Insere_Altera(false, true, false, -1, QStringLiteral("Da Estação A"));
        } else {
            // Every action other than insert renames the category with the highest key, which is
            // the one left by an earlier insert run.
            const int k = a.util.SQL_Get_Max("categorias", "cod_categoria", a.trans);
            a.modulos->DmCategorias.Insere_Altera(false, true, true, k, QStringLiteral("Renomeada"));
        }
        // The process ends right after this, so a stamp still queued would be lost and B's poll
        // would find nothing new.
        QCoreApplication::processEvents(); // the stamp is written between user actions
        return 0;
    } catch (const db::Error& e) {
        QTextStream(stderr) << e.text() << "\n";
        return 1;
    }
}

// A save that commits itself waits out a record held for 150 ms, but gives up with an error on one
// that is never released. With commit false it does not wait: it fails although the record would
// be free after the same 150 ms.
void ModulesTest::saveWaitsForAnotherStationsSave_data() {
    QTest::addColumn<bool>("commit");    // the writer commits its own statement at once
    QTest::addColumn<int>("heldMs");     // how long the other station holds the record; -1: to the end
    QTest::addColumn<bool>("saved");
    QTest::newRow("own save, other ends soon") << true << 150 << true;
    QTest::newRow("own save, record held for good") << true << -1 << false;
    QTest::newRow("part of a larger save") << false << 150 << false;
}

// Another station saving the same contact holds its record for its own short transaction; the
// writer that commits its own save waits for it instead of showing the conflict, within a bound.
void ModulesTest::saveWaitsForAnotherStationsSave() {
    QFETCH(bool, commit);
    QFETCH(int, heldMs);
    QFETCH(bool, saved);
    testdb::TempDatabase tdb;
    Station s(tdb.database());
    const int k = insereContato(s, false, -1, QDateTime(), "Antes");
    auto outra = tdb.attach();
    db::Transaction t(*outra);
    db::Query q(t, "update contatos set obs = 'da outra estação' where cod_contato = :c");
    q.bind("c", k);
    // Left uncommitted, so from here on t holds the contact's record against the writer.
    q.exec();
    std::thread libera;
    // The commit has to come from another thread, because this one is busy inside the writer. In
    // the -1 case no thread is made and t holds the record until the rollback below.
    if (heldMs >= 0)
        libera = std::thread([&] {
            QThread::msleep(heldMs);
            t.commit();
        });
    bool gravou = false;
    QString erro;
    try {
        gravou = insereContato(s, true, k, QDateTime(), "Depois", commit) == k;
    } catch (const db::Error& e) {
        erro = e.text();
    }
    // The thread uses t by reference, so t may not be touched here before the join. Destroying a
    // std::thread that is still joinable would also end the program.
    if (libera.joinable()) libera.join();
    else t.rollback();
    QCOMPARE(gravou, saved);
    QCOMPARE(erro.isEmpty(), saved);
    // Drops what a failed or uncommitted save left open in transUp; a save that committed itself
    // is not affected. The name read next is therefore the committed one.
    s.transUp.rollback();
    QCOMPARE(s.util.SQL_Abre_Por_PK("contatos", k, s.trans).asString("nome"),
             saved ? QStringLiteral("Depois") : QStringLiteral("Antes"));
    s.trans.commit();
}

// The two flags turn this program into a child process of its own tests. They are handled before
// qExec, which would refuse them as unknown options. The application object comes first because
// the children build a Station too, with its QAction and event handling.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--station-a")
        return stationA(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]));
    // argc counts the program name, so 5 means the flag plus database, tag and count.
    if (argc == 5 && QByteArray(argv[1]) == "--writer")
        return writer(QString::fromLocal8Bit(argv[2]), QString::fromLocal8Bit(argv[3]), atoi(argv[4]));
    ModulesTest t;
    return QTest::qExec(&t, argc, argv);
}

#include "tst_modules.moc"
