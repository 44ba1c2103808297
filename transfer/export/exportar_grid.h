#pragma once
// The list export: the save dialog "Exportar Registros" over the rows of a data grid, and the
// writing of the chosen format to a temporary file renamed into place.

#include "transfer/export/export_format.h"
#include "transfer/export/tabela.h"

#include <QElapsedTimer>
#include <QString>
#include <QVariant>
#include <memory>

class DbGrid;
class ListQuery;
class ListStream;

namespace exportacao {

// The grid's table: its shown columns in their visual order, over every row of its list. Rows
// the grid has not read come from the list's statement a batch at a time (ListStream), so only one
// batch is in memory whatever the list's length, and the grid's own rows stay as they are. Cells
// are made when a writer asks for a row; asked for in order, each batch is read once (a writer
// that starts again from the top reads the list again). Database errors are thrown, and so is a
// list that turns out shorter or longer than its count: a file cut short must not pass for the
// whole. While rows are walked the windows paint now and then (the caller holds their input).
class TabelaGrid : public Tabela {
public:
    explicit TabelaGrid(DbGrid* grid);
    ~TabelaGrid() override;
    int colunas() const override { return int(m_campos.size()); }
    int linhas() const override { return m_linhas; }
    void linha(int i, QStringList& celulas) const override;
    // Field `campo` (an index among the list's fields) of row `i`.
    QVariant valor(int i, int campo) const;
    // Throws when rows remain after the last one counted (another station added some meanwhile).
    void confereFim() const;
    // The fields of the columns in the order written (for tests and the vCard export).
    const QVector<int>& campos() const { return m_campos; }
    ListQuery* query() const { return m_q; }

private:
    // The query holding row `i` and its row there.
    std::pair<const ListQuery*, int> fonte(int i) const;
    ListQuery* m_q;
    QVector<int> m_campos; // field index per exported column, -1 for a column without a field
    int m_linhas = 0;
    bool m_lidas = false; // the grid had read the whole list: its rows serve
    mutable std::unique_ptr<ListStream> m_stream;
    mutable QElapsedTimer m_pintura;
};

// Writes `tabela` in format `f` to `arquivo` through a temporary file in the same folder that is
// renamed over the old file only when everything was written. The vCard format reads whole
// contacts by the COD_CONTATO field of the table's list. Returns false with a reason in `erro`.
bool gravaArquivo(const QString& arquivo, Formato f, const TabelaGrid& tabela, QString* erro);

// Writes every row of the grid's list in format `f` to `arquivo` (gravaArquivo over a TabelaGrid),
// with the windows painting but taking no input meanwhile. Database errors come back in `erro`,
// never thrown; nothing is left under `arquivo` then.
bool exportaGrid(DbGrid* grid, const QString& arquivo, Formato f, QString* erro);

// Runs the save dialog over the grid's rows (all of them; the grid's own rows and current row
// untouched) and writes the chosen file; with `mostraMensagem` says when it is done. True when a
// file was written.
bool Exportar_DBGrid(DbGrid* grid, bool mostraMensagem);

} // namespace exportacao
