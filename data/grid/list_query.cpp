#include "data/grid/list_query.h"

ListQuery::ListQuery(db::Transaction& t, QObject* parent)
    : QObject(parent), m_tra(&t), m_q(std::make_unique<db::Query>(t)) {}

ListQuery::~ListQuery() = default;

void ListQuery::setTransaction(db::Transaction& t) {
    close();
    m_tra = &t;
    m_q = std::make_unique<db::Query>(t);
}

void ListQuery::setLines(const QStringList& lines) {
    if (lines == m_lines) return;
    close();
    m_lines = lines;
    resetStatement();
}

void ListQuery::setLine(int i, const QString& text) {
    if (i < 0) return;
    if (i < m_lines.size() && m_lines[i] == text) return;
    close();
    while (m_lines.size() <= i)
        m_lines << QString();
    m_lines[i] = text;
    resetStatement();
}

void ListQuery::resetStatement() {
    // A new text needs a new preparation; the old statement is dropped now.
    m_q = std::make_unique<db::Query>(*m_tra);
}

void ListQuery::bind(const QString& name, const QVariant& value) {
    m_bindings.insert(name.toLower(), value);
}

const ListField* ListQuery::fieldDef(const QString& name) const {
    for (const ListField& f : m_defs)
        if (f.name.compare(name, Qt::CaseInsensitive) == 0) return &f;
    return nullptr;
}

void ListQuery::prepare() {
    if (m_q->sql() != text() || !m_q->prepared()) {
        m_q->setSql(text());
        m_q->prepare();
    }
}

bool ListQuery::prepared() const {
    return m_q->prepared() && m_q->sql() == text();
}

void ListQuery::open() {
    close();
    prepare();
    for (auto it = m_bindings.cbegin(); it != m_bindings.cend(); ++it)
        if (m_q->hasParam(it.key())) m_q->bind(it.key(), it.value());
    m_q->open();
    m_fieldNames.clear();
    m_computedDefs.clear();
    m_selectCount = m_q->fieldCount();
    for (int i = 0; i < m_selectCount; ++i)
        m_fieldNames << m_q->fieldName(i);
    for (int d = 0; d < m_defs.size(); ++d)
        if (m_defs[d].computed && !m_fieldNames.contains(m_defs[d].name, Qt::CaseInsensitive)) {
            m_fieldNames << m_defs[d].name;
            m_computedDefs << d;
        }
    m_open = true;
    m_cursorDone = false;
    fetch(1);
    m_current = m_rows.isEmpty() ? -1 : 0;
    emit opened();
    emit currentRowChanged(m_current);
}

void ListQuery::close() {
    const bool was = m_open;
    m_q->close();
    m_open = false;
    m_cursorDone = true;
    m_rows.clear();
    m_current = -1;
    if (was) emit closed();
}

int ListQuery::fieldIndex(const QString& name) const {
    for (int i = 0; i < m_fieldNames.size(); ++i)
        if (m_fieldNames[i].compare(name, Qt::CaseInsensitive) == 0) return i;
    return -1;
}

int ListQuery::fetch(int n) {
    if (!m_open || m_cursorDone || n <= 0) return 0;
    const int first = int(m_rows.size());
    int got = 0;
    while (got < n) {
        bool more = false;
        try {
            // A commit of the transaction ends the cursor; what was read stays.
            more = m_q->isOpen() && m_q->next();
        } catch (const db::Error&) {
            more = false;
        }
        if (!more) {
            m_cursorDone = true;
            break;
        }
        m_rows.push_back(m_q->row());
        ++got;
    }
    m_readTotal += got;
    if (got > 0) emit rowsFetched(first, first + got - 1);
    return got;
}

void ListQuery::fetchAll() {
    while (!allFetched())
        fetch(1000);
}

QVariant ListQuery::value(int row, int field) const {
    if (row < 0 || row >= m_rows.size() || field < 0) return {};
    if (field < m_selectCount) return m_rows[row].value(field);
    const int c = field - m_selectCount;
    if (c >= m_computedDefs.size()) return {};
    const ListField& def = m_defs[m_computedDefs[c]];
    return def.compute ? def.compute(*this, row) : QVariant();
}

QVariant ListQuery::value(int row, const QString& field) const {
    return value(row, fieldIndex(field));
}

void ListQuery::setCurrentRow(int row) {
    if (!m_open || m_rows.isEmpty()) return;
    if (row < 0) row = 0;
    if (row >= m_rows.size()) fetch(row + 1 - int(m_rows.size()));
    if (row >= m_rows.size()) row = int(m_rows.size()) - 1;
    if (row == m_current) return;
    m_current = row;
    emit currentRowChanged(row);
}

void ListQuery::last() {
    fetchAll();
    setCurrentRow(int(m_rows.size()) - 1);
}

bool ListQuery::locate(const QString& field, const QVariant& v) {
    const int f = fieldIndex(field);
    if (f < 0 || !m_open) return false;
    const QString want = v.toString();
    for (int r = 0;; ++r) {
        if (r >= m_rows.size() && fetch(256) == 0) return false;
        if (value(r, f).toString() == want) {
            setCurrentRow(r);
            return true;
        }
    }
}

int ListQuery::findPrefix(int field, const QString& prefix, int from, int to) {
    if (field < 0 || !m_open) return -1;
    for (int r = qMax(0, from); to < 0 || r < to; ++r) {
        if (r >= m_rows.size() && fetch(256) == 0) return -1;
        if (value(r, field).toString().startsWith(prefix, Qt::CaseInsensitive)) return r;
    }
    return -1;
}
