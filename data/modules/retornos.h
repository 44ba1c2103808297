#pragma once
// What the check of the return mailbox keeps in the database, shared by every station on it: the
// messages already read in each mailbox (so that two stations checking one mailbox record each
// return once, and a second check reads nothing again) and, per address, the temporary returns in
// a row.
#include "data/db.h"

#include <QSet>
#include <QString>

namespace retornos::base {

// The longest mailbox identity and message identifier the table keeps (POP3's UIDL: 70).
inline constexpr int TamanhoCaixa = 40;
inline constexpr int TamanhoIdentificador = 70;

// The identifiers of `caixa`'s messages already read, by any station.
QSet<QString> lidos(db::Database& database, const QString& caixa);
// Records `identificador` of `caixa` as read by `estacao`, on `t` (the caller commits it with what
// it records of the message). False when another station recorded it first: the caller leaves
// the message alone then. Throws db::Error on any other failure.
bool registra(db::Transaction& t, const QString& caixa, const QString& identificador, const QString& estacao);

// One more temporary return for `email`, from the message `mensagem` (its send and row, "ID.N"):
// the returns in a row now. The same message again (a second notice of one delay) does not count.
int contaTemporario(db::Transaction& t, const QString& email, const QString& mensagem);
// The address's count starts again (it was offered, or it failed for good).
void zeraTemporario(db::Transaction& t, const QString& email);

} // namespace retornos::base
