#pragma once
// The addresses of a file to import into the opt-out list: one per line, or the e-mail column
// of a CSV file (a first line that names a column "e-mail" or "email", separated by ";", "," or
// tab; fields split and unquoted as the import page does, a quoted field keeping its separators).
// The encodings the import page reads (data/texto_delimitado.h). Only what looks like an address
// (an "@", no blank) is taken, each once.
#include <QByteArray>
#include <QStringList>

namespace descadastro {

QStringList enderecosDoArquivo(const QByteArray& bytes);

} // namespace descadastro
