#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

bool moveFolderToTrash(const QString& folder) {
    if (folder.trimmed().isEmpty()) return false;
    const QString path = QDir::cleanPath(folder); // also drops a trailing separator
    const QFileInfo info(path);
    if (info.isSymLink()) return QFile::remove(path);
    if (!info.isDir() || info.isRoot()) return false;
    // Qt cannot set up the home trash when the user's data folder does not exist yet, and then
    // moves the folder into "files/" under the current folder instead; so make sure it exists,
    // and treat a trash path that is not absolute as no trash at all.
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (!data.isEmpty() && QDir::isAbsolutePath(data) && QDir().mkpath(data)) {
        QString inTrash;
        if (QFile::moveToTrash(path, &inTrash)) {
            if (QDir::isAbsolutePath(inTrash)) return true;
            const QString stray = QFileInfo(inTrash).absoluteFilePath();
            QDir(stray).removeRecursively();
            return true;
        }
    }
    // No trash on this volume (or none at all): the folder goes outright, as the caller wants
    // it gone either way.
    return QDir(path).removeRecursively();
}

bool wipeFile(const QString& path, QString* error) {
    auto falha = [error](const QString& porque) {
        if (error) *error = porque;
        return false;
    };
    const QFileInfo info(path);
    if (info.isSymLink() || !info.isFile()) return falha(QStringLiteral("%1 não é um arquivo.").arg(path));
    QFile f(path);
    if (!f.open(QIODevice::ReadWrite)) return falha(f.errorString());
    const QByteArray zeros(1 << 20, '\0');
    for (qint64 resta = f.size(); resta > 0;) {
        const qint64 n = qMin<qint64>(resta, zeros.size());
        if (f.write(zeros.constData(), n) != n) return falha(f.errorString());
        resta -= n;
    }
    // Written to the disk before the name goes: the blocks of a removed file are never written.
    if (!f.flush() || ::fsync(f.handle()) != 0)
        return falha(QStringLiteral("%1 não pôde ser gravado no disco.").arg(path));
    f.close();
    if (!QFile::remove(path)) return falha(QStringLiteral("%1 não pôde ser removido.").arg(path));
    return true;
}

bool writeResourceToFile(const QString& resourcePath, const QString& target, bool executable) {
    QFile source(resourcePath);
    if (target.isEmpty() || !source.open(QIODevice::ReadOnly)) return false;
    const QFileInfo targetInfo(target);

    QTemporaryFile temp(targetInfo.absolutePath() + QLatin1Char('/') + QLatin1Char('.') +
                        targetInfo.fileName() + QStringLiteral(".XXXXXX"));
    if (!temp.open()) return false;
    while (!source.atEnd()) {
        const QByteArray chunk = source.read(1 << 20);
        if (chunk.isEmpty() && !source.atEnd()) return false;
        if (temp.write(chunk) != chunk.size()) return false;
    }
    if (!temp.flush() || ::fsync(temp.handle()) != 0) return false;
    const QFileDevice::Permissions perms = executable ? QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                            QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                            QFileDevice::ExeOther
                                                      : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                            QFileDevice::ReadGroup | QFileDevice::ReadOther;
    if (!temp.setPermissions(perms)) return false;
    temp.close();
    // rename() puts the new file in place in one step; a program still running from the old
    // file keeps its own copy.
    if (::rename(QFile::encodeName(temp.fileName()).constData(), QFile::encodeName(target).constData()) != 0)
        return false;
    temp.setAutoRemove(false);
    return true;
}

bool replaceFileKeepingOld(const QString& novo, const QString& atual, const QString& guarda, QString* erro) {
    const QByteArray n = QFile::encodeName(novo), a = QFile::encodeName(atual), g = QFile::encodeName(guarda);
    const auto falha = [&](const QString& o_que) {
        if (erro) *erro = o_que + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(errno));
        return false;
    };
    struct stat antes {};
    if (::stat(a.constData(), &antes) != 0) return falha(atual);
    ::chmod(n.constData(), antes.st_mode & 07777);
    // Only root may give a file to another user; anyone else keeps the file as their own.
    if (::chown(n.constData(), antes.st_uid, antes.st_gid) != 0 && errno != EPERM) return falha(novo);
    bool renomeada = false;
    if (::link(a.constData(), g.constData()) != 0) {
        if (::rename(a.constData(), g.constData()) != 0) return falha(guarda);
        renomeada = true;
    }
    if (::rename(n.constData(), a.constData()) != 0) {
        const int e = errno;
        if (renomeada)
            ::rename(g.constData(), a.constData());
        else
            ::unlink(g.constData());
        errno = e;
        return falha(atual);
    }
    return true;
}

} // namespace platform
