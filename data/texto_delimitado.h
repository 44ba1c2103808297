#pragma once
// Delimited text (.csv, .txt) as every reader of the program reads it: the import page, and the
// opt-out list's import of a list of addresses. Pure functions over texts, no files.
//
// Encoding: a byte-order mark (UTF-8, UTF-16 LE/BE) is honoured and removed; text that is valid
// UTF-8 and holds non-ASCII characters is UTF-8; anything else is Windows-1252.
// Separator: a first line "sep=X" (as Excel writes it) names it and is no record; otherwise it
// is chosen from the first two lines among comma, semicolon, "#", TAB and "|" (escolheSeparador).
// Quoting: a field that begins with a double quote runs to the next double quote that is not
// doubled; `""` stands for `"` in every field. A quoted field may hold line breaks (up to 100
// lines); a quote that does not close within them stops at the end of its line. The cost stays
// linear in the text's size, however many quotes never close.

#include <QByteArray>
#include <QChar>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace delimitado {

// The text of a file's bytes, following the encoding rules above.
QString decodifica(const QByteArray& bytes);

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

// The separator a first line "sep=;" names (Excel's mark; the separator repeated after it or
// blanks are allowed, as a spreadsheet saving the file again writes it); a null QChar when the
// line is no such mark.
QChar separadorDeclarado(const QString& linha);

// The fields of one line. A null separator gives the whole line as one field.
QStringList divideLinha(const QString& linha, QChar separador);

// The lines of a text (CR LF, LF or CR); a final line break adds no line.
QStringList divideLinhas(const QString& texto);

// Each record of the text (one per line, or per set of lines a quoted field spans) to
// `porRegistro`, which may take the fields away; reading stops when it returns false. Returns
// false (with `erro` set) when the text has more than `maxLinhas` lines. `separador`, when
// given, receives the separator used.
bool registros(const QString& texto, qsizetype maxLinhas, const std::function<bool(QStringList&)>& porRegistro,
               QString* erro = nullptr, QChar* separador = nullptr);

} // namespace delimitado
