#pragma once
// The editor's recipient list as the rows of a chooser (the preview's "Como recebe:"). The list
// may hold a million lines, so the rows are not copied: each is read from the list when a view
// asks for it, and nothing walks the whole list when the chooser opens. Every line is a row, in
// the list's order, so row n is line n; a line that is not a recipient (empty, or not an address
// `email` may be given) says so in its text and cannot be chosen. A list without any recipient
// is one row that says the fields stay empty.
#include <QAbstractListModel>

namespace spool {
class ListaEnvio;
}

namespace compose {

class ModeloDestinatarios : public QAbstractListModel {
    Q_OBJECT
public:
    // `lista` must outlive the model; its lines are counted now, a line added later is not shown.
    explicit ModeloDestinatarios(const spool::ListaEnvio& lista, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    // The list's line shown in `row`; -1 for the row of a list without recipients or a row out of
    // range.
    qsizetype linha(int row) const;
    // Whether `row` is a recipient (the row of a list without recipients is not).
    bool recebe(int row) const;
    // The first row that can be chosen (0 when none can).
    int primeiro() const { return m_primeiro; }
    // True when the list has no recipient at all and the one row says so.
    bool vazio() const { return m_linhas == 0; }

private:
    const spool::ListaEnvio& m_lista;
    int m_linhas = 0; // the lines shown; 0: no recipient, one row that says so
    int m_primeiro = 0;
};

} // namespace compose
