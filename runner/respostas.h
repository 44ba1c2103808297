#pragma once
// What a mail server's refusal asks of a run, read from the reply as providers write it, without
// Qt: `email` tells a pause apart in its report, `log` reads the other kinds from the reply its
// report carries.
#include <string_view>

namespace report::respostas {

enum class Acao {
    // This recipient failed; the reply's code says whether for now (4xx) or for good (5xx).
    Falha,
    // The server limits how fast this sender may send (421, a 4.7.x rate or volume limit, "too
    // many", "too much mail"...): the whole run waits, then goes on with the same recipient.
    Pausa,
    // The recipient's own mailbox asks to be tried again later (greylisting, a 4.2.x such as its
    // receiving rate): the run goes on with the others and tries this one again later.
    MaisTarde,
    // The sender's daily quota at the provider is used up (5.4.5, "daily ... limit", a submission
    // quota): the run stops; the recipients not tried stay for a resend.
    LimiteDiario,
};

// `resposta`: the server's reply as received ("450 4.7.1 Error: ..."), lines joined by blanks.
// Anything that does not start with a 4xx or 5xx code is a failure of its own kind (Falha).
Acao acaoDe(std::string_view resposta);

} // namespace report::respostas
