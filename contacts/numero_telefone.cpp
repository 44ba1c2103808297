#include "contacts/numero_telefone.h"

#include "contacts/sem_acentos.h"

#include <QRegularExpression>
#include <QSet>
#include <phonenumbers/phonenumberutil.h>

namespace telefone {

namespace {

using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

// The area codes in use in Brazil.
const QSet<QString>& ddds() {
    static const QSet<QString> s = [] {
        QSet<QString> d;
        for (int n : {11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 22, 24, 27, 28, 31, 32, 33, 34, 35, 37, 38,
                      41, 42, 43, 44, 45, 46, 47, 48, 49, 51, 53, 54, 55, 61, 62, 63, 64, 65, 66, 67, 68, 69,
                      71, 73, 74, 75, 77, 79, 81, 82, 83, 84, 85, 86, 87, 88, 89, 91, 92, 93, 94, 95, 96, 97,
                      98, 99})
            d << QString::number(n);
        return d;
    }();
    return s;
}

int digitos(QStringView s) {
    int n = 0;
    for (QChar c : s)
        if (c.isDigit()) ++n;
    return n;
}

bool temLetra(QStringView s) {
    for (QChar c : s)
        if (c.isLetter()) return true;
    return false;
}

// Where the extension begins ("ramal 21", "r. 21", "ext. 21", "x21"): the main part is parsed,
// the rest kept after it.
qsizetype inicioDoRamal(const QString& s) {
    static const QRegularExpression ramal(
        QStringLiteral("\\s*(?:\\bramal|\\bram\\.|\\br\\.|\\bext\\.?|\\bextens[aã]o|\\bx)\\s*\\d"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = ramal.match(s);
    return m.hasMatch() && m.capturedStart() > 0 ? m.capturedStart() : -1;
}

// The start of the last `quantos` digits of `s` when they are `digitos`; -1 otherwise.
qsizetype inicioDosDigitos(const QString& s, const QString& digitos) {
    qsizetype i = s.size(), k = digitos.size();
    while (i > 0 && k > 0) {
        const QChar c = s[--i];
        if (!c.isDigit()) continue;
        if (c != digitos[--k]) return -1;
    }
    return k == 0 ? i : -1;
}

// DDD and subscriber digits of a Brazilian number (libphonenumber's reading of the main part);
// false for anything else.
bool dddBrasileiro(const QString& principal, QString& ddd, QString& assinante) {
    if (digitos(principal) < 10) return false;
    if (temLetra(principal)) return false;
    // The digits alone (and a leading "+"): what libphonenumber reads of the signs between them,
    // read faster.
    std::string digitosEMais;
    digitosEMais.reserve(size_t(principal.size()));
    for (QChar c : principal)
        if (c.isDigit())
            digitosEMais += char('0' + c.digitValue());
        else if (c == QLatin1Char('+') && digitosEMais.empty())
            digitosEMais += '+';
    const PhoneNumberUtil* u = PhoneNumberUtil::GetInstance();
    PhoneNumber n;
    if (u->Parse(digitosEMais, "BR", &n) != PhoneNumberUtil::NO_PARSING_ERROR) return false;
    if (n.country_code() != 55) return false;
    std::string nsn;
    u->GetNationalSignificantNumber(n, &nsn);
    const QString nacional = QString::fromStdString(nsn);
    if (nacional.size() != 10 && nacional.size() != 11) return false;
    if (!ddds().contains(nacional.left(2))) return false;
    // Toll-free, shared-cost and premium numbers have no place's DDD. A number libphonenumber does
    // not know as assigned (an old mobile of eight digits, a test number) still has one.
    const auto tipo = u->GetNumberType(n);
    if (tipo != PhoneNumberUtil::FIXED_LINE && tipo != PhoneNumberUtil::MOBILE &&
        tipo != PhoneNumberUtil::FIXED_LINE_OR_MOBILE && tipo != PhoneNumberUtil::UNKNOWN)
        return false;
    ddd = nacional.left(2);
    assinante = nacional.mid(2);
    return true;
}

// A part of a cell with the separator that came before it.
struct Parte {
    QString texto;
    QString separador; // empty for the first part or after a separator that always separates
    bool forte = true;
};

QList<Parte> partes(const QString& celula) {
    static const QRegularExpression sep(
        QStringLiteral("(:::|;|\\||\\r\\n|\\n|\\r)|(\\s*/\\s*|\\s*,\\s*|\\s+e\\s+|\\s+ou\\s+)"),
        QRegularExpression::CaseInsensitiveOption);
    QList<Parte> r;
    qsizetype inicio = 0;
    QString separador;
    bool forte = true;
    auto it = sep.globalMatch(celula);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        r << Parte{celula.mid(inicio, m.capturedStart() - inicio), separador, forte};
        forte = m.capturedLength(1) > 0;
        separador = m.captured(0);
        inicio = m.capturedEnd();
    }
    r << Parte{celula.mid(inicio), separador, forte};
    return r;
}

// "Celular: 9876-5432" -> ("Celular", "9876-5432"); a label has no digit.
void tiraRotulo(QString& texto, QString& rotulo) {
    static const QRegularExpression re(QStringLiteral("^\\s*([^\\d:+()]{1,40}?)\\s*:\\s*(.*)$"),
                                       QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch m = re.match(texto);
    if (!m.hasMatch() || !temLetra(m.captured(1))) return;
    rotulo = m.captured(1).trimmed();
    texto = m.captured(2);
}

} // namespace

Numero separa(const QString& texto) {
    Numero r;
    const QString t = texto.trimmed();
    const qsizetype ramal = inicioDoRamal(t);
    const QString principal = ramal > 0 ? t.left(ramal) : t;
    const QString resto = ramal > 0 ? t.mid(ramal) : QString();
    QString ddd, assinante;
    if (dddBrasileiro(principal, ddd, assinante)) {
        const qsizetype i = inicioDosDigitos(principal, assinante);
        if (i >= 0) {
            r.ddd = ddd;
            r.numero = (principal.mid(i).trimmed() + resto).trimmed();
            return r;
        }
    }
    static const QRegularExpression parenteses(QStringLiteral("^\\(\\s*([^()]{1,10}?)\\s*\\)\\s*(.+)$"),
                                               QRegularExpression::DotMatchesEverythingOption);
    if (const QRegularExpressionMatch m = parenteses.match(t); m.hasMatch() && digitos(m.captured(1)) > 0) {
        r.ddd = m.captured(1);
        r.numero = m.captured(2).trimmed();
        return r;
    }
    r.numero = t;
    return r;
}

QList<Numero> daCelula(const QString& celula) {
    // The parts, those that are no number of their own joined to the number before them.
    struct Pedaco {
        QString rotulo, texto, sufixo;
        bool novaParte = true; // after a separator that always separates
    };
    QList<Pedaco> pedacos;
    QString rotuloDaParte; // a label holds until a separator that always separates
    for (const Parte& p : partes(celula)) {
        QString texto = p.texto, rotulo;
        tiraRotulo(texto, rotulo);
        const bool sozinho = p.forte || !rotulo.isEmpty() || digitos(texto) >= 8;
        if (!sozinho && !pedacos.isEmpty() && digitos(pedacos.last().texto) > 0) {
            pedacos.last().sufixo += p.separador + p.texto;
            continue;
        }
        if (p.forte || !rotulo.isEmpty()) rotuloDaParte = rotulo;
        pedacos << Pedaco{rotuloDaParte, texto, QString(), p.forte};
    }
    QList<Numero> r;
    QString dddAnterior;
    for (const Pedaco& p : pedacos) {
        if (p.novaParte) dddAnterior.clear();
        if (digitos(p.texto) == 0) continue;
        Numero n = separa(p.texto);
        n.rotulo = p.rotulo;
        n.numero = (n.numero + p.sufixo).trimmed();
        // A local number after one of a place: the same place.
        if (n.ddd.isEmpty() && !dddAnterior.isEmpty()) {
            const int d = digitos(n.numero);
            if ((d == 8 || d == 9) && !temLetra(n.numero)) n.ddd = dddAnterior;
        }
        if (n.ddd.size() == 2 && ddds().contains(n.ddd)) dddAnterior = n.ddd;
        r << n;
    }
    return r;
}

QString tipoDoRotulo(const QString& rotulo) {
    QString t = texto::semAcentos(rotulo.trimmed()).toLower();
    if (t.startsWith(QLatin1Char('*'))) t = t.mid(1).trimmed();
    static const QRegularExpression naoLetra(QStringLiteral("[^a-z]+"));
    const QStringList palavras = t.split(naoLetra, Qt::SkipEmptyParts);
    const auto tem = [&](std::initializer_list<const char*> nomes) {
        for (const char* n : nomes)
            if (palavras.contains(QLatin1String(n))) return true;
        return false;
    };
    if (tem({"fax"})) return QStringLiteral("Fax");
    if (tem({"celular", "cel", "cell", "mobile", "movel", "whatsapp", "cellular", "iphone"}))
        return QStringLiteral("Celular");
    if (tem({"recado", "recados", "pager", "msg", "bip", "bipe"})) return QStringLiteral("Recado");
    if (tem({"comercial", "work", "business", "trabalho", "office", "escritorio", "empresa"}))
        return QStringLiteral("Comercial");
    if (tem({"residencial", "home", "casa", "residencia"})) return QStringLiteral("Residencial");
    return QString();
}

} // namespace telefone
