/*
 * Turns typed or stored text into forms that can be compared, and builds SQL conditions from them.
 * chave() folds case and accents through a table built once; the telephone functions reduce both
 * sides to digits and try the typed number with and without its prefixes. For conditions, the text
 * is first cleaned, then escaped for LIKE, then quoted as a literal, and that order matters
 * because each step works on the result of the one before.
 */
#include "data/texto_busca.h"

#include <QHash>

namespace busca {
namespace {

// The accented letters (in lower case) and their letters without accents, one for one: the same
// two texts as TEXTO_BUSCA's in data/schema.sql.
constexpr char16_t Acentuadas[] = u"àáâãäåçèéêëìíîïðñòóôõöøùúûüýÿāăąćĉċčďđēĕ"
                                  u"ėęěĝğġģĥħĩīĭįıĵķĺļľŀłńņňōŏőŕŗřśŝşšţťŧũūŭ"
                                  u"ůűųŵŷźżžſơưǎǐǒǔǖǘǚǜǟǡǣǧǩǫǭǯǰǵǹǻǽǿȁȃȅȇȉȋȍ"
                                  u"ȏȑȓȕȗșțȟȧȩȫȭȯȱȳΐάέήίΰϊϋόύώйѐёѓїќѝўѷӂӑӓӗӛ"
                                  u"ӝӟӣӥӧӫӭӯӱӳӵӹḁḃḅḇḉḋḍḏḑḓḕḗḙḛḝḟḡḣḥḧḩḫḭḯḱḳḵḷ"
                                  u"ḹḻḽḿṁṃṅṇṉṋṍṏṑṓṕṗṙṛṝṟṡṣṥṧṩṫṭṯṱṳṵṷṹṻṽṿẁẃẅẇ"
                                  u"ẉẋẍẏẑẓẕẖẗẘẙẛạảấầẩẫậắằẳẵặẹẻẽếềểễệỉịọỏốồổỗ"
                                  u"ộớờởỡợụủứừửữựỳỵỷỹ";
// Paired with Acentuadas by position: a letter added to one text needs its partner at the same
// place in the other, or the later pairs shift.
constexpr char16_t SemAcento[] = u"aaaaaaceeeeiiiidnoooooouuuuyyaaaccccddee"
                                 u"eeegggghhiiiiijklllllnnnooorrrsssstttuuu"
                                 u"uuuwyzzzsouaiouuuuuaaægkooʒjgnaæoaaeeiio"
                                 u"orruusthaeooooyιαεηιυιυουωиеегікиуѵжааеә"
                                 u"жзииоөэууучыabbbcdddddeeeeefghhhhhiikkkl"
                                 u"lllmmmnnnnoooopprrrrsssssttttuuuuuvvwwww"
                                 u"wxxyzzzhtwysaaaaaaaaaaaaeeeeeeeeiioooooo"
                                 u"oooooouuuuuuuyyyy";

const QHash<char32_t, char32_t>& semAcento() {
    static const QHash<char32_t, char32_t> mapa = [] {
        QHash<char32_t, char32_t> m;
        // Converted to whole code points so that an index means one character in both lists.
        const QList<uint> de = QString::fromUtf16(Acentuadas).toUcs4();
        const QList<uint> para = QString::fromUtf16(SemAcento).toUcs4();
        for (qsizetype i = 0; i < de.size() && i < para.size(); ++i)
            m.insert(de[i], para[i]);
        return m;
    }();
    return mapa;
}

// Code points above U+FFFF need two UTF-16 units; the others fit in one.
void acrescenta(QString& s, char32_t c) {
    if (QChar::requiresSurrogates(c)) {
        s += QChar(QChar::highSurrogate(c));
        s += QChar(QChar::lowSurrogate(c));
    } else {
        s += QChar(char16_t(c));
    }
}

} // namespace

QString chave(const QString& texto) {
    QString r;
    r.reserve(texto.size());
    const QHash<char32_t, char32_t>& mapa = semAcento();
    for (qsizetype i = 0; i < texto.size(); ++i) {
        char32_t c = texto[i].unicode();
        // A valid pair is joined so that lower case and the table see one character. An unpaired
        // half goes on with its own value.
        if (QChar::isHighSurrogate(c) && i + 1 < texto.size() && texto[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(texto[i], texto[i + 1]);
            ++i;
        }
        // One for one, as the database's LOWER: a final sigma stays "σ", and "İ" gives "i" (which
        // Qt keeps for its two-character lower case).
        c = c == U'\u0130' ? U'i' : QChar::toLower(c);
        // ASCII letters have no entry in the table, so they skip the lookup.
        if (c < 0x80) {
            r += QChar(char16_t(c));
            continue;
        }
        // The table comes before the expansions because it can produce one of their letters: "ǽ"
        // becomes "æ" here and "ae" below.
        c = mapa.value(c, c);
        if (c == U'ß')
            r += QLatin1String("ss");
        else if (c == U'æ')
            r += QLatin1String("ae");
        else if (c == U'œ')
            r += QLatin1String("oe");
        else
            acrescenta(r, c);
    }
    return r;
}

QString digitos(const QString& texto) {
    QString r;
    // Compared with the range 0-9 because QChar::isDigit() would also accept the digits of other
    // scripts.
    for (QChar c : texto)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) r += c;
    return r;
}

QStringList digitosProcurados(const QString& digitado) {
    const QString d = digitos(digitado);
    if (d.isEmpty()) return {};
    QStringList formas{d};
    // "+55 11 98765-4321", "0055 11 ...": the country's code is not part of a stored number; nor is
    // the 0 dialled before a DDD ("0 11 98765-4321", "011 98765-4321").
    QString resto = d;
    // The order follows how the prefixes are dialled: 005511987654321 loses 00, then 55, and
    // leaves 11987654321. The minimum lengths protect local numbers: 55987654321 has 11 digits, so
    // its 55 is kept as a DDD.
    if (resto.startsWith(QLatin1String("00")) && resto.size() >= 12) resto = resto.mid(2);
    if (resto.startsWith(QLatin1String("55")) && resto.size() >= 12) resto = resto.mid(2);
    if (resto.startsWith(QLatin1Char('0')) && resto.size() >= 11) resto = resto.mid(1);
    // Just the final form is added, not the intermediate ones.
    if (resto != d) formas << resto;
    return formas;
}

bool telefoneCasa(const QString& digitado, const QString& ddd, const QString& numero) {
    // Joined before the search, so typed digits may run from the DDD into the number: "1198" finds
    // 11 and 98765-4321.
    const QString guardado = digitos(ddd) + digitos(numero);
    for (const QString& f : digitosProcurados(digitado))
        if (guardado.contains(f)) return true;
    // Also the answer when nothing typed is a digit, since there is then no form to try.
    return false;
}

QString textoDigitado(const QString& texto) {
    QString r;
    r.reserve(texto.size());
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        // Both halves are copied together and the index moves past the second, so the branch below
        // sees just unpaired halves and drops them.
        if (c.isHighSurrogate() && i + 1 < texto.size() && texto[i + 1].isLowSurrogate()) {
            r += c;
            r += texto[++i];
        } else if (!c.isSurrogate() && c.unicode() >= 0x20 && c.unicode() != 0x7F) {
            r += c;
        }
    }
    return r;
}

// Counts UTF-16 units and takes one off for each low half: an emoji stored as a pair counts 1, not
// 2. The count is right for paired surrogates, as textoDigitado() leaves them.
qsizetype caracteres(const QString& texto) {
    qsizetype n = texto.size();
    for (QChar c : texto)
        if (c.isLowSurrogate()) --n;
    return n;
}

QString literal(const QString& texto) {
    QString r = texto;
    // "D'Ávila" becomes 'D''Ávila'; backslashes are not touched, so a LIKE escape survives the
    // quoting.
    r.replace(QLatin1Char('\''), QLatin1String("''"));
    return QLatin1Char('\'') + r + QLatin1Char('\'');
}

namespace {

// "%", "_" and the escape character "\" stand for themselves only after the escape character.
QString escapado(const QString& texto) {
    // Built in a single pass so that an added backslash is not escaped again: "50%" becomes
    // "50\%".
    QString r;
    r.reserve(texto.size() + 2);
    for (QChar c : texto) {
        if (c == QLatin1Char('%') || c == QLatin1Char('_') || c == QLatin1Char('\\')) r += QLatin1Char('\\');
        r += c;
    }
    return r;
}

// The longest text TEXTO_BUSCA takes.
constexpr qsizetype Maximo_Funcao = 254;

} // namespace

QString padraoContido(const QString& texto) {
    // An empty text gives "%%", which matches any value that is not NULL.
    return QLatin1Char('%') + escapado(texto) + QLatin1Char('%');
}

QString chaveContem(const QString& coluna, const QString& texto, int largura) {
    const QString t = textoDigitado(texto);
    // The key leaves "%", "_" and "\" as they are: the text is escaped before its key is made.
    const QString e = escapado(t);
    // Two lengths are tested: the plain text against the column, and the escaped one against the
    // function's limit, since that is what it receives. With 200 percent signs the text has 200
    // characters but 400 once escaped, over 254. The false condition is still valid SQL, so it can
    // be combined with others.
    if (caracteres(t) > largura || caracteres(e) > Maximo_Funcao) return QStringLiteral("1 = 0");
    return coluna + QStringLiteral(" like '%' || texto_busca(") + literal(e) +
           QStringLiteral(") || '%' escape '\\'");
}

QString textoContem(const QString& coluna, const QString& texto, int largura) {
    const QString t = textoDigitado(texto);
    if (caracteres(t) > largura) return QStringLiteral("1 = 0");
    // No key is made, so the pattern is complete here and the outer "%" go inside the literal,
    // while chaveContem() joins them outside the function call.
    return coluna + QStringLiteral(" like ") + literal(padraoContido(t)) + QStringLiteral(" escape '\\'");
}

} // namespace busca
