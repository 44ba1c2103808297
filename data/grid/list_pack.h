#pragma once
// The packed form of list rows: per field a type byte and its bytes, one row after another in one
// block. Shared by the list query and the reader that reads a whole list on its own attachment,
// so that rows from either compare byte for byte.

#include "data/db.h"

#include <QByteArray>
#include <QHash>
#include <QVariant>
#include <QVector>

namespace listpack {

void pack(QByteArray& out, const QVariant& v);
// Decodes the value at p (and moves p past it), or only skips it.
QVariant unpack(const char*& p, bool skip);

// Prepares and opens `q` with the parameters it has, then reads from it as many rows as were
// read already (packed in `lidas`, each beginning at its entry of `inicios`): true when they come
// back exactly, byte for byte and in order, so that `q` may go on where they end. Database errors
// go to the caller.
bool abreERepete(db::Query& q, const QHash<QString, QVariant>& parametros, int campos, const QByteArray& lidas,
                 const QVector<qsizetype>& inicios);

} // namespace listpack
