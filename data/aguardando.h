#pragma once
// Whether the program's main thread is waiting now for a database call that runs on another
// thread (listread::executaAParte): while it waits, events are still handled, and a call on the
// same attachment made from one of them would hold the main thread until that work ends. Code
// that can put such a call off (the lookup lists' stamps and checks) asks here.

namespace db {

// True while some wait is marked.
bool aguardandoTrabalho();

// Marks a wait for as long as it lives; made and destroyed on the main thread only.
class AguardaTrabalho {
public:
    AguardaTrabalho();
    ~AguardaTrabalho();
    AguardaTrabalho(const AguardaTrabalho&) = delete;
    AguardaTrabalho& operator=(const AguardaTrabalho&) = delete;
};

} // namespace db
