#pragma once
// Delimited text files (.txt, .csv) for the import: encoding, separator choice and quoting.
//
// Encoding: a byte-order mark (UTF-8, UTF-16 LE/BE) is honoured and removed; a file that is valid
// UTF-8 and holds non-ASCII characters is UTF-8; anything else is Windows-1252.
// Separator: chosen from the first two lines among comma, semicolon, "#", TAB and "|" (see
// escolheSeparador). Quoting: a field that begins with a double quote runs to the next double
// quote that is not doubled; `""` stands for `"` in every field. A quoted field may hold line breaks
// (up to 100 lines); a quote that does not close within them stops at the end of its line. The
// cost stays linear in the text's size, however many quotes never close.

#include "transfer/import/tabela.h"

#include <QByteArray>
#include <QChar>

namespace importacao {

// The text of a file's bytes, following the encoding rules above.
QString decodificaTexto(const QByteArray& bytes);
// Reads a text file of at most Max_Bytes_Texto and decodes it; false with the reason in `erro`.
// A spreadsheet (zip or compound-file signature) or binary content (NUL bytes without a UTF-16
// byte-order mark) is refused: it is never turned into lines of noise.
bool leArquivoDeTexto(const QString& arquivo, QString& texto, QString& erro);

// The candidates, in order of preference.
inline const QString Candidatos = QStringLiteral(",;#\t|");

// The separator for a file whose first two lines are given (the second empty for a one-line file):
// 1. a candidate found the same number of times in both lines (not counting separators that stand
//    side by side with another one), most occurrences first, the earlier candidate on a tie;
// 2. the same with plain counts;
// 3. the candidate found most often in either line;
// a null QChar when no candidate occurs (each line is then one field). Separators inside quoted
// fields are text and are not counted.
QChar escolheSeparador(const QString& linha1, const QString& linha2);

// The fields of one line. A null separator gives the whole line as one field.
QStringList divideLinha(const QString& linha, QChar separador);

// The lines of a text (CR LF, LF or CR); a final line break adds no line.
QStringList divideLinhas(const QString& texto);

// The whole text as a table: one row per line (or per record, when a quoted field spans lines),
// the column count of the longest row.
Leitura leTexto(const QString& texto);

// Reads the file (opened read-only). An unreadable file gives the reason in `erro`. A spreadsheet
// chosen as text is read by its own reader (pacote.h, xls.h); other binary content is refused.
Leitura carregaTexto(const QString& arquivo);

} // namespace importacao
