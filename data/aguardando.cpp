/*
 * Counts the waits now alive, so the end of a nested one leaves the outer marked.
 */
#include "data/aguardando.h"

namespace db {

namespace {
int g_aguardando = 0; // main thread only
}

bool aguardandoTrabalho() {
    return g_aguardando > 0;
}

AguardaTrabalho::AguardaTrabalho() {
    ++g_aguardando;
}

AguardaTrabalho::~AguardaTrabalho() {
    --g_aguardando;
}

} // namespace db
