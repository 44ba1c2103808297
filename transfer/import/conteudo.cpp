#include "transfer/import/conteudo.h"

#include <QFile>

namespace importacao {

namespace {
const QByteArray Zip("PK\x03\x04", 4), ZipVazio("PK\x05\x06", 4);
const QByteArray Ole2("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
} // namespace

Conteudo conteudoDe(const QByteArray& bytes) {
    if (bytes.startsWith(Zip) || bytes.startsWith(ZipVazio)) return Conteudo::Zip;
    if (bytes.startsWith(Ole2)) return Conteudo::Ole2;
    if (bytes.startsWith("\xFF\xFE") || bytes.startsWith("\xFE\xFF")) return Conteudo::Texto;
    return bytes.contains('\0') ? Conteudo::Binario : Conteudo::Texto;
}

Conteudo assinaturaDoArquivo(const QString& arquivo) {
    QFile f(arquivo);
    if (!f.open(QIODevice::ReadOnly)) return Conteudo::Texto;
    const Conteudo c = conteudoDe(f.read(8));
    return c == Conteudo::Binario ? Conteudo::Texto : c;
}

} // namespace importacao
