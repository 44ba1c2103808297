#pragma once
// A new database is made under a temporary name beside its final one and renamed when it is
// complete, so that a run that fails, is interrupted or dies midway never leaves a half-made
// database under the name the programs open.
#include <QString>

namespace db {

// "host:/path" or "host:C:\path" names a database on a server; a plain path (or a lone drive
// letter) is local.
bool nomeRemoto(const QString& nome);
// A name beside `final` that no file has yet: "<final>.<marca>-<random>".
QString nomeAoLado(const QString& final, const QString& marca);
// The name to make `final` under: beside it, "<final>.criando-<random>", a name no file has
// yet. Every database the programs make goes through it, so one pattern finds what a run that
// died left behind. A database on a server is made under its final name (the client cannot rename files
// there).
QString nomeProvisorio(const QString& final);
// Moves the finished database from `provisorio` to `final`, never over a file that exists by
// then; throws Error when it cannot.
void poeNoLugar(const QString& provisorio, const QString& final);

} // namespace db
