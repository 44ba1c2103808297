#pragma once
// A contact as a value: its fields, its telephones and its categories, without a window or a
// database. Every writer of a contact hands one of these to the contact-saving service
// (gravacao_contato.h), together with the contact as it loaded it.
//
// The merge of two stations' changes lives here too, as a pure function: given the contact as
// this station loaded it, as this station wants it and as the database holds it now, it keeps
// every change that only one side made and reports each item both sides changed differently.

#include "contacts/consentimento_dados.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <array>
#include <vector>

namespace contacts {

struct Telefone {
    int codigo = 0;   // COD_TELEFONE; 0 for a telephone not stored yet
    QString ddd;      // DDD_DDI
    QString numero;   // TELEFONE
    int tipo = 0;     // COD_TIPO
    QString nomeTipo; // the kind's name, for showing only (never compared)
    bool principal = false;

    // Same number and kind (the main mark is the contact's, merged on its own).
    bool mesmoValor(const Telefone& o) const { return ddd == o.ddd && numero == o.numero && tipo == o.tipo; }
    // "(11) 5555-0001 Celular", as the conflict window and the messages show it.
    QString texto() const;
};

struct Categoria {
    int codigo = 0; // COD_CATEGORIA
    QString nome;   // for showing only
};

struct Contato {
    int codigo = 0; // COD_CONTATO; 0 for a contact not stored yet
    QString formaTratamento, nome, email, empresa, contato, cargo, site, endereco, cep, bairro, cidade,
        estado, pais, cnpjCpf, inscricaoEstadual, dadosBancarios, obs;
    QDate aniversario; // invalid: none (a date up to 01/01/1900 is stored as none)
    consentimento::Registro consentimento;
    QList<Telefone> telefones;   // stored ones by key, then new ones
    QList<Categoria> categorias; // each category once

    // The same values: fields, telephones (keys included) with their main mark, and categories
    // (as a set). Names kept for showing do not count.
    bool mesmosValores(const Contato& o) const;
    // The telephone with the main mark, or null.
    const Telefone* principal() const;
    const Telefone* telefone(int codigo) const;
    bool temCategoria(int codigo) const;
    // A contact made from this one to be stored as a new contact: no keys.
    Contato comoNovo() const;
};

// The fields a user edits, in the editor's order. The consent record is one field: its parts go
// together.
enum class Campo {
    FormaTratamento,
    Nome,
    Email,
    Aniversario,
    Empresa,
    Contato,
    Cargo,
    Site,
    Endereco,
    Cep,
    Bairro,
    Cidade,
    Estado,
    Pais,
    CnpjCpf,
    InscricaoEstadual,
    DadosBancarios,
    Obs,
    Consentimento,
    Num_Campos
};

struct DefinicaoCampo {
    Campo campo;
    const char* rotulo;               // as the editor labels it, without the colon
    std::vector<const char*> colunas; // its CONTATOS columns
    QString Contato::*texto;          // a text field's member (none for the dates and the consent)
};
const std::array<DefinicaoCampo, size_t(Campo::Num_Campos)>& camposContato();
const DefinicaoCampo& definicao(Campo c);

bool mesmoCampo(const Contato& a, const Contato& b, Campo c);
void copiaCampo(Contato& destino, const Contato& origem, Campo c);
// The value as the conflict window shows it (dates dd/mm/yyyy, the consent's parts joined).
QString textoDoCampo(const Contato& c, Campo campo);
// Sets a column of CONTATOS (by its name, case ignored) from a value; false for a column that is
// not one of the fields.
bool defineColuna(Contato& c, const QString& coluna, const QVariant& valor);

// One item both stations changed, each its own way.
struct Conflito {
    enum class Tipo { Campo, Telefone, Principal };
    Tipo tipo = Tipo::Campo;
    Campo campo = Campo::Nome; // for a field
    int telefone = 0;          // for a telephone: its key
    QString rotulo;            // "Nome", "Telefone", "Telefone principal"
    QString seu, outro, original;
};

struct Mescla {
    // Every change of either side, and for each conflict the value the other station stored.
    Contato resultado;
    QList<Conflito> conflitos;
    // The other station had changed something since this one loaded the contact.
    bool outraMudou = false;
    Contato meu; // what this station wanted
    // What escolhe() makes the result again from.
    Contato base_, gravado_;
    QString principal_;
    QList<int> escolhas_; // per conflict: 1 this station's value, 0 the stored one
};

// Merges this station's changes (from `original` to `meu`) with the other stations' (from
// `original` to `gravado`). Fields: a field changed on one side takes that side's value.
// Telephones, entry by entry by their keys: an entry added on either side stays (an added one with
// the same DDD and number as one there already is not added twice), one removed on one side goes,
// one changed on one side takes that change; changed on both, or changed on one and removed on the
// other, is a conflict. The main mark is one item of the contact. Categories, entry by entry: an
// added one stays, a removed one goes (never a conflict).
Mescla mescla(const Contato& original, const Contato& meu, const Contato& gravado);
// Takes this station's value for conflict `i` ("Seu valor"), or leaves the stored one.
void escolhe(Mescla& m, int i, bool seu);

} // namespace contacts
