#pragma once
#include "data/db.h"

namespace db {

// The schema script that ships inside the program.
QString schemaScript();
// Creates a new database at `name` (a local path or host:/path) from the schema. Refuses an
// existing local file. Leaves `database` connected to it.
void createDatabase(Database& database, const QString& name, const Login& login);
// Fills the database with `count` realistic demo contacts (one to three telephones each,
// categories), committing in batches.
void fillDemo(Database& database, int count, quint32 seed = 2011);

} // namespace db
