#pragma once
// Internal to platform/: where the per-user locks and sockets live.

#include <QByteArray>
#include <QString>

namespace platform::detail {

// A folder only the current user can enter: $XDG_RUNTIME_DIR when it is ours and private, else
// /tmp/listavo-<uid> (created 0700 and checked, so another user cannot plant it). Empty when no
// such folder can be had.
QString userRuntimeDir();

// "listavo-<uid>-<tag>-<hex sha1 of key>" inside userRuntimeDir(); empty when there is no folder.
QString userRuntimePath(const QString& tag, const QByteArray& key);

// The real uid of this process.
unsigned currentUid();

// Opens (creating it 0600) `path` close-on-exec and takes an exclusive, non-blocking flock.
// Returns the descriptor, -1 when another open description holds the lock, -2 on any other
// failure. Close-on-exec matters: a started child must not inherit and keep the lock.
int openAndLock(const QString& path);
void closeFd(int fd);

} // namespace platform::detail
