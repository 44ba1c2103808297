#pragma once
// The table families' data modules of the running program, made at start-up on the connection
// module's database, in the fixed order, before the main window.

#include "data/modules/modules.h"

class TDmDB;

// The program's modules (null before start-up makes them).
Modulos* Dm();

namespace shell {
// Makes the modules on `dm`'s connection; they register their lookup lists with the utility
// object's registry as they are made.
Modulos& criaModulos(TDmDB& dm, QObject* owner);
} // namespace shell
