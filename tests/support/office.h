#pragma once
// Reading exported files back with other programs: LibreOffice headless (its own profile, so it
// never meets a user's running office) and FreeXL.

#include <QString>
#include <QStringList>
#include <QVector>

namespace office {

// Converts `arquivos` with `soffice --headless --convert-to <filtro>` into `pasta`; false (with
// the program's output in `log`) when it failed.
bool converte(const QStringList& arquivos, const QString& filtro, const QString& pasta,
              QString* log = nullptr);
// LibreOffice's CSV filter with UTF-8, comma, double quotes.
QString filtroCsv();
// Parses CSV text (RFC 4180 quoting) into rows.
QVector<QStringList> leCsv(const QString& texto);
// Every cell of the first worksheet through FreeXL; empty cells as empty texts. False with the
// FreeXL code in `erro` when it cannot read the file.
bool leXls(const QString& arquivo, QVector<QStringList>& linhas, QString* erro);
// The rows of every HTML table through Python's HTML parser.
bool leHtml(const QString& arquivo, QVector<QStringList>& linhas, QString* erro);

} // namespace office
