#pragma once
// The CPF/CNPJ field. The rules (which text is a valid number, how it is written) sit apart from
// the widget so they can be checked without a window.

#include <QLineEdit>
#include <QString>

namespace doc {

enum class Tipo {
    Vazio,        // nothing typed: accepted as empty
    Cpf,          // 11 digits with valid check digits
    Cnpj,         // 12 digits or letters A-Z, then 2 digits, with valid check digits
    CnpjInvalido, // the same 14 characters with wrong check digits: refused, the user must correct it
    Descartado    // anything else: the field is emptied without a message
};

struct Resultado {
    Tipo tipo = Tipo::Vazio;
    QString texto; // what the field shows afterwards
};

// The text without ".", "-", "/" and blanks.
QString Sem_Mascara(const QString& texto);
// The text with the letters a-z made capitals (a CNPJ's letters are capitals).
QString Maiusculas(const QString& texto);
// Modulo-11 check digits of the two documents on the unmasked text. A CPF is digits only; a CNPJ's
// first twelve characters may be capital letters, each counting its code minus that of '0'. A
// number of one repeated digit (111.111.111-11, 00.000.000/0000-00) is never valid.
bool Cpf_Valido(const QString& digitos);
bool Cnpj_Valido(const QString& caracteres);
// 999.999.999-99 and XX.XXX.XXX/XXXX-99.
QString Mascara_Cpf(const QString& digitos);
QString Mascara_Cnpj(const QString& digitos);
// What the field makes of a text: CPF is tried first, then CNPJ.
Resultado Avalia(const QString& texto);

QString Mensagem_Cnpj_Invalido(); // "O CNPJ que você informou é inválido."

} // namespace doc

// The edit box: finds the kind of number by itself, accepts an empty value and keeps the number
// with its mask. Checked when the field is left and when the program sets its text.
class CheckDocEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CheckDocEdit(QWidget* parent = nullptr);

    // Sets the text and checks it. A stored number with a wrong CNPJ check digit is kept as it
    // is (no box while a window loads); the user is told when leaving the field.
    void Define_Texto(const QString& texto);
    // Checks the current text as on leaving the field: rewrites a valid number with its mask,
    // empties other text silently; a wrong CNPJ shows the error, selects the text, keeps the
    // focus and returns false.
    bool Verifica();
    // What to store: the text as loaded while the user has not typed in the field (imported data
    // that is no valid number stays as it was), else the field's text.
    QString Texto_Para_Gravar() const;

protected:
    void focusOutEvent(QFocusEvent* e) override;

private:
    bool m_verificando = false;
    bool m_definindo = false;
    bool m_editado = true;
    QString m_armazenado;
};
