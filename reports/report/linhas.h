#pragma once
// The printed contact list is a fixed-pitch text listing: each band (the column header, one
// record) is a block of text lines built here, every column padded to its print width, a record
// that does not fit on one line going on in the next. No widgets, no printer.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>

class ListQuery;

namespace reports {

// Characters per printed line by page orientation.
inline constexpr int Largura_Retrato = 107;
inline constexpr int Largura_Paisagem = 154;

// One printed column: a field of the list with its print width.
struct Coluna_Impressao {
    QString campo;  // field name in the list
    QString rotulo; // display label, printed in the header
    int largura = 0;
};

// The band's lines for one cell text per column (header labels or record values, already cut).
// A column takes width + 3 characters, or text length + 2 when the text is longer than the width;
// a column that would pass the line width starts a new line. The last line is always closed, so
// no columns still give one (empty) line.
QStringList Monta_Linhas(const QVector<Coluna_Impressao>& colunas, const QStringList& textos,
                         int larguraLinha);

// A record's cell text: empty for null, "#,##0.00" for decimals, digits for whole numbers,
// dd/mm/yyyy for dates, text as stored (line breaks and tabs as blanks, so that nothing wraps),
// cut to `largura` characters.
QString Texto_Celula(const QVariant& valor, int largura);

// The printed columns of a list: its visible fields of role 0 or 1 that have a print width, in
// field order (never the order chosen for the grid).
QVector<Coluna_Impressao> Colunas_Impressao(const ListQuery& q);

// The header lines and the lines of one row of the list.
QStringList Linhas_Cabecalho(const QVector<Coluna_Impressao>& colunas, int larguraLinha);
QStringList Linhas_Registro(const QVector<Coluna_Impressao>& colunas, const ListQuery& q, int linha,
                            int larguraLinha);

} // namespace reports
