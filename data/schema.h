#pragma once
#include "data/db.h"

#include <functional>

namespace db {

// The schema's version that this program makes and knows, kept in OPCOES row 2. A program refuses
// a database of a newer one (it would not keep what that one added) and one of an older one
// (which `listavo-db upgrade` converts).
inline constexpr int Versao_Esquema = 2;
// The schema version of a connected database: its OPCOES row 2, or 1 for a database made before
// the row (ISO8859_1 text, no search keys).
int versaoDoEsquema(Database& database);

// The schema script that ships inside the program.
QString schemaScript();
// Creates a new database at `name` (a local path or host:/path) from the schema. Refuses an
// existing local file. Leaves `database` connected to it.
void createDatabase(Database& database, const QString& name, const Login& login);
// Brings a database of this schema version up to the schema: adds what it lacks (an index, a
// table dropped by hand), changes nothing it has. Returns a line per change made, none when it
// was up to date. A database of an older version is converted by converteBase (data/conversao.h).
QStringList upgradeDatabase(Database& database);
// Widens the text columns the schema made wider since (CEP, BAIRRO, TELEFONE, and the keys made
// of them: BAIRRO_BUSCA, DIGITOS) where a database has them narrower; a wider column keeps its
// width. Part of upgradeDatabase; a line per column.
QStringList alargaColunas(Database& database);
// Fills the database with `count` realistic demo contacts (one to three telephones each,
// categories), committing in batches. `stop`, when given, is asked every few rows; when it
// answers true the filling ends with an error, the rows of the current batch rolled back.
void fillDemo(Database& database, int count, quint32 seed = 2011, const std::function<bool()>& stop = {});

} // namespace db
