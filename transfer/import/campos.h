#pragma once
// The fields of a contact that a file can bring, in the order of the import page's mapping table
// (which is also the order of the suffixes in a column's title), without a database.

#include <QString>
#include <array>

namespace importacao {

enum Campo {
    Nome,
    Cep,
    Uf,
    Cargo,
    Bairro,
    CnpjCpf,
    Endereco,
    Cidade,
    Inscricao,
    Email,
    Empresa,
    Obs,
    Pais,
    Site,
    DadosBancarios,
    Contato,
    // Up to three telephones: each cell split into DDD and number, one or more numbers a cell.
    Telefone1,
    Telefone2,
    Telefone3,
    Aniversario,
    // The consent record (legal basis, date, source, text shown).
    BaseLegal,
    DataConsentimento,
    OrigemConsentimento,
    TextoConsentimento,
    Num_Campos
};
constexpr int Num_Telefones = 3;
constexpr bool ehTelefone(int campo) {
    return campo >= Telefone1 && campo <= Telefone3;
}

struct DefinicaoCampo {
    const char* rotulo; // caption beside the number box
    const char* numero; // the number box's name
    const char* sufixo; // appended to the title of the column it reads
    const char* caixa;  // the "Inexistente" box's name (none for the name and the telephones)
    int grupo;          // pairs the box with its number box
    const char* coluna; // CONTATOS column (none for a telephone)
    const char* nome;   // the field's name in the run's report and in Obs ("Estado: New York")
};
extern const std::array<DefinicaoCampo, Num_Campos> Campos;

// Grid column (0-based) each field reads; -1 when the file does not have it.
using Mapa = std::array<int, Num_Campos>;

// "Coluna N" followed by the suffix of every field that reads column `coluna` (0-based).
QString tituloColuna(int coluna, const Mapa& mapa);

} // namespace importacao
