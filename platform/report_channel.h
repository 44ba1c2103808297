#pragma once
// The sending side of a window endpoint's copy-data request (docs/ipc.md) on plain POSIX
// sockets: what `email` needs to report to the runner, without Qt Network and what it loads.
#include <QString>

namespace platform {

// Same contract as sendCopyData(): false when no receiver of this user exists or it did not
// answer within timeoutMs; the text is then lost.
bool sendReport(const QString& windowClass, const QString& title, const QString& text, int timeoutMs = 30000);

} // namespace platform
