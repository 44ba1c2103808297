#pragma once
// The "Enviar E-mail" menu of the contacts page (the page opens it from its button): the addresses
// of the selected or listed contacts, and the two ways of sending to them.
#include <QObject>
#include <QStringList>

class TFrContatos;

namespace compose {

class EnvioContatos : public QObject {
    Q_OBJECT
public:
    explicit EnvioContatos(TFrContatos* page);

    void listavo_selecionadosClick();
    void Listavo_todosClick();
    void Mail_padrao_selecionadosClick() { Envia_Email_Padrao(true); }
    void Mail_padrao_todosClick() { Envia_Email_Padrao(false); }
    void Envia_Email_Padrao(bool selecionados);

    // The addresses of every listed contact, in list order (every row is read).
    QStringList enderecosListados() const;
    // The addresses of the marked rows in list order.
    QStringList enderecosMarcados() const;
    QString enderecoAtual() const;

private:
    bool temContatos() const;
    TFrContatos* m_page;
};

} // namespace compose
