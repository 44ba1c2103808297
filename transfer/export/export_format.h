#pragma once
// The list export's formats and the rules that turn a list's values into the text of a cell and
// the user's chosen name into the name of the file written. Pure: no widgets, no database.

#include <QString>
#include <QStringList>
#include <QVariant>

namespace exportacao {

enum class Formato { Xls, CsvVirgula, CsvPontoVirgula, Doc, Html, TxtVirgula, TxtPontoVirgula, Xlsx, VCard };

struct FormatoInfo {
    Formato formato;
    QString entrada;  // the save dialog's filter entry
    QString padrao;   // its pattern ("*.xls")
    QString extensao; // with the dot (".xls")
};

// Every format in the order of the save dialog's filter (filter index = position + 1).
const QVector<FormatoInfo>& formatos();
// The dialog's filter text, entries as "Name (*.ext)" lines for Qt's dialog.
QStringList filtrosDialogo();
// The format of a 1-based filter index (the first one for an index out of range).
const FormatoInfo& formatoDoIndice(int indice);

// The delimiter of a delimited format; a null QChar for the others.
QChar delimitador(Formato f);

// What a cell shows for a value: text as stored, a date as dd/mm/yyyy, nothing for null.
QString textoCelula(const QVariant& valor);

// A cell of delimited text: an apostrophe before a text a spreadsheet would run as a formula
// (importacao::protegeFormula), so that it shows the text; then quotes doubled; an empty text as two quotes;
// enclosed in quotes when it holds the delimiter, a quote, CR or LF, so that a spreadsheet reads back the
// same text. Every other text is written as it is.
QString celulaDelimitada(const QString& texto, QChar delimitador);

// The file written for a name the user chose: a final extension of the file's own name equal to
// the format's (case ignored) is dropped, then the format's extension is appended once. Folders
// in the path are never touched.
QString nomeArquivo(const QString& escolhido, const QString& extensao);

} // namespace exportacao
