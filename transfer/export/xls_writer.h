#pragma once
// A small writer of Excel 97-2003 workbooks (.xls, BIFF8 inside an OLE2 compound file), enough
// for one worksheet of text cells. Debian carries no C or C++ library that writes BIFF8, so this
// one is ours; docs/export.md describes the records it writes.
//
// What it writes: the compound file (512-byte sectors, FAT and, for large workbooks, DIFAT
// sectors; one "Workbook" stream of at least 4096 bytes so that no mini stream is needed); in the
// stream, the workbook globals (BOF, CODEPAGE 1200, WINDOW1, DATEMODE, four FONTs, the 15 style
// XFs and one cell XF with the text number format "@", the Normal STYLE, one BOUNDSHEET, the
// shared-string table SST with CONTINUE records and its EXTSST index, EOF) and one worksheet
// (BOF, DIMENSIONS, one LABELSST per non-empty cell from A1, WINDOW2, EOF). Empty texts leave
// their cell empty.
//
// Limits: at most 65,535 rows and 256 columns, cells of at most 32,767 characters; a larger
// table is refused (nothing is written), never cut.

#include "transfer/export/tabela.h"

#include <QIODevice>
#include <QString>

namespace exportacao {

inline constexpr int XlsMaxLinhas = 65535;
inline constexpr int XlsMaxColunas = 256;
inline constexpr int XlsMaxCaracteres = 32767;

// Writes the workbook. On failure returns false with the reason in `erro` (in Portuguese, for
// the user): a table over the limits, or a device that refused bytes.
bool escreveXls(QIODevice& saida, const Tabela& tabela, const QString& nomePlanilha, QString* erro);

} // namespace exportacao
