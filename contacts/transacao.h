#pragma once
// One piece of work on a transaction of its own: committed when it ends, rolled back when it
// throws (the error goes on to the caller), so that nothing of it stays half done.

#include "data/db.h"

#include <functional>

namespace contacts {

inline void emTransacao(db::Database& base, const std::function<void(db::Transaction&)>& trabalho) {
    db::Transaction t(base);
    try {
        trabalho(t);
        t.commit();
    } catch (...) {
        t.rollbackQuietly();
        throw;
    }
}

} // namespace contacts
