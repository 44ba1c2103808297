#pragma once
// For the layer's files that call the engine's interfaces (db.cpp, the services): the master
// interface, with the process's engine set-up done, a status made into Error, and a call made
// with a throwing status.
#include <firebird/Interface.h>

#include <type_traits>

namespace db::interno {

Firebird::IMaster* mestre();
[[noreturn]] void lanca(Firebird::IStatus* status);

// Runs `f` with a throwing status wrapper and converts Firebird's exception into Error.
template <typename F> auto chama(F&& f) {
    Firebird::ThrowStatusWrapper status(mestre()->getStatus());
    try {
        if constexpr (std::is_void_v<decltype(f(&status))>) {
            f(&status);
            status.dispose();
        } else {
            auto r = f(&status);
            status.dispose();
            return r;
        }
    } catch (const Firebird::FbException& e) {
        status.dispose();
        lanca(e.getStatus());
    }
}

} // namespace db::interno
