#pragma once
// Deleting contacts with their telephones and category links, on a transaction that the caller
// commits.

#include "data/db.h"

#include <QPair>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

// One contact at a time or a batch at a time: telephones, category links, then the contacts,
// inside a savepoint of their own, so that a contact that cannot be deleted (locked by another
// station, still referenced) is left whole and the others go on.
class Exclusao_Contatos {
public:
    // Keys per statement of a batch (the engine takes at most 1,500 values in a list).
    static constexpr int kLote = 256;
    explicit Exclusao_Contatos(db::Transaction& t);
    ~Exclusao_Contatos();
    // Empty when the contact is gone; otherwise the database's message, and nothing of the
    // contact was deleted.
    QString Exclui(int codigo);
    // Deletes the contacts together, under one savepoint: runs of consecutive keys by ranges, the
    // others up to kLote keys per statement. When a statement fails the batch is undone and its
    // contacts go one at a time, so that each failure names its own contact.
    // Returns the failures: the index in `codigos` and the database's message.
    QVector<QPair<int, QString>> ExcluiLote(const QVector<int>& codigos);
    // The name of a contact still there (one that could not be deleted), for the message.
    QString Nome(int codigo);
    // The contact's telephones, category links and row, children first, with no savepoint of its
    // own; throws what the database said. The statements every deletion of a contact runs.
    void excluiLinhas(int codigo);

private:
    // Deletes the sorted keys; throws what the database said.
    void excluiJuntos(const int* codigos, int n);
    db::Transaction& m_t;
    std::unique_ptr<db::Query> m_telefones, m_categorias, m_contato;
    std::unique_ptr<db::Query> m_lote[3], m_faixa[3], m_nome;
    QStringList m_nomes;
};

namespace contacts {

// What a deletion of many contacts did.
struct ResultadoExclusao {
    qint64 excluidos = 0; // contacts gone
    qint64 falhas = 0;    // contacts that stayed
    // "<name>: <reason>" of the first contacts that stayed (only those, so a million failures do
    // not fill the memory).
    QStringList mensagens;
};

// The one deletion of a list of contacts, on `t` (the caller commits): the keys in key order
// without repeats (the order of the tables on disk, where runs of consecutive keys go by ranges),
// Exclusao_Contatos::ExcluiLote a batch of `Lote` keys at a time. `executa` runs each batch (the
// contacts page: on the engine's thread, so the window paints; empty: in place) and `progresso`
// hears how many keys were done after each. Keeps up to `mostrar` messages.
struct ExclusaoEmLotes {
    static constexpr int Lote = 16384;
    std::function<void(qint64 feitos)> progresso;
    std::function<void(const std::function<void()>&)> executa;
    int mostrar = 15;
};
ResultadoExclusao excluiContatos(db::Transaction& t, QVector<int> codigos, const ExclusaoEmLotes& como = {});

} // namespace contacts
