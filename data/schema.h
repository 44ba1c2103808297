#pragma once
#include "data/db.h"

#include <functional>

namespace db {

// The schema script that ships inside the program.
QString schemaScript();
// Creates a new database at `name` (a local path or host:/path) from the schema. Refuses an
// existing local file. Leaves `database` connected to it.
void createDatabase(Database& database, const QString& name, const Login& login);
// Brings a database made by an earlier version up to the schema: adds what it lacks (indexes),
// changes nothing it has. Returns a line per change made, none when it was up to date.
QStringList upgradeDatabase(Database& database);
// Widens the text columns the schema made wider since (CEP, BAIRRO, TELEFONE) where a database
// has them narrower; a wider column keeps its width. Part of upgradeDatabase; a line per column.
QStringList alargaColunas(Database& database);
// Fills the database with `count` realistic demo contacts (one to three telephones each,
// categories), committing in batches. `stop`, when given, is asked every few rows; when it
// answers true the filling ends with an error, the rows of the current batch rolled back.
void fillDemo(Database& database, int count, quint32 seed = 2011, const std::function<bool()>& stop = {});

} // namespace db
