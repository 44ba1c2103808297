#pragma once
// The running program's folder and host, and its optional modules, without an application
// object and without Qt (the sending run of `email` uses them).
#include <string>

namespace platform {

// The absolute folder of this process's program file; empty when it cannot be found.
std::string programFolder();

// This machine's host name; empty when it has none.
std::string hostName();

// The address of `symbol` in the module file at `path`, loaded on first use and kept for the
// rest of the process; null when the file or the symbol is not there.
void* moduleSymbol(const std::string& path, const char* symbol);

} // namespace platform
