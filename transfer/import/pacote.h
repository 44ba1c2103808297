#pragma once
// Spreadsheets that are zip packages of XML: Office Open XML (.xlsx) and OpenDocument (.ods).
// The active worksheet (the workbook view's active tab of an .xlsx, the active table of an .ods's
// settings; the first worksheet when none is recorded), over its used range (bounds of the
// non-empty cells): shared and inline strings, numbers and dates as celulas.h formats them,
// merged (covered) and empty cells empty. Row numbers and repeat counts are checked against the
// limits of tabela.h before they are used.
//
// Limits against crafted packages: at most Max_Entradas entries, and no more than
// Max_Descompactado bytes read out of the package in all (sizes stated in the package are not
// trusted: reading stops at the limit). A file that is not such a package, or lacks its parts,
// is refused with the reason. Either reader reads the other kind of package, and an .xls, when
// that is what the file is.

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
Leitura leOds(const QByteArray& content, const QString& tabelaAtiva = QString());
// The part of the active worksheet ("xl/worksheets/sheet2.xml"); empty when there is none.
QString planilhaAtivaXlsx(const QByteArray& workbook, const QByteArray& rels);
// The name of the active table in an .ods's settings.xml; empty when none is recorded.
QString tabelaAtivaOds(const QByteArray& settings);

} // namespace importacao
