#include "data/grid/db_grid.h"

#include <QCoreApplication>
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QKeyEvent>
#include <QPainter>
#include <QScrollBar>
#include <QSettings>
#include <QStyledItemDelegate>
#include <QWheelEvent>

// ---- ListModel ----

ListModel::ListModel(DbGrid* grid) : QAbstractTableModel(grid), m_grid(grid) {}

void ListModel::setQuery(ListQuery* q) {
    if (q == m_q) return;
    for (auto& c : m_c)
        disconnect(c);
    disconnect(m_fim);
    beginResetModel();
    m_q = q;
    m_rows = 0;
    if (m_q) {
        m_c[0] = connect(m_q, &ListQuery::opened, this, &ListModel::reset);
        m_c[1] = connect(m_q, &ListQuery::closed, this, &ListModel::reset);
        m_c[2] = connect(m_q, &ListQuery::rowsFetched, this, &ListModel::onRowsFetched);
        m_fim = connect(m_q, &ListQuery::endRowsRead, this, [this] { onRowsFetched(0, -1); });
        m_c[3] = connect(m_q, &QObject::destroyed, this, [this] {
            beginResetModel();
            m_q = nullptr;
            m_rows = 0;
            endResetModel();
        });
    }
    endResetModel();
    reset();
}

void ListModel::setActive(bool on, bool keepLayout) {
    if (on == m_active && m_layoutKept == (!on && keepLayout)) return;
    m_active = on;
    m_layoutKept = !on && keepLayout;
    if (m_layoutKept) {
        // Nothing is shown, but the rows keep their number until the list is shown again: a
        // search that brings as many rows leaves the scroll bars (and what lies under them)
        // unpainted.
        m_grid->viewport()->update();
        return;
    }
    reset();
}

void ListModel::columnsChanged() {
    reset();
}

void ListModel::reset() {
    if (m_layoutKept) return; // laid out again when shown
    beginResetModel();
    m_rows = (m_active && m_q && m_q->isOpen()) ? m_q->extent() : 0;
    m_fieldOf.clear();
    for (int c = 0; c < m_grid->columnCountBound(); ++c)
        m_fieldOf << (m_q && m_q->isOpen() ? m_q->fieldIndex(m_grid->columns()[c].field) : -1);
    endResetModel();
}

void ListModel::onRowsFetched(int first, int last) {
    if (!m_active || !m_q) return;
    const int n = m_q->isOpen() ? m_q->extent() : 0;
    const int antes = m_rows;
    if (n > m_rows) {
        beginInsertRows({}, m_rows, n - 1);
        m_rows = n;
        endInsertRows();
    } else if (n < m_rows) {
        // The end was read first and the rows turned out fewer than counted.
        beginRemoveRows({}, n, m_rows - 1);
        m_rows = n;
        endRemoveRows();
    }
    // Rows that were shown before their values were read (the end read first), or end rows.
    if (last < 0 || first < antes) m_grid->viewport()->update();
}

int ListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_rows;
}

int ListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : m_grid->columnCountBound();
}

QVariant ListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || !m_q || !m_active || index.row() >= m_rows) return {};
    if (role != Qt::DisplayRole && role != Qt::EditRole && role != Qt::ToolTipRole) return {};
    const int f = m_fieldOf.value(index.column(), -1);
    if (f < 0) return {};
    if (!m_q->hasRows(index.row(), index.row())) {
        // Shown before read (between the top rows and the end ones): read once the view has asked
        // for all it shows.
        if (!m_fillAsked) {
            m_fillAsked = true;
            QMetaObject::invokeMethod(m_grid, &DbGrid::readShownRows, Qt::QueuedConnection);
        }
        return role == Qt::EditRole ? QVariant() : QVariant(QString());
    }
    const QVariant v = m_q->value(index.row(), f);
    if (role == Qt::EditRole) return v;
    if (v.isNull()) return QString();
    switch (v.typeId()) {
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    default:
        return v.toString();
    }
}

QVariant ListModel::headerData(int section, Qt::Orientation o, int role) const {
    if (o == Qt::Horizontal && role == Qt::DisplayRole && section < m_grid->columnCountBound())
        return m_grid->columns()[section].title;
    if (o == Qt::Vertical && role == Qt::DisplayRole) return QString();
    return QAbstractTableModel::headerData(section, o, role);
}

bool ListModel::canFetchMore(const QModelIndex& parent) const {
    return !parent.isValid() && m_active && m_q && m_q->isOpen() && !m_q->endReadFirst() &&
           (!m_q->allFetched() || m_q->fetchedCount() > m_rows);
}

void ListModel::fetchMore(const QModelIndex& parent) {
    if (!canFetchMore(parent)) return;
    const int want = m_grid->fetchHint();
    if (m_q->fetchedCount() > m_rows) onRowsFetched(0, 0); // rows read by others come first
    try {
        if (want > 0) m_q->fetch(want);
    } catch (const db::Error& e) {
        DbGrid::reportReadError(e);
    }
}

Qt::ItemFlags ListModel::flags(const QModelIndex& index) const {
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// ---- DbGridHeader ----

DbGridHeader::DbGridHeader(DbGrid* grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid) {
    setSectionsClickable(true);
    setHighlightSections(false);
    setSectionsMovable(true);
}

void DbGridHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
    QHeaderView::paintSection(painter, rect, logicalIndex);
    if (m_grid->drawTitleHandler) {
        painter->save();
        m_grid->drawTitleHandler(m_grid, painter, rect, logicalIndex);
        painter->restore();
    }
}

// ---- DbGrid ----

namespace {
// The current row always looks highlighted, marked or not. Cells hold one line of plain text, so
// they are drawn directly (cut at the cell's edge, as list grids do) instead of through the
// general item layout, which prepares icons, check boxes, wrapping and elision for every cell and
// was most of the cost of showing a screen of rows.
class CurrentRowDelegate : public QStyledItemDelegate {
public:
    explicit CurrentRowDelegate(QTableView* view) : QStyledItemDelegate(view), m_view(view) {}

    void paint(QPainter* p, const QStyleOptionViewItem& opt, const QModelIndex& index) const override {
        const bool selected =
            (opt.state & QStyle::State_Selected) || index.row() == m_view->currentIndex().row();
        const QPalette::ColorGroup cg = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                        : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                             : QPalette::Inactive;
        if (selected) p->fillRect(opt.rect, opt.palette.brush(cg, QPalette::Highlight));
        const QString text = index.data(Qt::DisplayRole).toString();
        if (text.isEmpty()) return;
        p->setPen(opt.palette.color(cg, selected ? QPalette::HighlightedText : QPalette::Text));
        if (p->font() != opt.font) p->setFont(opt.font);
        const int margem = m_view->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, m_view) + 1;
        p->drawText(opt.rect.adjusted(margem, 0, -margem, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                    text);
    }

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
        QStyledItemDelegate::initStyleOption(option, index);
        if (index.row() == m_view->currentIndex().row()) option->state |= QStyle::State_Selected;
    }

private:
    QTableView* m_view;
};
} // namespace

DbGrid::DbGrid(QWidget* parent) : QTableView(parent), m_model(new ListModel(this)) {
    auto* header = new DbGridHeader(this);
    setHorizontalHeader(header);
    // Zooming changes the rows' font only: the titles keep theirs.
    QFont titulo = header->font();
    if (titulo.pointSizeF() > 0)
        titulo.setPointSizeF(titulo.pointSizeF()); // marks the size as the header's own
    else
        titulo.setPixelSize(titulo.pixelSize());
    header->setFont(titulo);
    setModel(m_model);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setItemDelegate(new CurrentRowDelegate(this));
    setSortingEnabled(false);
    setWordWrap(false);
    setTabKeyNavigation(false);
    verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    verticalHeader()->setDefaultSectionSize(18);
    verticalHeader()->setFixedWidth(12);
    // The vertical scroll bar stays, as in list grids of old: a bar that came and went as a list
    // emptied and filled again laid the grid out, and painted it, a second time per search.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The bars paint every pixel of their own: what lies under them (the frame, the group box) is
    // not painted first each time their range changes.
    verticalScrollBar()->setAttribute(Qt::WA_OpaquePaintEvent);
    horizontalScrollBar()->setAttribute(Qt::WA_OpaquePaintEvent);
    updateRowHeight();
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        if (titleClickHandler && section >= 0 && section < m_cols.size()) titleClickHandler(this, section);
    });
    // Rows read after Ctrl+T are part of the whole list it marked.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex&, int first, int last) {
        if (!m_allMarked || !selectionModel()) return;
        m_marking = true;
        selectionModel()->select(QItemSelection(m_model->index(first, 0), m_model->index(last, 0)),
                                 QItemSelectionModel::Select | QItemSelectionModel::Rows);
        m_marking = false;
        if (query() && query()->allFetched()) m_allMarked = false; // every row is marked by now
    });
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] { m_allMarked = false; });
}

void DbGrid::setQuery(ListQuery* q) {
    for (auto& c : m_qc)
        disconnect(c);
    m_model->setQuery(q);
    if (q) {
        m_qc[0] = connect(q, &ListQuery::currentRowChanged, this, &DbGrid::syncFromQuery);
        m_qc[1] = connect(q, &ListQuery::opened, this, [this] {
            if (m_cols.isEmpty()) bindDefaultColumns();
            syncFromQuery(query()->currentRow());
        });
        if (q->isOpen() && m_cols.isEmpty()) bindDefaultColumns();
    }
}

void DbGrid::bindDefaultColumns() {
    ListQuery* q = query();
    if (!q) return;
    QVector<DbGridColumn> cols;
    for (int i = 0; i < q->fieldCount(); ++i) {
        const ListField* def = q->fieldDef(q->fieldName(i));
        if (def && !def->visible) continue;
        cols.push_back({q->fieldName(i), {}, 0, {}, 0});
    }
    setColumns(cols);
}

void DbGrid::setColumns(const QVector<DbGridColumn>& cols) {
    m_cols = cols;
    ListQuery* q = query();
    for (DbGridColumn& c : m_cols) {
        const ListField* def = q ? q->fieldDef(c.field) : nullptr;
        if (c.title.isEmpty() && def) c.title = def->displayLabel();
        if (c.title.isEmpty()) c.title = c.field;
        if (c.width == 0 && def) c.width = def->width;
    }
    m_model->columnsChanged();
    // Fresh columns start in their own order, whatever was dragged before.
    for (int i = 0; i < m_cols.size(); ++i) {
        const int v = horizontalHeader()->visualIndex(i);
        if (v != i && v >= 0) horizontalHeader()->moveSection(v, i);
    }
    applyWidths();
}

int DbGrid::fieldIndexOfColumn(int col) const {
    ListQuery* q = query();
    return (q && col >= 0 && col < m_cols.size()) ? q->fieldIndex(m_cols[col].field) : -1;
}

int DbGrid::charsToPixels(int chars) const {
    return chars * fontMetrics().averageCharWidth() + 8;
}

void DbGrid::applyWidths() {
    for (int c = 0; c < m_cols.size(); ++c) {
        const DbGridColumn& col = m_cols[c];
        int px = col.pixelWidth;
        if (px <= 0) px = charsToPixels(col.width > 0 ? col.width : 20);
        setColumnWidth(c, px);
    }
}

void DbGrid::setLinkActive(bool on, bool keepLayout) {
    if (!on) clearSelection();
    m_model->setActive(on, keepLayout);
    if (on && query()) syncFromQuery(query()->currentRow());
    if (multiSelect()) clearSelection(); // a reopened list starts with no marks
}

void DbGrid::setMultiSelect(bool on) {
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

QList<int> DbGrid::markedRows() const {
    QList<int> rows;
    if (!selectionModel()) return rows;
    if (m_allMarked && query() && !query()->allFetched()) query()->fetchAll(); // new rows are marked as they come
    // Marks on rows not read yet (a range from the top rows to the end ones): the whole list is read.
    if (query() && query()->endReadFirst())
        for (const QItemSelectionRange& r : selectionModel()->selection())
            if (!query()->hasRows(r.top(), r.bottom())) {
                query()->fetchAll();
                break;
            }
    // From the selection's ranges: asking row by row whether each is selected costs seconds on a
    // million marked rows.
    for (const QItemSelectionRange& r : selectionModel()->selection())
        for (int row = r.top(); row <= r.bottom(); ++row)
            rows << row;
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    return rows;
}

bool DbGrid::wholeListMarked() const {
    return m_allMarked && query() && query()->isOpen() && !query()->allFetched();
}

bool DbGrid::severalMarked() const {
    if (!selectionModel()) return false;
    if (m_allMarked) return m_model->rowCount() > 1 || (query() && !query()->allFetched());
    // Two different rows among the ranges (ranges may overlap).
    int first = -1;
    for (const QItemSelectionRange& r : selectionModel()->selection()) {
        if (r.top() != r.bottom() || (first >= 0 && r.top() != first)) return true;
        first = r.top();
    }
    return false;
}

void DbGrid::markAll() {
    if (!query()) return;
    const int keep = currentRowNumber();
    // Every row of the list, not only those read so far. Nothing is read now: rows read later
    // (scrolling, Ctrl+End, a command that needs the marked rows) come marked.
    selectAll();
    m_allMarked = multiSelect() && query()->isOpen() && !query()->allFetched();
    if (keep >= 0) selectionModel()->setCurrentIndex(m_model->index(keep, 0), QItemSelectionModel::NoUpdate);
}

void DbGrid::selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    // A mark taken off (a plain click, Ctrl+click, a new search) ends "the whole list".
    if (!m_marking && !deselected.isEmpty()) m_allMarked = false;
    QTableView::selectionChanged(selected, deselected);
}

int DbGrid::currentRowNumber() const {
    return query() ? query()->currentRow() : -1;
}

void DbGrid::goToRow(int row) {
    if (query()) query()->setCurrentRow(row);
}

bool DbGrid::goToKey(const QString& field, const QVariant& key) {
    return query() ? query()->locate(field, key) : false;
}

void DbGrid::syncFromQuery(int row) {
    if (m_syncing || !linkActive() || !selectionModel()) return;
    m_syncing = true;
    if (row >= 0 && row < m_model->rowCount()) {
        const QModelIndex idx = m_model->index(row, qMax(0, currentIndex().column()));
        // Marks are the user's (Ctrl/Shift clicks, Ctrl+T): a move made by the program (typing a
        // name, keeping the row on a new search) changes the current row only.
        selectionModel()->setCurrentIndex(idx, multiSelect() ? QItemSelectionModel::NoUpdate
                                                             : QItemSelectionModel::ClearAndSelect |
                                                                   QItemSelectionModel::Rows);
        scrollTo(idx);
    }
    m_syncing = false;
}

void DbGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous) {
    QTableView::currentChanged(current, previous);
    viewport()->update();
    if (m_syncing || !current.isValid() || !query()) return;
    m_syncing = true;
    query()->setCurrentRow(current.row());
    m_syncing = false;
}

QItemSelectionModel::SelectionFlags DbGrid::selectionCommand(const QModelIndex& index,
                                                             const QEvent* event) const {
    // Marks are made with Ctrl or Shift (or by marking all); a plain click or key only moves the
    // current row and forgets the marks.
    if (multiSelect()) {
        Qt::KeyboardModifiers mods = Qt::NoModifier;
        if (event && (event->type() == QEvent::MouseButtonPress ||
                      event->type() == QEvent::MouseButtonRelease || event->type() == QEvent::MouseMove ||
                      event->type() == QEvent::MouseButtonDblClick || event->type() == QEvent::KeyPress))
            mods = static_cast<const QInputEvent*>(event)->modifiers();
        if (!(mods & (Qt::ControlModifier | Qt::ShiftModifier))) return QItemSelectionModel::Clear;
    }
    const QItemSelectionModel::SelectionFlags flags = QTableView::selectionCommand(index, event);
    if (m_allMarked && !(flags & QItemSelectionModel::Clear) &&
        (flags & (QItemSelectionModel::Toggle | QItemSelectionModel::Deselect)) && query() &&
        !query()->allFetched()) {
        // One mark taken off a list Ctrl+T marked whole: the unread rest is read (and marked) first,
        // so that only this mark goes.
        try {
            query()->fetchAll();
        } catch (const db::Error& e) {
            reportReadError(e);
        }
    }
    return flags;
}

int DbGrid::visibleRowCapacity() const {
    const int h = qMax(1, verticalHeader()->defaultSectionSize());
    return qMax(1, viewport()->height() / h + 1);
}

int DbGrid::firstScreenRows() const {
    const int h = qMax(1, verticalHeader()->defaultSectionSize());
    int altura = viewport()->height();
    QScrollBar* barra = horizontalScrollBar();
    if (barra && !barra->isVisible() && horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
        horizontalHeader()->length() > viewport()->width())
        altura -= barra->sizeHint().height();
    return qMax(1, (altura + h - 1) / h);
}

int DbGrid::fetchHint() const {
    // Unscrolled, fill what the viewport shows and nothing more; once the user scrolls to the end
    // of what was read, one more screenful.
    const int h = qMax(1, verticalHeader()->defaultSectionSize());
    const int top = verticalScrollBar() ? verticalScrollBar()->value() : 0;
    const int screen = (viewport()->height() + h - 1) / h;
    const int needed = top + screen - m_model->rowCount();
    return top > 0 ? qMax(needed, screen) : qMax(0, needed);
}

void DbGrid::updateRowHeight() {
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
}

void DbGrid::changeEvent(QEvent* e) {
    if (e->type() == QEvent::FontChange) updateRowHeight();
    QTableView::changeEvent(e);
}

void DbGrid::wheelEvent(QWheelEvent* e) {
    const int dy = e->angleDelta().y();
    auto& handler = dy < 0 ? wheelDownHandler : wheelUpHandler;
    if (dy != 0 && handler) {
        bool handled = false;
        handler(this, e->modifiers(), e->position().toPoint(), handled);
        if (handled) {
            e->accept();
            return;
        }
    }
    QTableView::wheelEvent(e);
}

void DbGrid::readShownRows() {
    ListModel* m = m_model;
    m->m_fillAsked = false;
    ListQuery* q = query();
    if (!q || !linkActive() || !q->isOpen()) return;
    const int h = qMax(1, verticalHeader()->defaultSectionSize());
    int top = rowAt(0);
    if (top < 0) top = verticalScrollBar()->value();
    const int bottom = qMin(m->rowCount() - 1, top + viewport()->height() / h + 1);
    if (q->hasRows(top, bottom)) return;
    // Rows read are announced and repainted; when none can be read (the list's cursor ended), the
    // rows stay blank without asking again at every paint.
    try {
        q->ensureRows(top, bottom);
    } catch (const db::Error& e) {
        reportReadError(e);
    }
}

void DbGrid::reportReadError(const db::Error& e) {
    // The view asked for rows from deep inside its own code, which must not be unwound: the error
    // goes on from the event loop, where the program's last-line handler shows it.
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [e] { throw e; }, Qt::QueuedConnection);
}

void DbGrid::keyPressEvent(QKeyEvent* e) {
    // Ctrl+End goes to the last row of the whole list, not of the rows read so far: its end rows
    // are read, or everything left at once, and the view lays out once.
    if (e->key() == Qt::Key_End && (e->modifiers() & Qt::ControlModifier) && query() && linkActive()) {
        try {
            // The last rows by walking the ordering backwards, where the list allows it: the rows
            // between stay unread until shown.
            if (!query()->readEnd()) query()->fetchAll();
        } catch (const db::Error& err) {
            reportReadError(err);
        }
    }
    // Characters only: control keys (Ctrl+T, Escape, Backspace) are not part of a search text.
    if (keyPressHandler && !e->text().isEmpty() && (e->text().at(0).isPrint() || e->text().at(0) == u'\r')) {
        QChar ch = e->text().at(0);
        keyPressHandler(this, ch);
    }
    QTableView::keyPressEvent(e);
}

// The grid's own search by typing is the form helpers', installed as keyPressHandler.
void DbGrid::keyboardSearch(const QString&) {}

bool DbGrid::loadLayout(const QString& file) {
    if (!QFile::exists(file)) return false;
    QSettings s(file, QSettings::IniFormat);
    const int n = s.beginReadArray(QStringLiteral("Columns"));
    QVector<DbGridColumn> cols;
    for (int i = 0; i < n; ++i) {
        s.setArrayIndex(i);
        DbGridColumn c;
        c.field = s.value(QStringLiteral("field")).toString();
        c.title = s.value(QStringLiteral("title")).toString();
        c.pixelWidth = s.value(QStringLiteral("width")).toInt();
        if (!c.field.isEmpty()) cols.push_back(c);
    }
    s.endArray();
    if (cols.isEmpty()) return false;
    setColumns(cols);
    return true;
}

bool DbGrid::saveLayout(const QString& file) {
    // A grid that was never bound shows one untitled column: nothing worth keeping.
    if (m_cols.size() == 1 && m_cols[0].title.isEmpty()) return false;
    if (m_cols.isEmpty()) return false;
    QSettings s(file, QSettings::IniFormat);
    s.clear();
    s.beginWriteArray(QStringLiteral("Columns"), int(m_cols.size()));
    // Written in the order the user sees them (columns may have been dragged).
    for (int v = 0; v < m_cols.size(); ++v) {
        const int c = horizontalHeader()->logicalIndex(v);
        s.setArrayIndex(v);
        s.setValue(QStringLiteral("field"), m_cols[c].field);
        s.setValue(QStringLiteral("order"), v);
        s.setValue(QStringLiteral("width"), columnWidth(c));
        s.setValue(QStringLiteral("title"), m_cols[c].title);
    }
    s.endArray();
    s.sync();
    return s.status() == QSettings::NoError;
}

