/*
 * Works out where this process runs, what the machine is called, and which folders hold settings,
 * data and login. The program folder comes from the kernel's link to the running executable, and
 * the marker file in it decides between one shared folder and separate XDG and system folders. The
 * naming half tests the host name as a domain name before and after asking the resolver, and reads
 * the local address off a connected socket. Failed look-ups give empty strings or null.
 */
#include "platform/program_folder.h"
#include "platform/runtime_path.h"

#include <arpa/inet.h>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <netdb.h>
#include <netinet/in.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string programFolder() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    // readlink adds no terminating zero, so the length n alone bounds the string built below.
    if (n <= 0 || buf[0] != '/') return {};
    const std::string path(buf, size_t(n));
    const size_t slash = path.rfind('/');
    // For "/opt/app/tool" this gives "/opt/app"; for "/tool" it gives "/", because an empty result
    // would mean that nothing was found.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string hostName() {
    // One byte less than the cleared buffer is offered, so even a truncated name stays terminated.
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0) return {};
    return buf;
}

namespace {

bool isDomainName(const std::string& name) {
    if (name.empty() || name.size() > 253 || name.find('.') == std::string::npos) return false;
    if (name.front() == '.' || name.back() == '.' || name.find("..") != std::string::npos) return false;
    for (const char c : name)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
              c == '.'))
            return false;
    std::string lower = name;
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    const std::string local = ".localdomain";
    // A prefix test on the lowered copy, so "LOCALHOST.example.org" is refused as well as the bare
    // name.
    if (lower.rfind("localhost", 0) == 0) return false;
    return !(lower.size() >= local.size() &&
             lower.compare(lower.size() - local.size(), local.size(), local) == 0);
}

} // namespace

std::string fullDomainName() {
    const std::string host = hostName();
    if (host.empty()) return {};
    // A host name that is already qualified needs no resolver call, which could block on the
    // network.
    if (isDomainName(host)) return host;
    addrinfo hints{};
    hints.ai_flags = AI_CANONNAME;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0 || !found) return {};
    // Copied before freeaddrinfo releases the list that owns the text.
    const std::string canonical = found->ai_canonname ? found->ai_canonname : "";
    ::freeaddrinfo(found);
    return isDomainName(canonical) ? canonical : std::string();
}

std::string addressLiteralToward(const std::string& host, int port) {
    addrinfo hints{};
    hints.ai_socktype = SOCK_DGRAM;
    hints.ai_flags = AI_NUMERICSERV;
    addrinfo* found = nullptr;
    // A port outside 1 to 65535 falls back to 25: 587 stays "587", 0 becomes "25".
    const std::string service = std::to_string(port > 0 && port < 65536 ? port : 25);
    if (host.empty() || ::getaddrinfo(host.c_str(), service.c_str(), &hints, &found) != 0 || !found)
        return {};
    std::string literal;
    // A datagram socket "connected" to the server only chooses the route and the local address:
    // no packet leaves.
    for (addrinfo* a = found; a && literal.empty(); a = a->ai_next) {
        // A family that has no socket or no route here only moves the loop on to the next address;
        // the first literal obtained ends it.
        const int fd = ::socket(a->ai_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0) continue;
        sockaddr_storage local{};
        socklen_t size = sizeof local;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&local), &size) == 0) {
            // Sized for the longest IPv6 text, so an IPv4 address fits too.
            char text[INET6_ADDRSTRLEN] = {};
            if (local.ss_family == AF_INET &&
                ::inet_ntop(AF_INET, &reinterpret_cast<sockaddr_in*>(&local)->sin_addr, text, sizeof text))
                literal = std::string("[") + text + "]";
            else if (local.ss_family == AF_INET6 &&
                     ::inet_ntop(AF_INET6, &reinterpret_cast<sockaddr_in6*>(&local)->sin6_addr, text,
                                 sizeof text))
                literal = std::string("[IPv6:") + text + "]";
        }
        ::close(fd);
    }
    ::freeaddrinfo(found);
    return literal;
}

void* moduleSymbol(const std::string& path, const char* symbol) {
    // RTLD_NOW makes a module with unresolved symbols fail here instead of at a later call. The
    // handle is not closed, since unloading the module would leave the returned address dangling.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle ? ::dlsym(handle, symbol) : nullptr;
}

namespace {

bool isFile(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a regular file counts and a folder does not.
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// An XDG base folder: the variable when it holds an absolute path (relative ones are invalid and
// ignored), else the default under the home folder.
std::string baseFolder(const char* value, const std::string& home, const char* fallback) {
    if (value && value[0] == '/') return value;
    return home + fallback;
}

std::string userHome() {
    if (const char* home = std::getenv("HOME"); home && home[0] == '/') return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return pw->pw_dir;
    return {};
}

// getenv returns char*, so its own address does not fit the function pointer stationFolders()
// takes; this wrapper has the exact type.
const char* readEnv(const char* name) {
    return std::getenv(name);
}

} // namespace

bool isInstalledFolder(const std::string& folder) {
    return !folder.empty() && isFile(folder + "/" + kInstalledMarker);
}

StationFolders stationFolders(const std::string& programFolder, const char* (*env)(const char*),
                              const std::string& home) {
    StationFolders f;
    f.installed = isInstalledFolder(programFolder);
    if (!f.installed) {
        f.settings = f.data = f.login = programFolder;
        return f;
    }
    // With home "/home/ana" and XDG_CONFIG_HOME unset this is "/home/ana/.config/listavo"; with
    // the variable at "/srv/c" it is "/srv/c/listavo".
    f.settings = baseFolder(env("XDG_CONFIG_HOME"), home, "/.config") + "/listavo";
    f.data = baseFolder(env("XDG_DATA_HOME"), home, "/.local/share") + "/listavo";
    f.login = kSystemSettingsFolder;
    return f;
}

StationFolders stationFolders() {
    return stationFolders(programFolder(), readEnv, userHome());
}

std::string configFile(const StationFolders& folders, const std::string& systemFolder) {
    if (folders.installed) {
        const std::string office = systemFolder + "/config.ini";
        if (isFile(office)) return office;
    }
    return folders.settings + "/config.ini";
}

// Changes the environment of the whole process, so call it before the engine reads the variable
// and before other threads use getenv.
void useUserLockFolder(const StationFolders& folders) {
    if (!folders.installed || std::getenv("FIREBIRD_LOCK")) return;
    if (::access("/run/firebird3.0", W_OK | X_OK) == 0) return;
    const std::string own = detail::runtimeDir();
    if (own.empty()) return;
    const std::string lock = own + "/firebird";
    ::mkdir(lock.c_str(), 0700);
    ::setenv("FIREBIRD_LOCK", lock.c_str(), 1);
}

} // namespace platform
