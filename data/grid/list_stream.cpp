#include "data/grid/list_stream.h"

#include "data/grid/db_grid.h"
#include "data/grid/list_read.h"

#include <QCoreApplication>
#include <QRegularExpression>

ListStream::ListStream(const ListQuery& list, int batchRows, Ordem ordem, int ordenarDesde)
    : m_q(std::make_unique<ListQuery>(list.transaction())), m_batch(qMax(1, batchRows)) {
    QStringList linhas = list.lines();
    if (ordem == Ordem::Qualquer) {
        // The ordering line (or a last "order by" line) goes, as in the count.
        int linha = list.orderLine();
        if (linha < 0)
            for (int i = int(linhas.size()) - 1; i >= 0; --i)
                if (!linhas[i].trimmed().isEmpty()) {
                    if (linhas[i].trimmed().startsWith(QStringLiteral("order by"), Qt::CaseInsensitive)) linha = i;
                    break;
                }
        if (linha >= 0 && linha < linhas.size()) linhas[linha].clear();
    }
    m_linhas = linhas;
    m_campos = list.fieldDefs();
    if (ordem == Ordem::DaLista && list.fetchedCount() > 0 &&
        (list.knownCount() < 0 || list.knownCount() >= ordenarDesde)) {
        m_ordenada = list.sortedLines();
        for (int r = 0; r < list.fetchedCount() && r < m_batch && !m_ordenada.isEmpty(); ++r)
            m_primeiras << list.packedRow(r);
    }
    m_q->setLines(linhas);
    for (auto it = list.bindings().cbegin(); it != list.bindings().cend(); ++it)
        m_q->bind(it.key(), it.value());
    m_q->setFields(m_campos);
    m_q->setOrderLine(list.orderLine());
    // Opening runs away from the window (a sort of the whole list may take seconds).
    m_q->setCountApart(true);
}

ListStream::~ListStream() = default;

void ListStream::keepOnly(const QStringList& campos) {
    if (m_started || campos.isEmpty()) return;
    m_ordenada.clear();
    // Names only (letters, digits, _ and $): they go into the statement.
    static const QRegularExpression nome(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$]*$"));
    for (const QString& c : campos)
        if (!nome.match(c).hasMatch()) return;
    QStringList linhas{QStringLiteral("select ") + campos.join(QLatin1Char(',')) + QStringLiteral(" from (")};
    linhas << m_linhas << QStringLiteral(")");
    m_q->setLines(linhas);
    m_q->setOrderLine(-1);
    m_q->setFields({});
    m_estreito = true;
}

bool ListStream::abreOrdenada() {
    try {
        m_q->setLines(m_ordenada);
        m_q->open();
        const int falta = int(m_primeiras.size()) - m_q->fetchedCount();
        if (falta > 0 && !m_q->allFetched()) {
            ListQuery* q = m_q.get();
            listread::executaAParte([q, falta] { q->fetch(falta); });
        }
        bool iguais = m_q->fetchedCount() >= m_primeiras.size();
        for (int r = 0; iguais && r < m_primeiras.size(); ++r)
            iguais = m_q->packedRow(r) == m_primeiras[r];
        if (iguais) {
            m_usaOrdenada = true;
            return true;
        }
    } catch (const db::Error&) {
        // The list's own statement reads on, and reports its own errors.
    }
    // Another order of equal values, or rows another station changed meanwhile: the list's way.
    m_q->close();
    m_q->setLines(m_linhas);
    return false;
}

void ListStream::abre() {
    try {
        m_q->open();
    } catch (const db::Error&) {
        if (!m_estreito) throw;
        // Columns of the same name in the list, say: its whole rows then.
        m_estreito = false;
        m_q->setLines(m_linhas);
        m_q->setFields(m_campos);
        m_q->open();
    }
}

bool ListStream::next() {
    if (!m_started) {
        m_started = true;
        // Sorted, the first batch goes on from the rows already compared.
        if (m_ordenada.isEmpty() || !abreOrdenada()) abre();
    } else {
        m_offset += m_q->fetchedCount();
        m_q->forgetRows();
    }
    const int falta = m_batch - m_q->fetchedCount();
    if (falta > 0 && !m_q->allFetched()) {
        // Rows that pass a narrow filter may take a long scan to come.
        ListQuery* q = m_q.get();
        listread::executaAParte([q, falta] { q->fetch(falta); });
    }
    return m_q->fetchedCount() > 0;
}

void ListStream::paint(QElapsedTimer& sinceLast, int everyMs) {
    // The first call only starts the clock.
    if (!sinceLast.isValid()) {
        sinceLast.start();
        return;
    }
    if (sinceLast.elapsed() < everyMs) return;
    // Callers hold the windows' input (EntradaSuspensa): only painting and timers run here.
    QCoreApplication::processEvents();
    sinceLast.restart();
}

namespace listrows {

bool wholeListMarked(const DbGrid* grid) {
    return grid && grid->wholeListMarked();
}

qint64 forEach(DbGrid* grid, bool todos, const std::function<bool(const ListQuery&, int)>& each, Ordem ordem,
               const QStringList& somente) {
    ListQuery* q = grid ? grid->query() : nullptr;
    if (!q || !q->isOpen()) return 0;
    qint64 n = 0;
    if (todos || wholeListMarked(grid)) {
        // Rows already in memory are walked as they stand, so `ordem` and `somente` have no effect
        // here.
        if (q->allFetched()) {
            for (int r = 0; r < q->fetchedCount(); ++r) {
                ++n;
                if (!each(*q, r)) break;
            }
            return n;
        }
        ListStream s(*q, ListStream::kBatch, ordem);
        // In list order the stream keeps whole rows, even when `somente` is given.
        if (ordem == Ordem::Qualquer) s.keepOnly(somente);
        while (s.next())
            for (int r = 0; r < s.rows(); ++r) {
                ++n;
                if (!each(s.batch(), r)) return n;
            }
        return n;
    }
    QList<int> linhas = grid->markedRows();
    if (linhas.isEmpty() && q->currentRow() >= 0) linhas << q->currentRow();
    for (int r : linhas) {
        ++n;
        if (!each(*q, r)) break;
    }
    return n;
}

qint64 count(DbGrid* grid, bool todos) {
    ListQuery* q = grid ? grid->query() : nullptr;
    if (!q || !q->isOpen()) return 0;
    if (todos || wholeListMarked(grid)) return q->exactCount();
    const qsizetype m = grid->markedRows().size();
    // Mirrors forEach's fallback: no marks means the current row, or 0 without one.
    return m > 0 ? m : (q->currentRow() >= 0 ? 1 : 0);
}

} // namespace listrows
