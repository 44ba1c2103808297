#include "contacts/doc_edit.h"

#include "shell/messages.h"

#include <QFocusEvent>
#include <QValidator>

namespace doc {

QString Sem_Mascara(const QString& texto) {
    QString s;
    s.reserve(texto.size());
    for (const QChar c : texto)
        if (c != QLatin1Char('.') && c != QLatin1Char('-') && c != QLatin1Char('/') && !c.isSpace()) s += c;
    return s;
}

namespace {

bool soDigitos(const QString& s) {
    for (const QChar c : s)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return false;
    return true;
}

bool alfanumerico(QChar c) {
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

// The CNPJ's shape: twelve digits or capital letters (letters since July 2026), then two digits.
bool formaCnpj(const QString& s) {
    if (s.size() != 14) return false;
    for (int i = 0; i < 12; ++i)
        if (!alfanumerico(s.at(i))) return false;
    return soDigitos(s.mid(12));
}

// 000.000.000-00, 111.111.111-11 ... and 00.000.000/0000-00 pass the check-digit rule, but no
// such number is ever issued: they are what a form gets typed in to get past the field.
bool umSoCaractere(const QString& s) {
    for (const QChar c : s)
        if (c != s.front()) return false;
    return true;
}

// A character's value in the sums: its code minus that of '0' (digits 0-9, A = 17 ... Z = 42).
int valor(const QString& s, int i) {
    return s.at(i).unicode() - '0';
}

// The modulo-11 check digit of the first n characters with the given weights.
int verificador(const QString& s, const int* pesos, int n) {
    int soma = 0;
    for (int i = 0; i < n; ++i)
        soma += valor(s, i) * pesos[i];
    const int resto = soma % 11;
    return resto < 2 ? 0 : 11 - resto;
}

} // namespace

QString Maiusculas(const QString& texto) {
    QString s = texto;
    for (QChar& c : s)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z')) c = QChar(c.unicode() - 'a' + 'A');
    return s;
}

bool Cpf_Valido(const QString& d) {
    if (d.size() != 11 || !soDigitos(d) || umSoCaractere(d)) return false;
    static const int p1[] = {10, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int p2[] = {11, 10, 9, 8, 7, 6, 5, 4, 3, 2};
    return verificador(d, p1, 9) == valor(d, 9) && verificador(d, p2, 10) == valor(d, 10);
}

bool Cnpj_Valido(const QString& d) {
    if (!formaCnpj(d) || umSoCaractere(d)) return false;
    static const int p1[] = {5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    static const int p2[] = {6, 5, 4, 3, 2, 9, 8, 7, 6, 5, 4, 3, 2};
    return verificador(d, p1, 12) == valor(d, 12) && verificador(d, p2, 13) == valor(d, 13);
}

QString Mascara_Cpf(const QString& d) {
    return d.mid(0, 3) + QLatin1Char('.') + d.mid(3, 3) + QLatin1Char('.') + d.mid(6, 3) + QLatin1Char('-') +
           d.mid(9, 2);
}

QString Mascara_Cnpj(const QString& d) {
    return d.mid(0, 2) + QLatin1Char('.') + d.mid(2, 3) + QLatin1Char('.') + d.mid(5, 3) + QLatin1Char('/') +
           d.mid(8, 4) + QLatin1Char('-') + d.mid(12, 2);
}

Resultado Avalia(const QString& texto) {
    const QString d = Maiusculas(Sem_Mascara(texto));
    if (d.isEmpty()) return {Tipo::Vazio, QString()};
    if (Cpf_Valido(d)) return {Tipo::Cpf, Mascara_Cpf(d)};
    if (Cnpj_Valido(d)) return {Tipo::Cnpj, Mascara_Cnpj(d)};
    if (formaCnpj(d)) return {Tipo::CnpjInvalido, texto};
    return {Tipo::Descartado, QString()};
}

QString Mensagem_Cnpj_Invalido() {
    return QStringLiteral("O CNPJ que você informou é inválido.");
}

} // namespace doc

namespace {

// Letters typed or pasted become capitals at once, as a CNPJ writes them; nothing is refused here
// (the number is checked when the field is left).
class ValidadorMaiusculas : public QValidator {
public:
    using QValidator::QValidator;
    State validate(QString& texto, int&) const override {
        texto = doc::Maiusculas(texto);
        return Acceptable;
    }
};

} // namespace

CheckDocEdit::CheckDocEdit(QWidget* parent) : QLineEdit(parent) {
    setMaxLength(18); // XX.XXX.XXX/XXXX-99
    setValidator(new ValidadorMaiusculas(this));
    // Any change not made by Define_Texto (typing, pasting, clearing the form) is an edit.
    connect(this, &QLineEdit::textChanged, this, [this] {
        if (!m_definindo) m_editado = true;
    });
}

void CheckDocEdit::Define_Texto(const QString& texto) {
    const doc::Resultado r = doc::Avalia(texto);
    m_definindo = true;
    setText(r.tipo == doc::Tipo::CnpjInvalido ? texto : r.texto);
    m_definindo = false;
    m_armazenado = texto;
    m_editado = false;
}

QString CheckDocEdit::Texto_Para_Gravar() const {
    return m_editado ? text() : m_armazenado;
}

bool CheckDocEdit::Verifica() {
    const doc::Resultado r = doc::Avalia(text());
    if (r.tipo != doc::Tipo::CnpjInvalido) {
        if (text() != r.texto) {
            // Rewriting the mask is not the user's edit; what was loaded stays what is stored.
            const bool editado = m_editado;
            setText(r.texto);
            m_editado = editado;
        }
        return true;
    }
    if (m_verificando) return false;
    m_verificando = true;
    shell::Avisa_Se(true, doc::Mensagem_Cnpj_Invalido(), nullptr, shell::MessageKind::Erro);
    setFocus(Qt::OtherFocusReason);
    selectAll();
    m_verificando = false;
    return false;
}

void CheckDocEdit::focusOutEvent(QFocusEvent* e) {
    QLineEdit::focusOutEvent(e);
    // Focus lost to another window (a message box, the window closing) is not leaving the field.
    if (e->reason() == Qt::ActiveWindowFocusReason || e->reason() == Qt::PopupFocusReason) return;
    if (!window()->isVisible() || m_verificando) return;
    Verifica();
}
