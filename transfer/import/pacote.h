#pragma once
// Spreadsheets that are zip packages of XML: Office Open XML (.xlsx) and OpenDocument (.ods).
// The first worksheet's used range (bounds of the non-empty cells), shared and inline strings,
// numbers and dates as celulas.h formats them, merged (covered) and empty cells empty.
//
// Limits against crafted packages: at most Max_Entradas entries, and no more than
// Max_Descompactado bytes read out of the package in all (sizes stated in the package are not
// trusted: reading stops at the limit). A file that is not such a package, or lacks its parts,
// is refused with the reason.

#include "transfer/import/tabela.h"

#include <QByteArray>

namespace importacao {

constexpr int Max_Entradas = 10000;
constexpr qint64 Max_Descompactado = 256LL * 1024 * 1024;

Leitura carregaXlsx(const QString& arquivo);
Leitura carregaOds(const QString& arquivo);

// The same from the XML parts themselves (for tests and for callers that hold them).
Leitura leXlsx(const QByteArray& workbook, const QByteArray& rels, const QByteArray& sharedStrings,
               const QByteArray& styles, const QByteArray& planilha);
Leitura leOds(const QByteArray& content);

} // namespace importacao
