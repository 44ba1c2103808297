#pragma once
// Whether a process started earlier (by its id) still runs.
#include <QtGlobal>

namespace platform {

// True while a process with this id exists (a process of another user counts too).
bool processRunning(qint64 pid);

} // namespace platform
