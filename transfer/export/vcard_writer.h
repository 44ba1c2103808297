#pragma once
// vCard 4.0 (RFC 6350) export: one card per contact, from the whole contact record with its
// telephones and categories, UTF-8, CR LF line ends, lines folded at 75 octets.
//
// Properties: FN (the name), N (family name = the last word of the name, given names = the rest,
// honorific prefix = the form of address), ORG, TITLE, EMAIL, URL, ADR (street, district in the
// extended-address part, city, state, postal code, country), BDAY (yyyymmdd), NOTE, CATEGORIES,
// RELATED;TYPE=contact for the contact person, TEL with TYPE from the telephone's kind (Celular
// cell, Residencial home, Comercial work, Fax fax, Recado voice,msg, any other voice) and PREF=1 for the main
// one, and X-CNPJ-CPF, X-INSCRICAO-ESTADUAL, X-DADOS-BANCARIOS for the fields vCard has no place for. Empty
// fields are left out; values are trimmed, except the note, which is free text.

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <memory>

namespace db {
class Transaction;
class Query;
} // namespace db

namespace exportacao {

struct TelefoneVCard {
    QString ddd, numero, tipo;
    bool principal = false;
};

struct ContatoVCard {
    QString formaTratamento, nome, email, cnpjCpf, inscricaoEstadual, endereco, cep, bairro, cidade, estado,
        pais, cargo, empresa, site, contato, dadosBancarios, obs;
    QDate aniversario;
    QVector<TelefoneVCard> telefones;
    QStringList categorias;
};

// One card, CR LF after every (folded) line.
QByteArray vcard(const ContatoVCard& c);
// A text value with \ , ; and line breaks escaped.
QString escapaVCard(const QString& texto);
// A content line folded at 75 octets (never inside a UTF-8 sequence), with CR LF after it.
QByteArray dobraLinha(const QString& linha);
// The TYPE of a telephone kind's name ("Celular" -> "cell").
QString tipoVCard(const QString& tipoTelefone);

// Reads whole contacts by key on a transaction, a group of keys to each statement (one for the
// contacts, one for their telephones, one for their categories), prepared once and reused.
class LeitorContatos {
public:
    // Keys read by one statement: a statement per contact costs more than its few index reads.
    static constexpr int Grupo = 64;

    explicit LeitorContatos(db::Transaction& t);
    ~LeitorContatos();
    // Up to Grupo keys into `lidos` (emptied first); a contact that no longer exists is absent.
    void le(const QVector<int>& codigos, QHash<int, ContatoVCard>& lidos);

private:
    void vincula(db::Query& q, const QVector<int>& codigos);
    std::unique_ptr<db::Query> m_contato, m_telefones, m_categorias;
};

} // namespace exportacao
