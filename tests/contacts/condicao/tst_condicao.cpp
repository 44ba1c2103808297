// The condition text the contacts page hands to the list runner, from what its filters hold.
#include "contacts/condicao.h"

#include <QtTest>

using contacts::FiltrosContatos;

// The data table's filtros column and its QFETCH carry the filter struct as a metatype.
Q_DECLARE_METATYPE(FiltrosContatos)

namespace {

// The key of a typed text contains nothing but what was typed.
QString chave(const QString& coluna, const QString& literal) {
    // The literal goes in as given, so rows pass it already escaped for SQL and for like: a typed
    // O'Neil is handed over as O''Neil. The escape clause names a single backslash, written twice
    // here for C++.
    return coluna + " like '%' || texto_busca('" + literal + "') || '%' escape '\\'";
}

// The other filters keep their defaults, so the expected text holds the name's condition and
// nothing else.
FiltrosContatos nome(const QString& t) {
    FiltrosContatos f;
    f.nome = t;
    return f;
}

FiltrosContatos telefone(const QString& t) {
    FiltrosContatos f;
    f.telefone = t;
    return f;
}

// Wraps a test on one telephone row in the subselect that ties it to the contact. Even the
// impossible test 1 = 0 is expected inside this wrapper.
QString noTelefone(const QString& teste) {
    return " and c.cod_contato in ( select t.cod_contato from contatos_telefones t where "
           "t.cod_contato=c.cod_contato "
           "and " +
           teste + ")";
}

} // namespace

// Compares the text of condicaoContatos and condicaoCategorias, character by character, with
// fragments rebuilt by chave and noTelefone. Each row of contatos_data pairs a set of filters with
// its expected condition, and contatos runs once per row. A filter that holds nothing adds no
// text, and one that cannot match adds 1 = 0 instead of being dropped, which would list everyone.
class TstCondicao : public QObject {
    Q_OBJECT
private slots:
    void contatos_data() {
        QTest::addColumn<FiltrosContatos>("filtros");
        QTest::addColumn<QString>("condicao");
        QTest::newRow("nothing filled") << FiltrosContatos{} << QString();
        QTest::newRow("blanks only") << nome("   ") << QString();
        QTest::newRow("control characters only") << nome("\t\n") << QString();
        QTest::newRow("name, its key")
            << nome(QStringLiteral("João")) << " and " + chave("c.nome_busca", QStringLiteral("João"));
        QTest::newRow("trailing blank kept") << nome("Ana ") << " and " + chave("c.nome_busca", "Ana ");
        QTest::newRow("apostrophe doubled") << nome("O'Neil") << " and " + chave("c.nome_busca", "O''Neil");
        // The typed text is 50%_a\b. Each of the three special characters gets a backslash before
        // it, giving 50\%\_a\\b.
        QTest::newRow("percent, underscore and escape are themselves")
            << nome("50%_a\\b") << " and " + chave("c.nome_busca", "50\\%\\_a\\\\b");
        // The tab and the lone high surrogate disappear before the key is built, so an, tab, a and
        // the half pair become ana.
        QTest::newRow("control character and half a pair left out")
            << nome(QStringLiteral("an\ta") + QChar(0xD83C)) << " and " + chave("c.nome_busca", "ana");
        QTest::newRow("emoji whole") << nome(QStringLiteral("🌸"))
                                     << " and " + chave("c.nome_busca", QStringLiteral("🌸"));
        // 141 characters is one past the limit, and the next row shows that 140 still searches.
        QTest::newRow("longer than any key finds nothing") << nome(QString(141, 'a')) << " and 1 = 0";
        QTest::newRow("as long as the key")
            << nome(QString(140, 'a')) << " and " + chave("c.nome_busca", QString(140, 'a'));
        // 130 characters is under the limit of 140, but escaping doubles each percent sign to 260
        // characters, and that length is refused too.
        QTest::newRow("escaped past what the key function takes") << nome(QString(130, '%')) << " and 1 = 0";
        {
            FiltrosContatos f;
            f.email = "ANA@X";
            QTest::newRow("e-mail") << f << " and " + chave("c.email_busca", "ANA@X");
        }
        {
            FiltrosContatos f;
            f.empresa = "Pão";
            QTest::newRow("company") << f << " and " + chave("c.empresa_busca", QStringLiteral("Pão"));
        }
        {
            // One typed text is looked for in five columns joined by or, so the outer parentheses
            // keep the alternatives together after the leading and.
            FiltrosContatos f;
            f.endereco = "sp";
            QTest::newRow("address: street, district, city, postal code, state")
                << f
                << " and ( (" + chave("c.endereco_busca", "sp") + ") or (" + chave("c.bairro_busca", "sp") +
                       ") or (" + chave("c.cidade_busca", "sp") + ") or (" + chave("lower(c.cep)", "sp") +
                       ") or (" + chave("lower(c.estado)", "sp") + "))";
            // Six letters cannot be part of a state, so that branch alone turns into 1 = 0 and the
            // other four still search.
            f.endereco = "Centro";
            QTest::newRow("address too long for a state or postal code")
                << f
                << " and ( (" + chave("c.endereco_busca", "Centro") + ") or (" +
                       chave("c.bairro_busca", "Centro") + ") or (" + chave("c.cidade_busca", "Centro") +
                       ") or (" + chave("lower(c.cep)", "Centro") + ") or (1 = 0))";
        }
        QTest::newRow("telephone by its digits")
            << telefone("(11) 98765-4321") << noTelefone("t.digitos like '%11987654321%' escape '\\'");
        // With 55 in front, the number is also searched without it, so 5511987654321 finds a
        // contact stored as 11987654321.
        QTest::newRow("telephone with the country code")
            << telefone("+55 11 98765-4321")
            << noTelefone("(t.digitos like '%5511987654321%' escape '\\' or t.digitos like '%11987654321%' "
                          "escape '\\')");
        // With no digit to compare, the search moves from t.digitos to the telephone as written,
        // with the underscore escaped.
        QTest::newRow("telephone without a digit, as typed")
            << telefone("ramal_") << noTelefone("t.telefone like '%ramal\\_%' escape '\\'");
        QTest::newRow("telephone too long") << telefone(QString(51, '9')) << noTelefone("1 = 0");
        {
            FiltrosContatos f;
            f.categoria = 7;
            QTest::newRow("category")
                << f
                << QStringLiteral(" and c.cod_contato in ( select t.cod_contato from "
                                  "contatos_categorias t where t.cod_contato=c.cod_contato "
                                  "and t.cod_categoria + 0 =7)");
        }
        {
            // The whole string is compared, so the order of name, e-mail, company and telephone
            // counts as much as the parts.
            FiltrosContatos f;
            f.nome = "a";
            f.email = "b";
            f.empresa = "c";
            f.telefone = "1";
            QTest::newRow("every filter in the page's order")
                << f
                << " and " + chave("c.nome_busca", "a") + " and " + chave("c.email_busca", "b") + " and " +
                       chave("c.empresa_busca", "c") + noTelefone("t.digitos like '%1%' escape '\\'");
        }
    }
    void contatos() {
        QFETCH(FiltrosContatos, filtros);
        QFETCH(QString, condicao);
        QCOMPARE(contacts::condicaoContatos(filtros), condicao);
    }

    // Category names follow the same rules as contact names, but on a column without the c. alias:
    // blanks give nothing, the apostrophe is doubled, and 200 characters give 1 = 0.
    void categorias() {
        QCOMPARE(contacts::condicaoCategorias("  "), QString());
        QCOMPARE(contacts::condicaoCategorias(QStringLiteral("Fornecedor's")),
                 " and " + chave("nome_busca", "Fornecedor''s"));
        QCOMPARE(contacts::condicaoCategorias(QString(200, 'x')), QStringLiteral(" and 1 = 0"));
    }
};

QTEST_APPLESS_MAIN(TstCondicao)
#include "tst_condicao.moc"
