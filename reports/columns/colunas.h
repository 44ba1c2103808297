#pragma once
// The column choice of the contact list, kept per station in two files under the save path:
// "colunas.ini", one display label per chosen column in the chosen order (Windows-1252, CR LF;
// no lines means no column), and "colunas_imp.ini", one line "RETRATO" or "PAISAGEM" for the
// printed list. A missing "colunas.ini" means the default columns (the fields of role 1).

#include <QString>
#include <QStringList>

class DbGrid;
class ListQuery;

namespace reports {

inline constexpr const char* Arquivo_Colunas = "colunas.ini";
inline constexpr const char* Arquivo_Orientacao = "colunas_imp.ini";

// Reads a settings file's lines (Windows-1252, or UTF-8 or UTF-16 after their byte-order mark;
// CR LF or LF). False when it cannot be read.
bool Le_Linhas(const QString& arquivo, QStringList& linhas);
// Writes the lines, each followed by CR LF, in Windows-1252 (UTF-8 with its mark when a character
// does not fit), through a temporary file renamed into place, so that a failure leaves the old
// file whole. False (with the reason in `erro`) on failure.
bool Grava_Linhas(const QString& arquivo, const QStringList& linhas, QString* erro = nullptr);

// True for portrait: the first line of the orientation file, in lower case, is "retrato", or the
// file cannot be read or is empty.
bool Impressao_Retrato(const QString& arquivoOrientacao);

// The name of the first field, in field order, whose display name (its label, or its name when
// it has none) equals `texto` exactly; empty when none does.
QString Get_FieldName_By_DisplayName(const QString& texto, const ListQuery& q);

// Sets the grid's columns and the fields' visible flags from the file: one column per line that
// names a field, in file order; an empty file leaves no column and every field hidden. A missing
// or unreadable file gives the default columns.
void Carrega_Colunas_Grid_Conforme_Arquivo(const QString& arquivo, DbGrid* grid, ListQuery* q);

// After a stored grid layout was loaded: when the layout's columns are not the fields the file
// names (another choice confirmed since, or a choice of no columns, which no layout keeps), the
// file is applied; otherwise the layout's order and widths stay and only the visible flags follow
// the file.
void Ajusta_Colunas_Grid(const QString& arquivo, DbGrid* grid, ListQuery* q);

// Applies the file like Carrega_Colunas_Grid_Conforme_Arquivo, but leaves a grid that already
// shows exactly those columns in that order untouched (its widths, current row and marks stay);
// the visible flags follow the file either way. True when the columns were rebuilt.
bool Aplica_Colunas_Se_Mudaram(const QString& arquivo, DbGrid* grid, ListQuery* q);

} // namespace reports
