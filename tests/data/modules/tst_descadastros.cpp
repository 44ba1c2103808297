// The opt-out list against real databases: the one-address rule, normalised keys, the first reason
// kept, the search, removal, and two stations on the test server seeing each other's entries at once.
#include "data/modules/descadastros.h"
#include "support/testdb.h"

#include <QtTest>

using namespace descadastro;

// Runs the functions of the descadastro namespace through Qt Test, first as plain string checks
// and then on databases that each test creates for itself. The string tests settle how an address
// is normalised, judged and split out of a field; the database tests then rely on those rules when
// they write an address one way and look it up in another. No entry passes from one database test
// to the next, but inside a test the order matters, since each step counts on the rows left by
// those before it.
class TstDescadastros : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this once before the first test function, so the engine is chosen before any
    // TempDatabase is built.
    void initTestCase() {
        testdb::useBuildEngine();
    }

    // Qt Test pairs this table with normalised() by the _data suffix, and QFETCH there finds the
    // columns by these exact names.
    void normalised_data() {
        QTest::addColumn<QString>("digitado");
        QTest::addColumn<QString>("chave");
        QTest::newRow("as is") << "ana@x.com" << "ana@x.com";
        QTest::newRow("blanks and capitals") << "  Ana@X.Com\t" << "ana@x.com";
        // Lowering only ASCII letters would leave the Ã as it is and fail this row.
        QTest::newRow("accented capitals") << "JOÃO@X.COM" << "joão@x.com";
        QTest::newRow("empty") << "   " << "";
    }
    void normalised() {
        QFETCH(QString, digitado);
        QFETCH(QString, chave);
        QCOMPARE(normaliza(digitado), chave);
    }

    // One address: a local part and a domain. What the list refuses never protects anyone.
    void oneAddress_data() {
        QTest::addColumn<QString>("texto");
        QTest::addColumn<bool>("aceito");
        QTest::newRow("plain") << "ana@x.com" << true;
        QTest::newRow("dots, plus, hyphen, subdomain") << "ana.maria+news@mail.x-y.com.br" << true;
        QTest::newRow("accented local part and domain") << "joão@correio.açaí.br" << true;
        // Outer blanks and capitals are forgiven, while a blank inside the address, as in the rows
        // below, is not.
        QTest::newRow("blanks around, capitals") << "  Ana@X.COM " << true;
        QTest::newRow("only the at sign") << "@" << false;
        QTest::newRow("no domain") << "a@" << false;
        QTest::newRow("no local part") << "@x.com" << false;
        QTest::newRow("no at sign") << "ana.x.com" << false;
        QTest::newRow("two addresses with a semicolon") << "a@b.com;c@d.com" << false;
        QTest::newRow("two addresses with a comma") << "a@b.com, c@d.com" << false;
        QTest::newRow("two at signs") << "a@b@c.com" << false;
        QTest::newRow("semicolon after the address") << "a@b.com;" << false;
        QTest::newRow("name and address") << "Ana <ana@x.com>" << false;
        QTest::newRow("blank inside") << "ana maria@x.com" << false;
        QTest::newRow("tab inside") << "ana\t@x.com" << false;
        QTest::newRow("domain without a dot") << "ana@localhost" << false;
        QTest::newRow("domain ends in a dot") << "ana@x.com." << false;
        QTest::newRow("empty label") << "ana@x..com" << false;
        QTest::newRow("label starts with a hyphen") << "ana@-x.com" << false;
        QTest::newRow("numeric top level") << "ana@10.0.0.1" << false;
        QTest::newRow("underscore in the domain") << "ana@x_y.com" << false;
        QTest::newRow("leading dot") << ".ana@x.com" << false;
        QTest::newRow("double dot") << "ana..maria@x.com" << false;
        // 64 characters is the longest local part accepted; the next row has one more and is
        // refused.
        QTest::newRow("local part of 64") << QString(64, 'a') + "@x.com" << true;
        QTest::newRow("local part of 65") << QString(65, 'a') + "@x.com" << false;
        QTest::newRow("label of 64") << "a@" + QString(64, 'b') + ".com" << false;
        // 2 + 63 + 1 + 63 + 1 + 63 + 1 + 61 = 255. No label passes 63 and the local part is one
        // letter, so only the total length can refuse it.
        QTest::newRow("255 characters") << "a@" + QString(63, 'b') + "." + QString(63, 'c') + "." +
                                               QString(63, 'd') + "." + QString(61, 'e')
                                        << false;
    }
    void oneAddress() {
        QFETCH(QString, texto);
        QFETCH(bool, aceito);
        const QString motivo = motivoInvalido(texto);
        // An empty reason means accepted, and ehEndereco must give the same verdict for every row.
        QCOMPARE(motivo.isEmpty(), aceito);
        QCOMPARE(ehEndereco(texto), aceito);
        // The reason must quote the refused text in its normalised form, so a user can tell which
        // address it speaks of.
        if (!aceito)
            QVERIFY2(motivo.contains(normaliza(texto)) || normaliza(texto).isEmpty(), qPrintable(motivo));
    }

    // A contact's field may hold several addresses: each is one, what is not an address apart.
    void addressesOfAField() {
        QStringList nao;
        QCOMPARE(enderecosDoCampo(" Ana@X.com; bia@y.com.br,ana@x.com  carla@z.org ;; a@ ; @", &nao),
                 (QStringList{"ana@x.com", "bia@y.com.br", "carla@z.org"}));
        QCOMPARE(nao, (QStringList{"a@", "@"}));
        QCOMPARE(enderecosDoCampo(QString()), QStringList{});
    }

    void addFindSearchRemove() {
        testdb::TempDatabase base;
        db::Database& d = base.database();
        QVERIFY(adiciona(d, " Ana@X.com ", MotivoPedido, "balcao"));
        // The same address again, written otherwise: one entry, the first reason kept.
        QVERIFY(!adiciona(d, "ANA@x.com", MotivoImportado, "outra"));
        // Blank input returns false without an error, unlike "@" further down, which throws.
        QVERIFY(!adiciona(d, "   ", MotivoPedido, "balcao"));
        // The line break and the blank after it in the server's reply must come out as a single
        // blank in the stored reason.
        QVERIFY(adiciona(d, "joão@y.com", motivoRecusa("550 5.1.1 <joão@y.com>:\n unknown"), "balcao"));
        const auto ana = consulta(d, "ana@x.com ");
        // A failed QVERIFY leaves the test here, before the result is dereferenced.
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
        // The word is found in the stored reason, "Recusa permanente...", as neither address
        // contains it.
        QCOMPARE(enderecos("recusa"), QStringList{"joão@y.com"});
        QCOMPARE(enderecos("o'brien"), QStringList{}); // a quote is a value, not SQL
        QCOMPARE(todos(d).keys().size(), 2);

        QVERIFY(remove(d, " ANA@x.com"));
        // The first call took the entry away, so the second finds nothing and returns false.
        QVERIFY(!remove(d, "ana@x.com"));
        QVERIFY(!descadastrado(d, "ana@x.com"));
        QVERIFY_THROWS_EXCEPTION(db::Error, adiciona(d, QString(250, 'a') + "@x.com", MotivoPedido, "b"));
        // What is not one address is refused by the list itself, whoever adds it.
        for (const char* nao : {"@", "a@", "a@b.com;c@d.com"})
            QVERIFY_THROWS_EXCEPTION(db::Error, adiciona(d, nao, MotivoPedido, "b"));
        QCOMPARE(todos(d).size(), 1);
    }

    // The list outlives the contact: deleting it and inserting it again leaves the entry alone.
    void outlivesTheContact() {
        testdb::TempDatabase base;
        db::Database& d = base.database();
        // Each statement commits in its own transaction, so the list's functions, which receive
        // the database and not this transaction, can see the change.
        auto executa = [&](const QString& sql) {
            db::Transaction t(d);
            db::Query q(t, sql);
            q.exec();
            t.commit();
        };
        executa("insert into CONTATOS (COD_CONTATO, NOME, EMAIL) values (10, 'Bia', 'bia@x.com')");
        QVERIFY(adiciona(d, "bia@x.com", MotivoPedido, "balcao"));
        executa("delete from CONTATOS where COD_CONTATO = 10");
        // The new row gives no COD_CONTATO and writes the address with a capital, so only the
        // normalised address can link it to the entry.
        executa("insert into CONTATOS (NOME, EMAIL) values ('Bia', 'Bia@X.com')");
        QVERIFY(descadastrado(d, "Bia@X.com"));
    }

    // Two stations on one server: what one records the other reads at once, and the other way.
    void twoStationsOnTheServer() {
        if (testdb::server().isEmpty()) QSKIP("no Firebird server for this run (LISTAVO_TEST_SERVER)");
        testdb::TempDatabase base(true);
        // Declared after base, so it is destroyed first and the second connection closes before
        // the temporary database goes.
        std::unique_ptr<db::Database> outra = base.attach();
        // Reading before the other station writes matters: an answer remembered here, or a
        // snapshot kept open, would make the check after the addition fail.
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
