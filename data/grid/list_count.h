#pragma once
// Counts of lists run away from the window: one thread with an attachment of its own per
// database, one count at a time, so that a long count never holds the list's first rows back.
// Only for lists whose transaction holds no changes of its own (another attachment sees the
// same committed rows).

#include "data/db.h"

#include <QHash>
#include <QObject>
#include <QString>
#include <QVariant>
#include <functional>

namespace listcount {

struct Pedido {
    QString banco;
    db::Login login;
    QString sql;
    QHash<QString, QVariant> parametros;
};

// Queues a count; `pronto` runs later in `contexto`'s thread with the number, or with -1 and the
// database's message when the count failed. Nothing runs when `contexto` is gone or the count
// was abandoned. Returns the count's number for abandon().
quint64 conta(const Pedido& pedido, QObject* contexto, std::function<void(qint64, const QString&)> pronto);

// Forgets a count: taken out of the queue, or cancelled on the database when it is running.
void abandona(quint64 id);

} // namespace listcount
