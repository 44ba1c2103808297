#pragma once
// Every row of a list, from its top, a batch at a time, with only that batch in memory. A command
// that needs the whole list (delete, print, export, mail) walks it this way instead of reading
// the list itself to the end: the rows shown stay as they are and a million rows never sit in
// memory at once. The rows come from the list's own statement, bindings and transaction, so they
// are the list's rows in the list's order; computed fields work as on the list.

#include "data/grid/list_query.h"

#include <QElapsedTimer>
#include <memory>

class ListStream {
public:
    static constexpr int kBatch = 2048;
    // A list of fewer rows comes along its index about as fast as sorted, without the sort.
    static constexpr int kOrdenarDesde = 10000;
    // The rows in the list's order, or in whatever order the engine finds them fastest (for a
    // command to which the order means nothing: no sort, no walk along an index).
    enum class Ordem { DaLista, Qualquer };
    explicit ListStream(const ListQuery& list, int batchRows = kBatch, Ordem ordem = Ordem::DaLista,
                        int ordenarDesde = kOrdenarDesde);
    ~ListStream();
    ListStream(const ListStream&) = delete;
    ListStream& operator=(const ListStream&) = delete;

    // Reads the next batch; false when no rows remain. A long read (a sort, a filter that skips
    // most rows) runs away from the window, which keeps painting without input. Database errors
    // are thrown: a command must not pass a list cut short for the whole.
    bool next();
    // The batch just read: its rows are 0 .. rows() - 1, its fields the list's.
    const ListQuery& batch() const { return *m_q; }
    int rows() const { return m_q->fetchedCount(); }
    // How many rows of the list came before this batch.
    qint64 offset() const { return m_offset; }
    QVariant value(int row, const QString& field) const { return m_q->value(row, field); }
    // Whether the rows come from the list's statement sorted rather than along its index.
    bool ordenada() const { return m_usaOrdenada; }

    // Before the first batch, with the rows in any order: only these columns of the list are read
    // (the list's statement wrapped, its joins and conditions kept), for a command that needs a
    // key and nothing else. Where the engine does not take the wrapped statement, the whole rows.
    void keepOnly(const QStringList& campos);

    // Lets the windows paint (without input) when they have waited long enough; for commands that
    // spend time of their own on each row.
    static void paint(QElapsedTimer& sinceLast, int everyMs = 50);

private:
    std::unique_ptr<ListQuery> m_q;
    QStringList m_linhas; // the statement as the list has it (ordering dropped when asked)
    // A long list ordered along an index is walked sorted instead (the same rows, far quicker),
    // after its first rows have come back as the list has them.
    QStringList m_ordenada;
    QByteArrayList m_primeiras; // the list's first rows, packed
    bool abreOrdenada();
    void abre();
    QVector<ListField> m_campos;
    bool m_estreito = false;
    int m_batch;
    qint64 m_offset = 0;
    bool m_started = false;
    bool m_usaOrdenada = false;
};

// The rows a command takes from a grid's list: every row of it, or the marked ones. Ctrl+T marks
// rows that were never read; those are walked from the list's statement instead of being read
// into the list.
class DbGrid;
namespace listrows {
// Whether the grid's marks stand for the whole list, rows unread included (Ctrl+T and nothing
// unmarked since).
bool wholeListMarked(const DbGrid* grid);
// Calls `each(query, row)` for every row of the list (`todos`) or every marked row, in list order;
// with nothing marked, for the current row. Batches come from a stream when the rows are not all
// at hand (with `somente`, and in any order, reading only those columns); `each` returning false
// stops the walk. Returns the number of rows visited.
using Ordem = ListStream::Ordem;
qint64 forEach(DbGrid* grid, bool todos, const std::function<bool(const ListQuery&, int)>& each,
               Ordem ordem = Ordem::DaLista, const QStringList& somente = {});
// The number of rows forEach would visit, without reading them (the list's count).
qint64 count(DbGrid* grid, bool todos);
} // namespace listrows
