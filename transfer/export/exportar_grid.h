#pragma once
// The list export: the save dialog "Exportar Registros" over the rows of a data grid, and the
// writing of the chosen format to a temporary file renamed into place.

#include "transfer/export/export_format.h"
#include "transfer/export/tabela.h"

#include <QString>

class DbGrid;
class ListQuery;

namespace exportacao {

// The grid's table: its shown columns in their visual order, over every row its list query has
// read (the caller reads them all first). Cells are made when a writer asks for a row.
class TabelaGrid : public Tabela {
public:
    explicit TabelaGrid(DbGrid* grid);
    int colunas() const override { return int(m_campos.size()); }
    int linhas() const override;
    void linha(int i, QStringList& celulas) const override;
    // The fields of the columns in the order written (for tests and the vCard export).
    const QVector<int>& campos() const { return m_campos; }
    ListQuery* query() const { return m_q; }

private:
    ListQuery* m_q;
    QVector<int> m_campos; // field index per exported column, -1 for a column without a field
};

// Writes `tabela` in format `f` to `arquivo` through a temporary file in the same folder that is
// renamed over the old file only when everything was written. The vCard format reads whole
// contacts by the COD_CONTATO field of the table's list. Returns false with a reason in `erro`.
bool gravaArquivo(const QString& arquivo, Formato f, const TabelaGrid& tabela, QString* erro);

// Runs the save dialog over the grid's rows (all of them, read first; the grid's current row
// kept) and writes the chosen file; with `mostraMensagem` says when it is done. True when a file
// was written.
bool Exportar_DBGrid(DbGrid* grid, bool mostraMensagem);

} // namespace exportacao
