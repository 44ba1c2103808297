/*
 * Turns the runtime paths into Qt strings and takes and releases the lock files found there, a
 * lock lasting as long as its descriptor stays open.
 */
#include "platform/runtime_dir.h"
#include "platform/runtime_path.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform::detail {

QString userRuntimePath(const QString& tag, const QByteArray& key) {
    return QFile::decodeName(QByteArray::fromStdString(
        runtimePath(tag.toStdString(), std::string_view(key.constData(), size_t(key.size())))));
}

int openAndLock(const QString& path) {
    if (path.isEmpty()) return -2;
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -2;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first, because close() may overwrite errno and a busy lock would then pass for
        // another failure.
        const int err = errno;
        ::close(fd);
        return err == EWOULDBLOCK ? -1 : -2;
    }
    return fd;
}

void closeFd(int fd) {
    if (fd >= 0) ::close(fd);
}

} // namespace platform::detail
