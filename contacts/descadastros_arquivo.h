#pragma once
// The addresses of a file to import into the opt-out list: one per line, or the e-mail column
// of a CSV file (a first line that names a column "e-mail" or "email", separated by ";", "," or
// tab; quotes around a field are taken off). UTF-8 when the bytes are valid UTF-8, else
// Windows-1252. Only what looks like an address (an "@", no blank) is taken, each once.
#include <QByteArray>
#include <QStringList>

namespace descadastro {

QStringList enderecosDoArquivo(const QByteArray& bytes);

} // namespace descadastro
