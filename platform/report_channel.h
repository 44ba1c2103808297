#pragma once
// The sending side of a window endpoint's copy-data request (docs/ipc.md) on plain POSIX
// sockets and without Qt: what `email` needs to report to the runner, without loading Qt and
// what it brings.
#include <cstdint>
#include <string_view>

namespace platform {

// Same contract as sendCopyData(): false when no receiver of this user exists or it did not
// answer within timeoutMs; the text is then lost. `windowClass` and `title` in UTF-8, `text` in
// UTF-16 as the receiver reads it.
bool sendReport(std::string_view windowClass, std::string_view title, std::u16string_view text,
                int timeoutMs = 30000);

// For a program started ahead of its turn (platform::HeldProcess): when the variable names a
// descriptor, waits for one byte on it. False when its end came instead (not needed after all);
// true at once when the variable is not set.
bool waitForTurn(const char* variable);

} // namespace platform
