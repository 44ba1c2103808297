#pragma once
// The running program's folder and host, and its optional modules, without an application
// object and without Qt (the sending run of `email` uses them).
#include <string>

namespace platform {

// The absolute folder of this process's program file; empty when it cannot be found.
std::string programFolder();

// This machine's host name; empty when it has none.
std::string hostName();

// The names a mail client greets a server with (EHLO). This machine's full domain name, as the
// resolver gives it for the host name: letters, digits, hyphens and at least one dot; empty when
// the machine has none (a bare name, "localhost", a "*.localdomain" name).
std::string fullDomainName();
// The address this machine uses to reach `host` (a name or an address) on `port`, as an SMTP
// address literal: "[192.0.2.1]" or "[IPv6:2001:db8::1]"; empty when it cannot be told. Nothing
// is sent to find it out.
std::string addressLiteralToward(const std::string& host, int port);

// The address of `symbol` in the module file at `path`, loaded on first use and kept for the
// rest of the process; null when the file or the symbol is not there.
void* moduleSymbol(const std::string& path, const char* symbol);

// ---- Where a station keeps its files ---------------------------------------------------------
// A package installs this file beside the programs. Its presence, and nothing else, tells an
// installed copy (a folder its users cannot write to) from a build folder.
inline constexpr const char* kInstalledMarker = "installed";
// The installation's own settings on an installed copy: database.ini, and config.ini when the
// administrator points every user of the machine at one database.
inline constexpr const char* kSystemSettingsFolder = "/etc/listavo";

struct StationFolders {
    bool installed = false;
    // config.ini (when there is no office-wide one) and logDB.ini.
    std::string settings;
    // The folder whose "envio" is the mail spool; on an installed copy it also holds the user's
    // own database in "dados".
    std::string data;
    // database.ini.
    std::string login;
};

// True when `folder` holds the installed marker.
bool isInstalledFolder(const std::string& folder);

// A build folder keeps everything beside the programs. An installed copy uses
// $XDG_CONFIG_HOME/listavo (else ~/.config/listavo) for the settings and $XDG_DATA_HOME/listavo
// (else ~/.local/share/listavo) for the data, and reads the login from kSystemSettingsFolder.
// `env` reads an environment variable (null when unset); `home` is the user's home folder.
StationFolders stationFolders(const std::string& programFolder, const char* (*env)(const char*),
                              const std::string& home);
// The same for this process: its program folder, its environment and its user's home.
StationFolders stationFolders();

// The config.ini a station reads: on an installed copy the office-wide one in
// kSystemSettingsFolder when it exists, else the user's own; beside the program otherwise.
std::string configFile(const StationFolders& folders, const std::string& systemFolder = kSystemSettingsFolder);

// The embedded database engine keeps its lock files in a folder of the Firebird service that
// ordinary users may not write to. On an installed copy, when that folder is not writable and no
// FIREBIRD_LOCK is set, point the engine at a private folder of this user instead.
void useUserLockFolder(const StationFolders& folders);

} // namespace platform
