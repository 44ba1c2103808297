#pragma once
// vCard files (2.1, 3.0 and 4.0, RFC 6350): each card becomes one preview row with fixed columns,
// in the order of Colunas_VCard. Folded lines, quoted-printable values and CHARSET parameters of
// 2.1, and escaped commas, semicolons and line breaks are understood. The name comes from FN, or
// from N when FN is missing. Telephones are listed in one column as "Tipo: número" pairs, the
// kinds named as the program's telephone types, the preferred one first (the import splits the
// cell as any telephone cell, contacts/numero_telefone.h); a tel: URI loses its parameters, its
// extension kept after the number ("ramal 21").
// A file without any card, or a card that does not end with END:VCARD, is refused.

#include "transfer/import/campos.h"
#include "transfer/import/tabela.h"

namespace importacao {

enum ColunaVCard {
    VcNome,
    VcEmail,
    VcEmpresa,
    VcCargo,
    VcEndereco,
    VcBairro,
    VcCidade,
    VcUf,
    VcCep,
    VcPais,
    VcSite,
    VcObs,
    VcAniversario,
    VcTelefones,
    // What our own export writes for the fields vCard has no property for.
    VcCnpjCpf,
    VcInscricao,
    VcDadosBancarios,
    VcContato,
    Num_Colunas_VCard
};

// The field each column feeds in the mapping (-1: shown only).
int campoDaColunaVCard(int coluna);

Leitura leVCard(const QString& texto);

Leitura carregaVCard(const QString& arquivo);

// "cell" -> "Celular", "home" -> "Residencial", "work" -> "Comercial", "fax" -> "Fax",
// "msg"/"pager" -> "Recado"; empty when no kind is known.
QString tipoTelefone(const QStringList& tipos);

} // namespace importacao
