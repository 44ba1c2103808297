/*
 * Chooses a private folder for the current user and builds socket and lock names in it.
 * runtimePath() asks runtimeDir() on each call, so a change of XDG_RUNTIME_DIR between calls moves
 * the paths, and two processes meet only if both resolve the same folder.
 */
#include "platform/runtime_path.h"

#include <openssl/evp.h>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace platform::detail {

namespace {

// A Unix socket path must fit sockaddr_un::sun_path (108 bytes with the terminator).
constexpr size_t kMaxSocketPath = 100;
constexpr size_t kLongestName = 60; // "listavo-<uid>-<tag>-<40 hex>" with a short tag

bool isPrivateDirOfOurs(const std::string& path) {
    struct stat st {};
    // lstat() does not follow a symbolic link, so a link is refused even when its target would
    // pass. Mode 0700 passes, 0750 does not.
    if (::lstat(path.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == ::getuid() && (st.st_mode & 077) == 0;
}

} // namespace

unsigned currentUid() {
    return static_cast<unsigned>(::getuid());
}

std::string runtimeDir() {
    const char* env = std::getenv("XDG_RUNTIME_DIR");
    const std::string xdg = env ? env : "";
    // Room for the name is reserved up front: a folder of 39 characters fits (39 + 60 = 99), one
    // of 40 falls through to /tmp.
    if (!xdg.empty() && xdg[0] == '/' && xdg.size() + kLongestName < kMaxSocketPath &&
        isPrivateDirOfOurs(xdg))
        return xdg;

    const std::string fallback = "/tmp/listavo-" + std::to_string(currentUid());
    // An existing folder is normal after the first call; the check below decides whether it is
    // usable.
    if (::mkdir(fallback.c_str(), 0700) != 0 && errno != EEXIST) return {};
    if (!isPrivateDirOfOurs(fallback)) return {};
    return fallback;
}

std::string runtimePath(std::string_view tag, std::string_view key) {
    const std::string dir = runtimeDir();
    if (dir.empty()) return {};
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // Hashing gives a name of fixed length without slashes, whatever the key contains.
    if (EVP_Digest(key.data(), key.size(), digest, &size, EVP_sha1(), nullptr) != 1) return {};
    static const char hex[] = "0123456789abcdef";
    std::string sha;
    for (unsigned i = 0; i < size; ++i) {
        sha += hex[digest[i] >> 4];
        sha += hex[digest[i] & 15];
    }
    return dir + "/listavo-" + std::to_string(currentUid()) + "-" + std::string(tag) + "-" + sha;
}

} // namespace platform::detail
