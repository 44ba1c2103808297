#include "platform/platform.h"
#include "platform/runtime_dir.h"

namespace platform {

// An flock on a file in the user's private runtime folder. The kernel drops the lock when the
// holder dies, however it dies, so an abandoned lock never blocks a new start.
struct InstanceLock::Impl {
    QString path;
    int fd = -1;
};

InstanceLock::InstanceLock(const QString& name) : d(std::make_unique<Impl>()) {
    const QString base = detail::userRuntimePath(QStringLiteral("instance"), name.toUtf8());
    if (!base.isEmpty()) d->path = base + QStringLiteral(".lock");
}

InstanceLock::~InstanceLock() {
    detail::closeFd(d->fd);
}

bool InstanceLock::tryAcquire() {
    if (d->fd >= 0) return true;
    const int fd = detail::openAndLock(d->path);
    if (fd >= 0) {
        d->fd = fd;
        return true;
    }
    // Only a live holder refuses; a lock that cannot even be set up must not keep the program
    // from starting.
    return fd != -1;
}

bool InstanceLock::isHeld() const {
    return d->fd >= 0;
}

} // namespace platform
