#pragma once
// Spreadsheets that are zip packages of XML: Office Open XML (.xlsx) and OpenDocument (.ods).
// The active worksheet (the workbook view's active tab of an .xlsx, the active table of an .ods's
// settings; the first worksheet when none is recorded), over its used range (bounds of the
// non-empty cells): shared and inline strings, numbers and dates as celulas.h formats them,
// merged (covered) and empty cells empty. Row numbers and repeat counts are checked against the
// limits of tabela.h before they are used.
//
// Each part is read as it is inflated, never held whole. Limits against crafted packages: at
// most Max_Entradas entries; no more than Max_Descompactado bytes read out of the package in all
// (sizes stated in the package are not trusted: reading stops at the limit); in each part's XML,
// no token (a text, a tag) over 4 MB and no more than 100 elements open at once, checked on the
// bytes before the XML reader keeps them; and the cells, shared strings and preview of the sheet
// within a budget that follows the file's size (coletor.h), so that a file of a few hundred
// kilobytes costs at most some 130 MB however far it inflates. A file that is not such a
// package, or lacks its parts, is refused with the reason; an encrypted one (a password) says so.
// Either reader reads the other kind of package, and an .xls, when that is what the file is.
//
// An .xlsx's parts are found as its [Content_Types].xml and the workbook's relationships name
// them, whatever the case of their names in the zip ("xl/SharedStrings.xml"); a workbook saved
// with the 1904 date system gives its dates as written; Excel's "_x000D_" escapes are undone.

#include "transfer/import/tabela.h"

#include <QByteArray>

namespace importacao {

constexpr int Max_Entradas = 10000;
constexpr qint64 Max_Descompactado = 256LL * 1024 * 1024;

// `planilha` is the sheet to read by its place among the workbook's sheets (Leitura::planilhas),
// or the active one. When the active one is empty, the others are looked at and those with
// something in them named in Leitura::outrasComDados.
Leitura carregaXlsx(const QString& arquivo, int planilha = Planilha_Ativa);
Leitura carregaOds(const QString& arquivo, int planilha = Planilha_Ativa);

// The same from the XML parts themselves (for tests and for callers that hold them), with the
// budget of a file of their size; the workbook part only for its date system.
Leitura leXlsx(const QByteArray& workbook, const QByteArray& rels, const QByteArray& sharedStrings,
               const QByteArray& styles, const QByteArray& planilha);
Leitura leOds(const QByteArray& content, const QString& tabelaAtiva = QString(), int planilha = Planilha_Ativa);
// Excel's escapes of characters XML cannot hold: "_x000D_" is a carriage return, "_x005F_" an
// underscore ("_x005F_x000D_" is the text "_x000D_").
QString desescapaXlsx(const QString& texto);
// The part of the active worksheet ("xl/worksheets/sheet2.xml"); empty when there is none.
QString planilhaAtivaXlsx(const QByteArray& workbook, const QByteArray& rels);
// The name of the active table in an .ods's settings.xml; empty when none is recorded.
QString tabelaAtivaOds(const QByteArray& settings);

} // namespace importacao
