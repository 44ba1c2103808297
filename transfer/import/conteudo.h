#pragma once
// What a file's first bytes say it is, whatever its name or the filter it was chosen under: a
// zip package (.xlsx, .ods), a compound document (.xls), text, or something else.

#include <QByteArray>
#include <QString>

namespace importacao {

enum class Conteudo { Zip, Ole2, Texto, Binario };

// From the file's bytes (the first few are enough for the signatures; NUL bytes anywhere in
// what is given mark binary, unless a UTF-16 byte-order mark begins it).
Conteudo conteudoDe(const QByteArray& bytes);
// The signature of a file on disk (its first bytes only: Zip, Ole2 or Texto when neither).
Conteudo assinaturaDoArquivo(const QString& arquivo);
inline bool ehOle2(const QString& arquivo) {
    return assinaturaDoArquivo(arquivo) == Conteudo::Ole2;
}
inline bool ehZip(const QString& arquivo) {
    return assinaturaDoArquivo(arquivo) == Conteudo::Zip;
}

} // namespace importacao
