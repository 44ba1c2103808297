#pragma once
// The "Enviar E-mail" menu of the contacts page (the page opens it from its button): the addresses
// of the selected or listed contacts, and the two ways of sending to them.
#include <QObject>
#include <QStringList>

class TFrContatos;

namespace compose {

class TFEditor_Mail;

class EnvioContatos : public QObject {
    Q_OBJECT
public:
    explicit EnvioContatos(TFrContatos* page);

    void listavo_selecionadosClick();
    void Listavo_todosClick();
    void Mail_padrao_selecionadosClick() { Envia_Email_Padrao(true); }
    void Mail_padrao_todosClick() { Envia_Email_Padrao(false); }
    void Envia_Email_Padrao(bool selecionados);

    // The addresses of every listed contact, in list order (rows the grid has not read are walked
    // from the list's statement).
    QStringList enderecosListados() const;
    // The addresses of the marked rows in list order (Ctrl+T's unread rows included).
    QStringList enderecosMarcados() const;
    QString enderecoAtual() const;

private:
    bool temContatos() const;
    // Fills the editor's list with the listed (`todos`) or the selected contacts and their values;
    // false, after saying why, when the list could not be read whole (the editor's list is then
    // empty).
    bool carregaDestinatarios(TFEditor_Mail* ed, bool todos);
    TFrContatos* m_page;
};

} // namespace compose
