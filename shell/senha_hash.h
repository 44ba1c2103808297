#pragma once
// How the access password is kept in OPCOES row 1: never the password itself, but a salted
// PBKDF2-HMAC-SHA256 hash written as one ASCII text,
//   "pbkdf2-sha256$<iterations>$<salt, base64>$<hash, base64>"
// (about 90 characters, within VALOR's 250). Typed passwords are upper case and at most 19
// characters, so none of them can start with the lower-case prefix: a stored value without it
// is an older plain-text password.

#include <QString>

namespace shell::senha {

inline constexpr int Iteracoes = 600000;

// A new salted hash of `senha` (its UTF-8 bytes). Two calls give different texts.
QString Gera_Hash(const QString& senha);

// True when `guardado` has the hash form (prefix and well-formed parts).
bool E_Hash(const QString& guardado);

// Whether `digitada` matches the stored value: a hash by hashing with its salt and iterations,
// any other non-empty text by exact equality; compared in constant time. An empty stored value
// matches nothing. `trocarPorHash` is set when the match was against a plain stored value.
bool Confere(const QString& digitada, const QString& guardado, bool* trocarPorHash = nullptr);

} // namespace shell::senha
