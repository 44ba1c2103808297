#pragma once
// Internal to platform/: where the per-user locks and sockets live.

#include "platform/runtime_path.h"

#include <QByteArray>
#include <QString>

namespace platform::detail {

// runtimePath() as QString (file names decoded as the platform does).
QString userRuntimePath(const QString& tag, const QByteArray& key);

// Opens (creating it 0600) `path` close-on-exec and takes an exclusive, non-blocking flock.
// Returns the descriptor, -1 when another open description holds the lock, -2 on any other
// failure. Close-on-exec matters: a started child must not inherit and keep the lock.
int openAndLock(const QString& path);
void closeFd(int fd);

} // namespace platform::detail
