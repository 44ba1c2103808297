#pragma once
// For the layer's files that call the engine's other interfaces beside db.cpp (the services):
// the master interface, with the process's engine set-up done, and a status made into Error.
namespace Firebird {
class IMaster;
class IStatus;
} // namespace Firebird

namespace db::interno {

Firebird::IMaster* mestre();
[[noreturn]] void lanca(Firebird::IStatus* status);

} // namespace db::interno
