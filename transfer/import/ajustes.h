#pragma once
// How a value from a file is made to fit the contact's field instead of losing the contact: the
// rules of the import run, without a database.
//
// - A Brazilian state written out becomes its UF ("São Paulo" -> "SP", "goias" -> "GO", "Estado
//   do Rio de Janeiro" -> "RJ"), with or without accents and whatever the case.
// - A value still longer than its field goes whole into Obs, on a line of its own under the field's
//   name ("Estado: New York"); the name keeps what fits and goes whole into Obs too.
// - Every value moved or changed this way is said in one line of the run's report.

#include <QString>
#include <QStringList>

namespace importacao {

// The text without accents, in lower case, its blanks and punctuation made single blanks.
QString chaveDeTexto(const QString& texto);

// The UF of a Brazilian state written out (or already its UF, in any case); empty when the text
// names none.
QString ufDoEstado(const QString& texto);

} // namespace importacao
