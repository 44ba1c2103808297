#pragma once
// The packed form of list rows: per field a type byte and its bytes, one row after another in one
// block. Shared by the list query and the reader that reads a whole list on its own attachment,
// so that rows from either compare byte for byte.

#include <QByteArray>
#include <QVariant>

namespace listpack {

void pack(QByteArray& out, const QVariant& v);
// Decodes the value at p (and moves p past it), or only skips it.
QVariant unpack(const char*& p, bool skip);

} // namespace listpack
