#pragma once
// The data grid of every list: a read-only table over a list query that reads rows only as the
// view needs them, with columns bound to fields, whole-row selection and an "unbound" state.

#include "data/grid/list_query.h"

#include <QAbstractTableModel>
#include <QHeaderView>
#include <QTableView>
#include <functional>

class DbGrid;

struct DbGridColumn {
    QString field;      // field name of the list query
    QString title;      // title shown; the field's label when empty at binding time
    int width = 0;      // characters; 0 means the field's own width
    QString sortMark;   // "", "asc" or "desc"
    int pixelWidth = 0; // from a saved layout: exact pixels (wins over `width`)
};

// The rows a grid shows: the rows its list query has read, and more on demand.
class ListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit ListModel(DbGrid* grid);
    void setQuery(ListQuery* q);
    ListQuery* query() const { return m_q; }
    // Off with `keepLayout`: shows nothing but keeps the number of rows until switched on.
    void setActive(bool on, bool keepLayout = false);
    bool active() const { return m_active; }
    void columnsChanged();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation o, int role = Qt::DisplayRole) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void reset();
    void onRowsFetched(int first, int last);
    friend class DbGrid;
    DbGrid* m_grid;
    mutable bool m_fillAsked = false; // a read of rows shown before their values is on its way
    QMetaObject::Connection m_fim;
    ListQuery* m_q = nullptr;
    bool m_active = true;
    bool m_layoutKept = false;
    int m_rows = 0;
    QVector<int> m_fieldOf; // field index per column (-1 unknown)
    QMetaObject::Connection m_c[4];
};

class DbGridHeader : public QHeaderView {
    Q_OBJECT
public:
    explicit DbGridHeader(DbGrid* grid);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    DbGrid* m_grid;
};

class DbGrid : public QTableView {
    Q_OBJECT
public:
    explicit DbGrid(QWidget* parent = nullptr);

    void setQuery(ListQuery* q);
    ListQuery* query() const { return m_model->query(); }
    ListModel* listModel() const { return m_model; }

    // Columns bound to fields. With none set, the first open shows every visible field.
    void setColumns(const QVector<DbGridColumn>& cols);
    const QVector<DbGridColumn>& columns() const { return m_cols; }
    DbGridColumn& column(int i) { return m_cols[i]; }
    int columnCountBound() const { return int(m_cols.size()); }
    // The column's field index in the query, -1 when the query lacks it.
    int fieldIndexOfColumn(int col) const;

    // The data link: off shows nothing, ignores the query and forgets the marked rows. Off with
    // `keepLayout` (a search about to bring new rows) the grid keeps its number of rows, blank, so
    // that showing as many new ones does not lay it out and paint its scroll bars again.
    void setLinkActive(bool on, bool keepLayout = false);
    bool linkActive() const { return m_model->active(); }

    void setMultiSelect(bool on);
    bool multiSelect() const { return selectionMode() == QAbstractItemView::ExtendedSelection; }
    // Marked rows in list order. After Ctrl+T with rows still unread, the rest of the list is read
    // first (it is all marked), so this may wait for the whole list and may throw its read error.
    QList<int> markedRows() const;
    // Ctrl+T marked the whole list and rows of it are still unread: a command walks the list's
    // statement (listrows::forEach) rather than reading them all into the list.
    bool wholeListMarked() const;
    // More than one row marked, without reading the rest of the list.
    bool severalMarked() const;
    // Marks every row of the list at once: the rows still unread are marked as they are read.
    void markAll();

    int currentRowNumber() const;
    // Moves the current row (reading rows as needed; clamped).
    void goToRow(int row);
    bool goToKey(const QString& field, const QVariant& key);

    // Width of `chars` characters in the grid's font, in pixels.
    int charsToPixels(int chars) const;
    // Rows that the viewport shows, the partly shown last one included.
    int visibleRowCapacity() const;
    // Rows the viewport will show, the partly shown last one included, once the bound columns are
    // laid out (a horizontal scroll bar still to come takes its height).
    int firstScreenRows() const;

    Q_INVOKABLE bool loadLayout(const QString& file);
    Q_INVOKABLE bool saveLayout(const QString& file);

    // Handlers the list runner installs (empty until installed).
    std::function<void(DbGrid*, int column)> titleClickHandler;
    std::function<void(DbGrid*, QPainter*, const QRect&, int column)> drawTitleHandler;
    std::function<void(QObject*, Qt::KeyboardModifiers, QPoint, bool&)> wheelDownHandler;
    std::function<void(QObject*, Qt::KeyboardModifiers, QPoint, bool&)> wheelUpHandler;
    std::function<void(QObject*, QChar&)> keyPressHandler;

    // Rows to read when the view reaches the end of what it has.
    int fetchHint() const;
    // A database error met while the view read more rows: shown by the program's error box (it is
    // raised again from the event loop), never a list silently cut short.
    static void reportReadError(const db::Error& e);
    // Reads the rows the viewport shows that are not read yet (the end was read first).
    void readShownRows();

protected:
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyboardSearch(const QString& search) override;
    void changeEvent(QEvent* e) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    QItemSelectionModel::SelectionFlags selectionCommand(const QModelIndex& index,
                                                         const QEvent* event = nullptr) const override;
    void selectionChanged(const QItemSelection& selected, const QItemSelection& deselected) override;

private:
    void bindDefaultColumns();
    void applyWidths();
    void syncFromQuery(int row);
    void updateRowHeight();
    ListModel* m_model;
    QVector<DbGridColumn> m_cols;
    bool m_syncing = false;
    // Ctrl+T marked the whole list, the rows still unread included, and no mark was taken off since.
    bool m_allMarked = false;
    bool m_marking = false; // marks being extended to rows just read
    QMetaObject::Connection m_qc[2];
};
