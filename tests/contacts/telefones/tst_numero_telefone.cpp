// Telephone numbers as offices write them in lists: the DDD split off the Brazilian way, what
// cannot be split kept whole, several numbers in one cell, labels and extensions.

#include "contacts/numero_telefone.h"

#include <QTest>

using telefone::Numero;

namespace {
// "rotulo|ddd|numero" of each number, one after the other.
QString texto(const QList<Numero>& l) {
    // A missing field leaves its place empty between the bars, so a number with neither label nor
    // DDD reads "||3222-1234". An empty list gives an empty string, which is how the rows for
    // cells without numbers state their result.
    QStringList r;
    for (const Numero& n : l)
        r << n.rotulo + QLatin1Char('|') + n.ddd + QLatin1Char('|') + n.numero;
    return r.join(QStringLiteral(" ; "));
}
} // namespace

// Each "_data" slot fills a table, and Qt Test runs the slot of the same name once per row,
// fetching columns by name. A new case is therefore one more row, whose values must follow the
// order of the addColumn calls.
class TstNumeroTelefone : public QObject {
    Q_OBJECT
private slots:
    void separa_data() {
        QTest::addColumn<QString>("escrito");
        QTest::addColumn<QString>("ddd");
        QTest::addColumn<QString>("numero");
        QTest::newRow("parenteses") << "(11) 98765-4321" << "11" << "98765-4321";
        QTest::newRow("espaco") << "11 98765-4321" << "11" << "98765-4321";
        QTest::newRow("com o pais") << "+55 11 98765-4321" << "11" << "98765-4321";
        QTest::newRow("com o zero") << "011 3222-1234" << "11" << "3222-1234";
        // The zero dialled before a DDD is dropped inside the parentheses too: "(011)" gives "11".
        QTest::newRow("zero entre parenteses") << "(011) 3222-1234" << "11" << "3222-1234";
        // Ten digits run together: the first two are the DDD, and the other eight are returned
        // without a hyphen being put in.
        QTest::newRow("so digitos") << "1132221234" << "11" << "32221234";
        // After the zero come two digits of the carrier, 21, and only then the DDD. Taking the
        // first pair after the zero would give 21, itself a DDD, instead of 11.
        QTest::newRow("com a operadora") << "0 21 11 3222-1234" << "11" << "3222-1234";
        QTest::newRow("pais sem mais") << "5511987654321" << "11" << "987654321";
        QTest::newRow("celular antigo") << "(11) 8765-4321" << "11" << "8765-4321";
        QTest::newRow("com ramal") << "(11) 3222-1234 ramal 21" << "11" << "3222-1234 ramal 21";
        QTest::newRow("com r.") << "(61) 3333-4444 r. 12" << "61" << "3333-4444 r. 12";
        QTest::newRow("com x") << "11 3222-1234 x21" << "11" << "3222-1234 x21";
        // What cannot be split stays whole.
        QTest::newRow("sem ddd") << "3222-1234" << "" << "3222-1234";
        // 98 is a DDD too, but taking it from these nine digits would leave only seven for the
        // number.
        QTest::newRow("celular sem ddd") << "98765-4321" << "" << "98765-4321";
        // With the extension there are ten digits, as many as a DDD and a landline have. They must
        // not be counted together, or 32 would be split off as a DDD.
        QTest::newRow("ramal sem ddd") << "3222-1234 ramal 21" << "" << "3222-1234 ramal 21";
        // Eleven digits, as many as a DDD and a mobile number have, so the foreign country code
        // has to decide before any count does.
        QTest::newRow("exterior") << "+1 212 555 0100" << "" << "+1 212 555 0100";
        QTest::newRow("gratuito") << "0800 123 4567" << "" << "0800 123 4567";
        QTest::newRow("custo compartilhado") << "4004-1234" << "" << "4004-1234";
        QTest::newRow("curto") << "5555" << "" << "5555";
        // A DDD in parentheses that is no Brazilian DDD is taken as written (a stored one, exported).
        QTest::newRow("ddi entre parenteses") << "(+1 212) 555-0100" << "+1 212" << "555-0100";
        // The parentheses are enough to mark the DDD, however short the rest is; the bare "5555"
        // above has nothing to split.
        QTest::newRow("numero curto com ddd") << "(21) 7777" << "21" << "7777";
    }
    void separa() {
        QFETCH(QString, escrito);
        QFETCH(QString, ddd);
        QFETCH(QString, numero);
        const Numero n = telefone::separa(escrito);
        QCOMPARE(n.ddd, ddd);
        QCOMPARE(n.numero, numero);
    }

    void daCelula_data() {
        QTest::addColumn<QString>("celula");
        QTest::addColumn<QString>("esperado");
        QTest::newRow("um") << "(11) 98765-4321" << "|11|98765-4321";
        QTest::newRow("vazia") << "  " << "";
        QTest::newRow("sem digitos") << "não tem" << "";
        QTest::newRow("barra") << "3222-1234 / 98765-4321" << "||3222-1234 ; ||98765-4321";
        QTest::newRow("o segundo toma o ddd do primeiro")
            << "(11) 3222-1234 / 98765-4321" << "|11|3222-1234 ; |11|98765-4321";
        // The last number takes 31, the DDD nearest before it, and not the 21 that opens the cell.
        QTest::newRow("virgula e ou") << "(21) 2222-3333, (31) 3333-4444 ou 4444-5555"
                                      << "|21|2222-3333 ; |31|3333-4444 ; |31|4444-5555";
        // Two digits after a slash are no number of their own, so the slash stays in the text. A
        // semicolon, in the next row, separates even four-digit numbers.
        QTest::newRow("final curto fica no numero") << "(11) 3222-1234/35" << "|11|3222-1234/35";
        QTest::newRow("ponto e virgula separa sempre") << "5555; 6666" << "||5555 ; ||6666";
        QTest::newRow("depois de ponto e virgula, sem o ddd de antes")
            << "(11) 3333-4444; 3333-0000" << "|11|3333-4444 ; ||3333-0000";
        QTest::newRow("google") << "+55 11 98765-4321 ::: +55 11 3222-1234"
                                << "|11|98765-4321 ; |11|3222-1234";
        QTest::newRow("linhas") << "(11) 98765-4321\n(21) 2222-3333" << "|11|98765-4321 ; |21|2222-3333";
        QTest::newRow("rotulos") << "Celular: +55-11-99999-0000; Comercial: (11) 3333-4444"
                                 << "Celular|11|99999-0000 ; Comercial|11|3333-4444";
        // The label passes over a slash to the next number; over a semicolon it does not, as the
        // last row of this table shows with its "3".
        QTest::newRow("rotulo com barra") << "Celular: 98765-4321 / 98765-0000"
                                          << "Celular||98765-4321 ; Celular||98765-0000";
        // A comma separates numbers in the "virgula e ou" row, but not when an extension follows
        // it.
        QTest::newRow("ramal depois da virgula") << "(11) 3222-1234, ramal 21" << "|11|3222-1234, ramal 21";
        // Cells as the vCard reader writes them ("Tipo: número", "; " between them).
        QTest::newRow("cartao: ddi e ddd entre parenteses") << "Residencial: (55 21) 2222-1111"
                                                            << "Residencial|21|2222-1111";
        QTest::newRow("cartao: ddi estrangeiro") << "Comercial: (+1 212) 555-0100" << "Comercial|+1 212|555-0100";
        QTest::newRow("cartao: varios") << "Fax: 1; Recado: (84) 2; 3" << "Fax||1 ; Recado|84|2 ; ||3";
    }
    void daCelula() {
        QFETCH(QString, celula);
        QFETCH(QString, esperado);
        // One comparison of the joined text checks the count, the order and all three fields of
        // the numbers.
        QCOMPARE(texto(telefone::daCelula(celula)), esperado);
    }

    void tipoDoRotulo_data() {
        QTest::addColumn<QString>("rotulo");
        QTest::addColumn<QString>("tipo");
        QTest::newRow("celular") << "Celular" << "Celular";
        QTest::newRow("mobile") << "Mobile" << "Celular";
        QTest::newRow("google preferido") << "* Mobile" << "Celular";
        QTest::newRow("whatsapp") << "WhatsApp" << "Celular";
        // The label holds both words, and the fax has to win over "Work", which alone gives
        // "Comercial".
        QTest::newRow("work fax") << "Work Fax" << "Fax";
        QTest::newRow("work") << "Work" << "Comercial";
        QTest::newRow("business phone") << "Business Phone" << "Comercial";
        QTest::newRow("home") << "home" << "Residencial";
        QTest::newRow("residência") << "Residência" << "Residencial";
        QTest::newRow("pager") << "Pager" << "Recado";
        // A label that fits no type gives empty text rather than a default type.
        QTest::newRow("outro") << "Other" << "";
        QTest::newRow("vazio") << "" << "";
    }
    void tipoDoRotulo() {
        QFETCH(QString, rotulo);
        QFETCH(QString, tipo);
        QCOMPARE(telefone::tipoDoRotulo(rotulo), tipo);
    }
};

QTEST_GUILESS_MAIN(TstNumeroTelefone)
#include "tst_numero_telefone.moc"
