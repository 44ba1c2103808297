// The opt-out list against real databases: normalised keys, the first reason kept, the search,
// removal, and two stations on the test server seeing each other's entries at once.
#include "data/modules/descadastros.h"
#include "testdb.h"

#include <QtTest>

using namespace descadastro;

class TstDescadastros : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        testdb::useBuildEngine();
    }

    void normalised_data() {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("chave");
        QTest::newRow("as is") << "ana@x.com" << "ana@x.com";
        QTest::newRow("blanks and capitals") << "  Ana@X.Com\t" << "ana@x.com";
        QTest::newRow("accented capitals") << "JOÃO@X.COM" << "joão@x.com";
        QTest::newRow("empty") << "   " << "";
    }
    void normalised() {
        QFETCH(QString, digitado);
        QFETCH(QString, chave);
        QCOMPARE(normaliza(digitado), chave);
    }

    void addFindSearchRemove() {
        testdb::TempDatabase base;
        db::Database& d = base.database();
        QVERIFY(adiciona(d, " Ana@X.com ", MotivoPedido, "balcao"));
        // The same address again, written otherwise: one entry, the first reason kept.
        QVERIFY(!adiciona(d, "ANA@x.com", MotivoImportado, "outra"));
        QVERIFY(!adiciona(d, "   ", MotivoPedido, "balcao"));
        QVERIFY(adiciona(d, "joão@y.com", motivoRecusa("550 5.1.1 <joão@y.com>:\n unknown"), "balcao"));
        const auto ana = consulta(d, "ana@x.com ");
        QVERIFY(ana);
        QCOMPARE(ana->email, QString("ana@x.com"));
        QCOMPARE(ana->motivo, MotivoPedido);
        QCOMPARE(ana->estacao, QString("balcao"));
        QVERIFY(qAbs(ana->data.secsTo(QDateTime::currentDateTime())) < 600);
        QCOMPARE(consulta(d, "joão@y.com")->motivo,
                 QString("Recusa permanente do servidor: 550 5.1.1 <joão@y.com>: unknown"));

        auto enderecos = [&](const QString& busca) {
            QStringList out;
            for (const Entrada& e : lista(d, busca))
                out << e.email;
            return out;
        };
        QCOMPARE(enderecos({}), QStringList({"ana@x.com", "joão@y.com"}));
        QCOMPARE(enderecos("ANA"), QStringList{"ana@x.com"});
        QCOMPARE(enderecos("recusa"), QStringList{"joão@y.com"});
        QCOMPARE(enderecos("o'brien"), QStringList{}); // a quote is a value, not SQL
        QCOMPARE(todos(d).keys().size(), 2);

        QVERIFY(remove(d, " ANA@x.com"));
        QVERIFY(!remove(d, "ana@x.com"));
        QVERIFY(!descadastrado(d, "ana@x.com"));
        QVERIFY_THROWS_EXCEPTION(db::Error, adiciona(d, QString(250, 'a') + "@x.com", MotivoPedido, "b"));
    }

    // The list outlives the contact: deleting it and inserting it again leaves the entry alone.
    void outlivesTheContact() {
        testdb::TempDatabase base;
        db::Database& d = base.database();
        auto executa = [&](const QString& sql) {
            db::Transaction t(d);
            db::Query q(t, sql);
            q.exec();
            t.commit();
        };
        executa("insert into CONTATOS (COD_CONTATO, NOME, EMAIL) values (10, 'Bia', 'bia@x.com')");
        QVERIFY(adiciona(d, "bia@x.com", MotivoPedido, "balcao"));
        executa("delete from CONTATOS where COD_CONTATO = 10");
        executa("insert into CONTATOS (NOME, EMAIL) values ('Bia', 'Bia@X.com')");
        QVERIFY(descadastrado(d, "Bia@X.com"));
    }

    // Two stations on one server: what one records the other reads at once, and the other way.
    void twoStationsOnTheServer() {
        if (testdb::server().isEmpty()) QSKIP("no Firebird server for this run (LISTAVO_TEST_SERVER)");
        testdb::TempDatabase base(true);
        std::unique_ptr<db::Database> outra = base.attach();
        QVERIFY(!descadastrado(*outra, "caio@x.com"));
        QVERIFY(adiciona(base.database(), "caio@x.com", MotivoPedido, "estacao-1"));
        QVERIFY(descadastrado(*outra, "Caio@x.com"));
        QCOMPARE(todos(*outra).value("caio@x.com").estacao, QString("estacao-1"));
        QVERIFY(remove(*outra, "caio@x.com"));
        QVERIFY(!descadastrado(base.database(), "caio@x.com"));
    }
};

QTEST_GUILESS_MAIN(TstDescadastros)
#include "tst_descadastros.moc"
