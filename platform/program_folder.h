#pragma once
// The folder of the running program, without an application object.
#include <QString>

namespace platform {

// The absolute folder of this process's program file; empty when it cannot be found.
QString programFolder();

} // namespace platform
