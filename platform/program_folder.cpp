/*
 * Locates the running program and derives from its folder where a station keeps its files. The
 * overload without arguments passes the real program folder, environment and home to the
 * three-argument one, which branches on the marker file; configFile() and useUserLockFolder() then
 * follow the installed flag of the result. Nothing is cached, so each call looks at the file
 * system again. useUserLockFolder() changes the process environment, so it has to run before the
 * engine reads FIREBIRD_LOCK.
 */
#include "platform/program_folder.h"
#include "platform/runtime_path.h"

#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

std::string programFolder() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0 || buf[0] != '/') return {};
    // readlink() writes no terminator, so the length has to come from n.
    const std::string path(buf, size_t(n));
    const size_t slash = path.rfind('/');
    // "/opt/app/run" has its last slash at 8 and gives "/opt/app"; a program directly in the root
    // has it at 0, where substr would give an empty string.
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string hostName() {
    // The zeroed buffer, filled to one byte less than its size, keeps a terminator even if the
    // name is cut.
    char buf[256] = {};
    if (::gethostname(buf, sizeof buf - 1) != 0) return {};
    return buf;
}

void* moduleSymbol(const std::string& path, const char* symbol) {
    // The handle is not closed on purpose: dlclose() could unmap the module and leave the returned
    // address dangling.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    return handle ? ::dlsym(handle, symbol) : nullptr;
}

namespace {

bool isFile(const std::string& path) {
    struct stat st {};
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

void useUserLockFolder(const StationFolders& folders) {
    // Only the presence of the variable counts, so a FIREBIRD_LOCK set to an empty text is kept
    // too.
    if (!folders.installed || std::getenv("FIREBIRD_LOCK")) return;
    if (::access("/run/firebird3.0", W_OK | X_OK) == 0) return;
    const std::string own = detail::runtimeDir();
    if (own.empty()) return;
    const std::string lock = own + "/firebird";
    ::mkdir(lock.c_str(), 0700);
    ::setenv("FIREBIRD_LOCK", lock.c_str(), 1);
}

} // namespace platform
