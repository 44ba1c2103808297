#pragma once
// The conversion of a database made before the schema's version 2 (text in ISO8859_1 holding
// Windows-1252 bytes, no search keys) to the schema of this program. It is all or nothing: the
// database is made anew under a temporary name beside the old one from data/schema.sql, every
// row copied (the Windows-1252 text read as such, so "€" stays "€"), each table checked against
// the old one (rows and a checksum of every value), and only then put in the old one's place in
// one rename. Interrupted or failing, it leaves the old database as it was.

#include "data/db.h"

#include <functional>

namespace db {

struct Conversao {
    // A line of progress for the operator.
    std::function<void(const QString&)> relata;
    // Asked between batches: true ends the conversion (the old database stays as it was).
    std::function<bool()> parar;
    // Puts the finished file `nova` in the place of `atual` in one step, the old file kept under
    // the name `guarda`; throws Error when it cannot (nothing has moved then).
    std::function<void(const QString& nova, const QString& atual, const QString& guarda)> substitui;
};

// Converts the local database `nome` (not on a server: the client cannot rename files there).
// Nobody may be connected to it: it is shut down to this one connection while it is read, and
// refused at once when another is open. Returns the lines that say what was done (rows per
// table, where the old file was kept); throws Error with what went wrong, the old database then
// unchanged and open to all again.
QStringList converteBase(const QString& nome, const Login& login, const Conversao& conversao);

} // namespace db
