#pragma once
// The "Consentimento" tab of the contact editor: legal basis, date, source and the text shown to
// the person. It only shows and hands back a record; the editor stores it with the contact.

#include "contacts/consentimento_dados.h"

#include <QWidget>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class DateEdit;

class TsConsentimento : public QWidget {
    Q_OBJECT
public:
    explicit TsConsentimento(QWidget* parent = nullptr);

    void carrega(const consentimento::Registro& r);
    void limpa() { carrega({}); }
    consentimento::Registro registro() const;
    // The editor's checks for this tab: false when one failed (its message shown, the field
    // focused).
    bool valida();
    // The record as last loaded, to tell whether the user changed it.
    const consentimento::Registro& carregado() const { return m_carregado; }

    QComboBox* EdBase_Legal = nullptr;
    DateEdit* EdData_Consentimento = nullptr;
    QLineEdit* EdOrigem_Consentimento = nullptr;
    QPlainTextEdit* EdTexto_Consentimento = nullptr;

private:
    consentimento::Registro m_carregado;
};
