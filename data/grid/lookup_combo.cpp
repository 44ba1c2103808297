/*
 * Fills a combo box from a query, with one field as the text and another as an integer key in the
 * item data. setLookup ties it to a query whose opened signal runs reload, which refills the items
 * and selects the former key again. Index changes are announced only when the key differs from
 * m_lastKey; -1 stands for no selection.
 */
#include "data/grid/lookup_combo.h"

#include <QAbstractItemView>

DbLookupCombo::DbLookupCombo(QWidget* parent) : QComboBox(parent) {
    setEditable(false);
    setMaxVisibleItems(8);
    setCurrentIndex(-1);
    connect(this, &QComboBox::currentIndexChanged, this, [this] {
        const int k = keyValue();
        if (k != m_lastKey) {
            m_lastKey = k;
            emit keyValueChanged(k);
        }
    });
}

void DbLookupCombo::setLookup(ListQuery* q, const QString& keyField, const QString& listField) {
    disconnect(m_c);
    m_q = q;
    m_keyField = keyField;
    m_listField = listField;
    if (m_q) m_c = connect(m_q, &ListQuery::opened, this, &DbLookupCombo::reload);
    reload();
}

void DbLookupCombo::reload() {
    // Read before clear, which drops the selection.
    const int keep = keyValue();
    const QSignalBlocker block(this);
    clear();
    if (m_q && m_q->isOpen()) {
        // Lookup lists are short: read them whole.
        m_q->fetchAll();
        const int kf = m_q->fieldIndex(m_keyField), lf = m_q->fieldIndex(m_listField);
        for (int r = 0; r < m_q->fetchedCount(); ++r)
            addItem(m_q->value(r, lf).toString().trimmed(), m_q->value(r, kf).toInt());
    }
    // A key missing from the new rows gives -1, leaving nothing selected.
    const int i = findData(keep);
    setCurrentIndex(keep == -1 ? -1 : i);
    // Signals are blocked here, so the remembered key is updated by hand.
    m_lastKey = keyValue();
}

int DbLookupCombo::keyValue() const {
    const int i = currentIndex();
    return i < 0 ? -1 : itemData(i).toInt();
}

void DbLookupCombo::setKeyValue(int key) {
    setCurrentIndex(key == -1 ? -1 : findData(key));
}

void DbLookupCombo::closeUp(bool accept) {
    if (!m_open) return;
    if (accept && view()) {
        const QModelIndex idx = view()->currentIndex();
        // Chosen before hidePopup closes the list.
        if (idx.isValid()) setCurrentIndex(idx.row());
    }
    hidePopup();
}

void DbLookupCombo::showPopup() {
    m_open = true;
    QComboBox::showPopup();
}

void DbLookupCombo::hidePopup() {
    QComboBox::hidePopup();
    m_open = false;
}
