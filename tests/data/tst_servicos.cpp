// The engine's backup, restore and shutdown services, embedded and on the test server: a backup
// restored holds every row the database held; a restore never replaces a database; a database is
// closed only when nobody else is attached, and the attachments of another program are named.
#include "data/servicos.h"
#include "support/testdb.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

// Runs db::Servico against throwaway databases and judges the outcome by comparing row counts per
// table. A slot with a _data partner runs once per data row; the backup and shutdown tests take a
// "servidor" flag and skip that row when no test server is configured, so the embedded engine is
// still covered. The slots share only the engine set up in initTestCase, which Qt Test runs first.
// The report test needs no database and feeds lines straight to the counting function.
class ServicosTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { testdb::useBuildEngine(); }
    void backupRestoredHoldsEveryRow_data();
    void backupRestoredHoldsEveryRow();
    void restoreNeverReplaces();
    void backupOfMissingDatabaseFails();
    void closedOnlyWhenNobodyElseIsAttached_data();
    void closedOnlyWhenNobodyElseIsAttached();
    void reportCounts_data();
    void reportCounts();
};

void ServicosTest::backupRestoredHoldsEveryRow_data() {
    QTest::addColumn<bool>("servidor");
    QTest::newRow("embutido") << false;
    QTest::newRow("servidor") << true;
}

void ServicosTest::backupRestoredHoldsEveryRow() {
    QFETCH(bool, servidor);
    if (servidor && testdb::server().isEmpty()) QSKIP("sem LISTAVO_TEST_SERVER");
    testdb::TempDatabase origem(servidor);
    db::fillDemo(origem.database(), 700);
    const db::Contagens antes = db::contaLinhas(origem.database());
    QCOMPARE(antes.value("CONTATOS"), 701); // the schema's own contact 0 too
    QVERIFY(antes.value("CONTATOS_TELEFONES") > 700);

    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("copia.fbk");
    qint64 ultimo = 0;
    int chamadas = 0;
    db::Contagens escritas;
    {
        // The service's scope ends before the file is measured, so the size checks see what
        // remains after it is gone.
        db::Servico s(origem.name(), testdb::login());
        escritas = s.copia(arquivo, [&](qint64 b) {
            // Equal values are accepted, a drop is not. A failed check here returns from the
            // callback only; the test goes on but is marked as failed.
            QVERIFY(b >= ultimo);
            ultimo = b;
            ++chamadas;
        });
    }
    QVERIFY(QFileInfo(arquivo).size() > 0);
    QVERIFY(chamadas > 0);
    // The last progress value must be the full file size, so a report has to follow the final
    // write.
    QCOMPARE(ultimo, QFileInfo(arquivo).size());
    // The embedded engine reports what it wrote; a server's backup over the connection cannot.
    if (servidor)
        QVERIFY(escritas.isEmpty());
    else
        QCOMPARE(escritas, antes);

    // Restored on the same engine, and always also on this station's embedded one.
    QStringList destinos{pasta.filePath("local.fdb")};
    // Only the file name changes, so the copy lands beside the source database. This relies on the
    // name containing "base.fdb": without it the destination would be the source itself.
    if (servidor) destinos << origem.name().replace("base.fdb", "restaurada.fdb");
    for (const QString& destino : destinos) {
        qint64 lidos = 0;
        db::Contagens restauradas;
        {
            db::Servico s(destino, testdb::login());
            restauradas = s.restaura(arquivo, destino, [&](qint64 b) { lidos = b; });
        }
        QCOMPARE(lidos, QFileInfo(arquivo).size());
        // The restore's report leaves out the tables without rows.
        db::Contagens comLinhas = antes;
        // The two comparisons differ on purpose: a table counted as 0 is dropped before matching
        // the report, but the recount of the restored database must match with its zeros.
        comLinhas.removeIf([](auto it) { return it.value() == 0; });
        QCOMPARE(restauradas, comLinhas);
        db::Database nova;
        QCOMPARE(db::contaLinhas(testdb::conecta(nova, destino)), antes);
        // Removing pasta clears only the local copy; the one on the server lies outside it.
        nova.drop();
    }
}

void ServicosTest::restoreNeverReplaces() {
    testdb::TempDatabase origem;
    db::fillDemo(origem.database(), 50);
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("copia.fbk");
    db::Servico s(origem.name(), testdb::login());
    s.copia(arquivo);
    // Over the same file again, and into a database that exists: both refused, nothing touched.
    QVERIFY_THROWS_EXCEPTION(db::Error, s.copia(arquivo));
    testdb::TempDatabase outra;
    const db::Contagens antes = db::contaLinhas(outra.database());
    // Detached first, so that this test's own attachment cannot be the cause of the refusal.
    outra.database().disconnect();
    QVERIFY_THROWS_EXCEPTION(db::Error, s.restaura(arquivo, outra.name()));
    db::Database d;
    // outra was never filled, while the backup holds the demo rows, so a restore that got through
    // would change these counts.
    QCOMPARE(db::contaLinhas(testdb::conecta(d, outra.name())), antes);
}

void ServicosTest::backupOfMissingDatabaseFails() {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("copia.fbk");
    // Built outside the try block: naming a missing database must not throw yet, the error has to
    // come from copia.
    db::Servico s(pasta.filePath("nao-existe.fdb"), testdb::login());
    try {
        s.copia(arquivo);
        QFAIL("a cópia de uma base que não existe foi aceita");
    } catch (const db::Error& e) {
        QVERIFY2(!e.text().isEmpty(), "sem a mensagem do motor");
    }
}

void ServicosTest::closedOnlyWhenNobodyElseIsAttached_data() {
    QTest::addColumn<bool>("servidor");
    QTest::newRow("embutido") << false;
    QTest::newRow("servidor") << true;
}

void ServicosTest::closedOnlyWhenNobodyElseIsAttached() {
    QFETCH(bool, servidor);
    if (servidor && testdb::server().isEmpty()) QSKIP("sem LISTAVO_TEST_SERVER");
    testdb::TempDatabase base(servidor);
    {
        // The shutdown after this block expects nobody attached, so the helper and the connection
        // d must both be gone when it ends.
        testdb::OutroPrograma outro;
        QVERIFY(outro.inicia(base.name()));
        // Seen from here: the other program, not this one's own attachment.
        const QStringList quem = db::outrasConexoes(base.database());
        QCOMPARE(quem.size(), 1);
        QVERIFY2(quem[0].contains("conexao_helper"), qPrintable(quem[0]));
        QVERIFY2(quem[0].contains(QSysInfo::machineHostName()), qPrintable(quem[0]));
        // With this attachment closed, only the helper is left to make fecha refuse.
        base.database().disconnect();
        db::Servico s(base.name(), testdb::login());
        QVERIFY_THROWS_EXCEPTION(db::Error, s.fecha(base.name(), 0));
        // Refused, the database stays open to everybody.
        db::Database d;
        QCOMPARE(db::contaLinhas(testdb::conecta(d, base.name())).value("OPCOES"), 3);
    }
    db::Servico s(base.name(), testdb::login());
    s.fecha(base.name(), 5);
    db::Database fechada;
    QVERIFY_THROWS_EXCEPTION(db::Error, testdb::conecta(fechada, base.name()));
    // The same service object that closed the database reopens it, while an ordinary connection is
    // still refused.
    s.abre(base.name());
    db::Database aberta;
    QCOMPARE(db::contaLinhas(testdb::conecta(aberta, base.name())).value("OPCOES"), 3);
}

void ServicosTest::reportCounts_data() {
    QTest::addColumn<QStringList>("linhas");
    QTest::addColumn<QString>("esperado");
    // The counts are running totals, so the last one stands: 20000 then 20001 gives 20001, not
    // 40001.
    QTest::newRow("backup") << QStringList{"gbak:    writing data for table CONTATOS",
                                           "gbak:20000 records written", "gbak:20001 records written",
                                           "gbak:    writing data for table OPCOES", "gbak:2 records written"}
                            << "CONTATOS=20001 OPCOES=2";
    // Blanks around names and numbers are ignored, and a table with no count line after it stays
    // at 0.
    QTest::newRow("restore") << QStringList{"gbak:restoring data for table ETIQUETAS ",
                                            "gbak:   60 records restored ",
                                            "gbak:restoring data for table NAO_DUPLICADOS",
                                            "gbak:committing metadata"}
                             << "ETIQUETAS=60 NAO_DUPLICADOS=0";
    // A count with no table named before it is dropped, which leaves the result empty.
    QTest::newRow("rows before any table") << QStringList{"gbak:5 records written"} << "";
}

void ServicosTest::reportCounts() {
    QFETCH(QStringList, linhas);
    QFETCH(QString, esperado);
    QStringList dito;
    const db::Contagens c = db::contagensDoRelatorio(linhas);
    // The text follows the container's iteration order, so a new data row must list its tables in
    // that order; the present ones are alphabetical.
    for (auto it = c.cbegin(); it != c.cend(); ++it)
        dito << it.key() + "=" + QString::number(it.value());
    QCOMPARE(dito.join(' '), esperado);
}

QTEST_GUILESS_MAIN(ServicosTest)
#include "tst_servicos.moc"
