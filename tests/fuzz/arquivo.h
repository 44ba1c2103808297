#pragma once
// The fuzz input as a file, for readers that take a file name as the page gives them one. One
// file per process, in memory when /dev/shm exists, rewritten for every input.
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

inline QString arquivoDaEntrada(const uint8_t* data, size_t size, const char* nome) {
    static QTemporaryDir dir(QDir("/dev/shm").exists() ? QStringLiteral("/dev/shm/listavo-fuzz-XXXXXX")
                                                        : QDir::tempPath() + QStringLiteral("/listavo-fuzz-XXXXXX"));
    const QString caminho = dir.filePath(QString::fromLatin1(nome));
    QFile f(caminho);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(reinterpret_cast<const char*>(data), qint64(size));
    return caminho;
}
