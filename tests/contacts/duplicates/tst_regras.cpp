// The rules that make two contacts a candidate pair, one table per rule.

#include "contacts/duplicates/regras.h"

#include <QTest>

using namespace duplicados;

class TstRegras : public QObject {
    Q_OBJECT
private slots:
    void documento_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("mesmo");
        QTest::newRow("cpf-mask-and-digits") << "123.456.789-09" << "12345678909" << true;
        QTest::newRow("cpf-blanks") << " 123 456 789 09 " << "123.456.789-09" << true;
        QTest::newRow("cnpj-mask") << "12.345.678/0001-95" << "12345678000195" << true;
        QTest::newRow("cnpj-alphanumeric-case") << "12.ABC.345/01DE-35" << "12abc34501de35" << true;
        QTest::newRow("different-cpf") << "123.456.789-09" << "123.456.789-10" << false;
        QTest::newRow("empty-never") << "" << "" << false;
        QTest::newRow("short-never") << "123" << "123" << false;
        QTest::newRow("repeated-digit-never") << "000.000.000-00" << "00000000000" << false;
    }
    void documento() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, mesmo);
        const QString ka = chaveDocumento(a), kb = chaveDocumento(b);
        QCOMPARE(!ka.isEmpty() && ka == kb, mesmo);
    }

    void email_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("mesmo");
        QTest::newRow("mixed-case") << "Joao.Silva@Empresa.COM.br" << "joao.silva@empresa.com.br" << true;
        QTest::newRow("blanks") << "  ana@x.com " << "ana@x.com" << true;
        QTest::newRow("one-of-two") << "ana@x.com; ana.costa@y.com" << "ANA.COSTA@Y.COM" << true;
        QTest::newRow("different") << "ana@x.com" << "ana@y.com" << false;
        QTest::newRow("not-an-address") << "nenhum" << "nenhum" << false;
        QTest::newRow("empty") << "" << "" << false;
    }
    void email() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, mesmo);
        bool encontrou = false;
        for (const QString& k : chavesEmail(a))
            encontrou = encontrou || chavesEmail(b).contains(k);
        QCOMPARE(encontrou, mesmo);
    }

    void telefone_data() {
        QTest::addColumn<QString>("dddA");
        QTest::addColumn<QString>("numA");
        QTest::addColumn<QString>("dddB");
        QTest::addColumn<QString>("numB");
        QTest::addColumn<bool>("mesmo");
        QTest::addColumn<bool>("nonoA"); // A written with the ninth digit the key drops
        QTest::newRow("mask-vs-digits") << "11"
                                        << "98765-4321"
                                        << ""
                                        << "11987654321" << true << true;
        QTest::newRow("ddd-in-number") << ""
                                       << "(11) 98765-4321"
                                       << "11"
                                       << "98765 4321" << true << true;
        QTest::newRow("ninth-digit-mobile") << "11"
                                            << "98765-4321"
                                            << "11"
                                            << "8765-4321" << true << true;
        QTest::newRow("ninth-digit-without-ddd") << ""
                                                 << "98765-4321"
                                                 << ""
                                                 << "8765-4321" << true << true;
        QTest::newRow("country-and-trunk") << "+55 11"
                                           << "98765-4321"
                                           << "011"
                                           << "8765-4321" << true << true;
        QTest::newRow("mobile-never-landline") << "11"
                                               << "93456-7890"
                                               << "11"
                                               << "3456-7890" << false << false;
        QTest::newRow("other-ddd") << "11"
                                   << "98765-4321"
                                   << "21"
                                   << "98765-4321" << false << true;
        QTest::newRow("with-and-without-ddd") << "11"
                                              << "3456-7890"
                                              << ""
                                              << "3456-7890" << false << false;
        QTest::newRow("landline-same") << "(61)"
                                       << "3456-7890"
                                       << "61"
                                       << "34567890" << true << false;
        QTest::newRow("too-short") << ""
                                   << "1234"
                                   << ""
                                   << "1234" << false << false;
    }
    void telefone() {
        QFETCH(QString, dddA);
        QFETCH(QString, numA);
        QFETCH(QString, dddB);
        QFETCH(QString, numB);
        QFETCH(bool, mesmo);
        QFETCH(bool, nonoA);
        const QString a = chaveTelefone(dddA, numA), b = chaveTelefone(dddB, numB);
        QCOMPARE(!a.isEmpty() && a == b, mesmo);
        QCOMPARE(temNonoDigito(dddA, numA), nonoA);
    }

    void nome_data() {
        QTest::addColumn<QString>("a");
        QTest::addColumn<QString>("b");
        QTest::addColumn<bool>("mesmo");
        QTest::newRow("accents-case-blanks") << "João  da Silva" << "JOAO DA SILVA " << true;
        QTest::newRow("particle-left-out") << "Maria das Graças Souza" << "Maria Graças Souza" << true;
        QTest::newRow("form-of-address") << "Dr. Paulo Mendes" << "Paulo Mendes" << true;
        QTest::newRow("company-form") << "Papelaria Central Ltda." << "PAPELARIA CENTRAL" << true;
        QTest::newRow("company-s-a") << "Construtora Horizonte S/A" << "Construtora Horizonte S.A." << true;
        QTest::newRow("jr-junior") << "Carlos Lima Jr." << "Carlos Lima Júnior" << true;
        QTest::newRow("son-is-not-father") << "João Silva" << "João Silva Filho" << false;
        QTest::newRow("grandson-is-not-grandfather") << "João Silva" << "João Silva Neto" << false;
        QTest::newRow("junior-is-not-father") << "Carlos Lima" << "Carlos Lima Júnior" << false;
        QTest::newRow("other-surname") << "Ana Costa" << "Ana Costa Lima" << false;
        QTest::newRow("one-word-never") << "Maria" << "maria" << false;
        QTest::newRow("word-order-counts") << "Silva João" << "João Silva" << false;
    }
    void nome() {
        QFETCH(QString, a);
        QFETCH(QString, b);
        QFETCH(bool, mesmo);
        const QString ka = chaveNome(a), kb = chaveNome(b);
        QCOMPARE(!ka.isEmpty() && ka == kb, mesmo);
    }

    // The pairs the finder gives: reasons joined, the name rule vetoed by different tax numbers,
    // shared keys of large groups ignored, pairs set aside left out.
    void pares() {
        Localizador l;
        l.adicionaContato(1, "João Silva", "joao@x.com", "123.456.789-09");
        l.adicionaContato(2, "JOAO SILVA", "Joao@X.com", "");
        l.adicionaContato(3, "João Silva", "", "987.654.321-00"); // same name, other CPF than 1
        l.adicionaContato(4, "João Silva Filho", "", "");
        l.adicionaContato(5, "Ana Lima", "", "");
        l.adicionaContato(6, "Ana Paula Lima", "", "");
        l.adicionaTelefone(5, "11", "98765-4321");
        l.adicionaTelefone(6, "", "(11) 8765-4321");
        for (int i = 0; i <= kGrupoMaximo; ++i) { // a switchboard shared by many
            l.adicionaContato(100 + i, QStringLiteral("Pessoa %1 Empresa").arg(QChar('A' + i % 26)) + QString::number(i), "", "");
            l.adicionaTelefone(100 + i, "11", "3000-0000");
        }
        const QVector<Par> pares = l.pares({});
        QHash<quint64, int> achados;
        for (const Par& p : pares)
            achados.insert(idPar(p.contato1, p.contato2), p.motivos);
        QCOMPARE(achados.value(idPar(1, 2)), int(PorEmail | PorNome));
        QVERIFY(!achados.contains(idPar(1, 3)));               // two people of one name
        QCOMPARE(achados.value(idPar(2, 3)), int(PorNome));    // one side without CPF: the user decides
        QVERIFY(!achados.contains(idPar(1, 4)));               // father and son
        QCOMPARE(achados.value(idPar(5, 6)), int(PorTelefone)); // with and without the ninth digit
        QVERIFY(!achados.contains(idPar(100, 101)));          // the switchboard pairs no one
        QCOMPARE(pares.first().contato1, 1);                  // most reasons first
        QCOMPARE(pares.size(), 3);

        const QVector<Par> semUm = l.pares({idPar(2, 1)});
        QCOMPARE(semUm.size(), 2);
        QCOMPARE(textoMotivos(PorEmail | PorNome), QStringLiteral("Mesmo e-mail, nome semelhante"));
    }
};

QTEST_APPLESS_MAIN(TstRegras)
#include "tst_regras.moc"
