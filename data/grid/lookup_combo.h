#pragma once
// A drop-down over a lookup list: shows one column of a list query and keeps the key of the
// chosen row. The key -1 means no value (the lookup lists hold only keys above 0).

#include "data/grid/list_query.h"

#include <QComboBox>

class DbLookupCombo : public QComboBox {
    Q_OBJECT
public:
    explicit DbLookupCombo(QWidget* parent = nullptr);

    // Binds the list; the items follow each (re)opening of the query.
    void setLookup(ListQuery* q, const QString& keyField, const QString& listField);

    int keyValue() const;
    void setKeyValue(int key);
    bool listOpen() const { return m_open; }
    // Closes an open list taking its highlighted row.
    void closeUp(bool accept);

    void showPopup() override;
    void hidePopup() override;

signals:
    void keyValueChanged(int key);

private:
    void reload();
    ListQuery* m_q = nullptr;
    QString m_keyField, m_listField;
    bool m_open = false;
    int m_lastKey = -1;
    QMetaObject::Connection m_c;
};
