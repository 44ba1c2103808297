#pragma once
// A file's title row: whether the first row reads as titles, and the mapping its titles give,
// without a window.
//
// Titles are known in Portuguese and English, as our own fields call them ("Nome", "E-mail",
// "CPF/CNPJ", "Aniversário", …), as a Google Contacts CSV names its columns ("Name" or "First
// Name"/"Last Name", "E-mail 1 - Value", "Phone 1 - Value" with "Phone 1 - Type" or "- Label",
// "Organization 1 - Name", "Address 1 - City", …) and as Outlook's CSV does in English and in
// Portuguese ("First Name", "Mobile Phone", "Business Street", "Telefone comercial", "Cidade do
// endereço comercial", …). Case, accents, blanks and punctuation do not count.

#include "transfer/import/campos.h"

#include <QList>
#include <QStringList>
#include <array>
#include <functional>

namespace importacao {

// Whether the first of `linhas` reads as titles: none of its cells is an address, a number or a
// date, and one of them is a known title or stands over a column of addresses, numbers or dates
// (the rows below looked at: up to 50).
bool pareceTitulos(const QList<QStringList>& linhas);

// A column the page adds to the preview, made from others of each row: the name from its parts,
// or telephones with their kinds ("Celular: 98765-4321; Comercial: 3222-1234").
struct Composta {
    enum class Regra { Nome, Telefones };
    Regra regra = Regra::Nome;
    QString titulo; // shown under the column's number
    // Nome: the full name, first, middle and last name and the company (-1: absent); the full
    // name when the row has one, else the parts joined, else the company.
    // Telefones: each column of numbers, with the column naming its kind (-1: none) or the kind
    // its title names.
    QList<int> colunas, colunasDoTipo;
    QStringList tipos;
};

// The row's value of a composed column.
QString valorComposto(const Composta& c, const std::function<QString(int coluna)>& celula);

struct MapeamentoPorTitulos {
    bool conhecido = false; // some title was known
    // The column of each field (-1: none); a composed column is numbered after the file's,
    // in the order of `compostas`.
    Mapa mapa;
    // The kind each telephone's title names ("Celular"), empty when it names none.
    std::array<QString, Num_Telefones> tiposTelefone;
    QList<Composta> compostas;
};

// The mapping the titles give. `temDados(coluna)` tells whether a column holds any value below
// its title: of a file's many telephone columns (Outlook has nineteen) the three that hold
// numbers are taken, the main kinds first; the others, when they hold numbers too, go with the
// third into one composed column.
MapeamentoPorTitulos mapeiaPorTitulos(const QStringList& titulos, const std::function<bool(int coluna)>& temDados);

} // namespace importacao
