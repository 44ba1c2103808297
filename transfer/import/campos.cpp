/*
 * Holds the table that ties a contact field to its widgets, its database column and its report
 * name, and builds a grid column's title from that table and the current mapping.
 */
#include "transfer/import/campos.h"

namespace importacao {

// Entries are found by position, so their order must be that of the enum Campo: Campos[Uf] is the
// third entry. A field added to the enum needs its entry at the same place, because a short list
// still compiles and leaves null pointers in its last entries. A null caixa or coluna means that
// the field has no such box or database column.
const std::array<DefinicaoCampo, Num_Campos> Campos{{
    {"Nome: ", "EdNome", "(Nome)", nullptr, 0, "NOME", "Nome"},
    {"CEP: ", "EdCep", "(Cep)", "ckcep", 11, "CEP", "CEP"},
    {"UF: ", "EdUf", "(UF)", "ckuf", 5, "ESTADO", "Estado"},
    {"Cargo: ", "EdCargo", "(Cargo)", "ckcargo", 6, "CARGO", "Cargo"},
    {"Bairro:", "EdBairro", "(Bairro)", "ckbairro", 4, "BAIRRO", "Bairro"},
    {"CNPJ/CPF: ", "EdCnpjCpf", "(CNPJ/CPF)", "ckcnpj", 7, "CNPJ_CPF", "CNPJ/CPF"},
    {"Endereço: ", "EdEndereco", "(Endereço)", "ckendereco", 1, "ENDERECO", "Endereço"},
    {"Cidade:", "EdCidade", "(Cidade)", "ckcidade", 2, "CIDADE", "Cidade"},
    {"Insc. Est.: ", "EdInscricao", "(Insc. Est.)", "ckincricao", 13, "INSCRICAO_ESTADUAL", "Insc. Estadual"},
    {"E-mail: ", "EdEmail", "(E-mail)", "CkEmail", 15, "EMAIL", "E-mail"},
    {"Empresa: ", "EdEmpresa", "(Empresa)", "ckempresa", 3, "EMPRESA", "Empresa"},
    {"Obs:", "EdObs", "(Obs)", "ckobs", 8, "OBS", "Obs"},
    {"País: ", "EdPais", "(País)", "ckpais", 12, "PAIS", "País"},
    {"Site: ", "EdSite", "(Site)", "cksite", 9, "SITE", "Site"},
    {"D. Banc.:", "EdDados_Bancarios", "(D. Banc.)", "ckdados_bancarios", 10, "DADOS_BANCARIOS", "Dados Bancários"},
    {"Contato:", "EdContato", "(Contato)", "CkContato", 14, "CONTATO", "Contato"},
    // A telephone's "Inexistente" is the first choice of its kind box (EdTipo_Telefone1 …).
    {"Tel. 1:", "EdTelefone1", "(Telefone 1)", nullptr, 20, nullptr, "Telefone 1"},
    {"Tel. 2:", "EdTelefone2", "(Telefone 2)", nullptr, 21, nullptr, "Telefone 2"},
    {"Tel. 3:", "EdTelefone3", "(Telefone 3)", nullptr, 22, nullptr, "Telefone 3"},
    {"Aniversário:", "EdAniversario", "(Aniversário)", "ckaniversario", 23, "DATA_ANIVERSARIO", "Aniversário"},
    {"Base legal:", "EdBase_Legal", "(Base legal)", "ckbase_legal", 16, "BASE_LEGAL", "Base legal"},
    {"Data consent.:", "EdData_Consentimento", "(Data consent.)", "ckdata_consentimento", 17, "DATA_CONSENTIMENTO",
     "Data do consentimento"},
    {"Origem consent.:", "EdOrigem_Consentimento", "(Origem consent.)", "ckorigem_consentimento", 18,
     "ORIGEM_CONSENTIMENTO", "Origem do consentimento"},
    {"Texto consent.:", "EdTexto_Consentimento", "(Texto consent.)", "cktexto_consentimento", 19,
     "TEXTO_CONSENTIMENTO", "Texto do consentimento"},
}};

// More than one field may read the same column, and their suffixes follow in table order: with
// Nome and Cep both on column 0 the title is "Coluna 1(Nome)(Cep)". A field mapped to -1 matches
// no column, since columns count from 0.
QString tituloColuna(int coluna, const Mapa& mapa) {
    QString t = QStringLiteral("Coluna ") + QString::number(coluna + 1);
    for (int c = 0; c < Num_Campos; ++c)
        if (mapa[c] == coluna) t += QString::fromUtf8(Campos[c].sufixo);
    return t;
}

} // namespace importacao
