#pragma once
// Whether a name or an e-mail is already taken, as a user means it: case and accents ignored
// ("joao araujo da silva" is "João Araújo da Silva"), through the search keys the database keeps.
// What the editors ask before saving ("Nome já existente..."), for any other writer too.

#include "data/db.h"

namespace existentes {

// Another contact (a key other than `exceto`, above 0) with this name.
bool contatoComNome(db::Transaction& t, const QString& nome, int exceto);
// Another contact with this e-mail.
bool contatoComEmail(db::Transaction& t, const QString& email, int exceto);
// Another category with this name.
bool categoriaComNome(db::Transaction& t, const QString& nome, int exceto);

} // namespace existentes
