#pragma once
// Internal to platform/: where the per-user locks and sockets live, without Qt (the sending run
// of `email` uses it). runtime_dir.h gives the same paths as QString.
#include <string>
#include <string_view>

namespace platform::detail {

// A folder only the current user can enter: $XDG_RUNTIME_DIR when it is ours and private, else
// /tmp/listavo-<uid> (created 0700 and checked, so another user cannot plant it). Empty when no
// such folder can be had.
std::string runtimeDir();

// "listavo-<uid>-<tag>-<hex sha1 of key>" inside runtimeDir(); empty when there is no folder.
std::string runtimePath(std::string_view tag, std::string_view key);

// The real uid of this process.
unsigned currentUid();

} // namespace platform::detail
