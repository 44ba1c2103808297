#include "platform/process_state.h"

#include <cerrno>
#include <signal.h>

namespace platform {

bool processRunning(qint64 pid) {
    if (pid <= 0) return false;
    // Signal 0 only checks: EPERM means the process exists but belongs to someone else.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

} // namespace platform
