#pragma once
// The addresses of a file to import into the opt-out list. The file is read by the import page's
// reader (its encodings: a UTF-8 or UTF-16 byte-order mark, UTF-8, else Windows-1252; its
// separator choice and quoted fields), which the import registers here at start-up: this folder
// lies below the import's, so it cannot call it itself.
//
// With a first row that names a column "e-mail" or "email", that column is read below it; else
// every field of every row that is an address is taken (a list of addresses, or a table without
// titles). Only one address per field counts (descadastro::motivoInvalido), each address once.
#include <QList>
#include <QStringList>
#include <functional>

namespace descadastro {

struct EnderecosDoArquivo {
    QStringList enderecos;    // normalised, in the file's order, each once
    QStringList naoEnderecos; // what stood where an address was expected, as the file has it
};

// From the rows of fields of a file, as above.
EnderecosDoArquivo enderecosDaTabela(const QList<QStringList>& linhas);

// Reads a file into its rows of fields; false with the reason in `erro`.
using LeitorDeArquivo =
    std::function<bool(const QString& arquivo, QList<QStringList>& linhas, QString& erro)>;
void defineLeitorDeArquivo(LeitorDeArquivo leitor);
// The file's addresses through the registered reader; false with the reason in `erro`.
bool enderecosDoArquivo(const QString& arquivo, EnderecosDoArquivo& r, QString& erro);

} // namespace descadastro
