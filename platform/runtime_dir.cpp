#include "platform/runtime_dir.h"

#include <QCryptographicHash>
#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::detail {

namespace {

// A Unix socket path must fit sockaddr_un::sun_path (108 bytes with the terminator).
constexpr int kMaxSocketPath = 100;
constexpr int kLongestName = 60; // "listavo-<uid>-<tag>-<40 hex>" with a short tag

bool isPrivateDirOfOurs(const QByteArray& path) {
    struct stat st {};
    if (::lstat(path.constData(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

} // namespace

unsigned currentUid() {
    return static_cast<unsigned>(::getuid());
}

QString userRuntimeDir() {
    const QByteArray xdg = qgetenv("XDG_RUNTIME_DIR");
    if (xdg.startsWith('/') && xdg.size() + kLongestName < kMaxSocketPath && isPrivateDirOfOurs(xdg))
        return QFile::decodeName(xdg);

    const QByteArray fallback = "/tmp/listavo-" + QByteArray::number(currentUid());
    if (::mkdir(fallback.constData(), 0700) != 0 && errno != EEXIST) return {};
    if (!isPrivateDirOfOurs(fallback)) return {};
    return QFile::decodeName(fallback);
}

QString userRuntimePath(const QString& tag, const QByteArray& key) {
    const QString dir = userRuntimeDir();
    if (dir.isEmpty()) return {};
    const QByteArray hash = QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex();
    return dir + QStringLiteral("/listavo-%1-%2-%3").arg(currentUid()).arg(tag, QString::fromLatin1(hash));
}

int openAndLock(const QString& path) {
    if (path.isEmpty()) return -2;
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return -2;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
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
