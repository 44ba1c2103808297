#pragma once
// The opt-out list ("Descadastros"): addresses that must not receive mass e-mail any more, kept
// apart from the contacts so that deleting or importing a contact again never clears them. Every
// call reads or writes the table on a transaction of its own, committed at once, so two stations
// on one server see each other's entries the moment they are made; nothing is cached.
#include "data/db.h"

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace descadastro {

inline const QString MotivoPedido = QStringLiteral("Pedido do contato");
inline const QString MotivoImportado = QStringLiteral("Importado");
// "Recusa permanente do servidor: " + the server's reply.
QString motivoRecusa(const QString& resposta);

// The longest address the table keeps (RFC 5321's path limit less its brackets) and reason.
inline constexpr int TamanhoEmail = 254;
inline constexpr int TamanhoMotivo = 500;

struct Entrada {
    QString email; // normalised
    QDateTime data;
    QString motivo;
    QString estacao;
};

// Blanks off both ends, lower case: the key of the list.
QString normaliza(const QString& email);

// Why `email` (normalised first) is not one address the list can keep; empty when it is. One
// address is one "@" between a local part and a domain: the local part at most 64 bytes of UTF-8,
// without blanks, control characters or any of `"(),:;<>[\]`, and dots only between other
// characters; the domain at most 255 bytes, two or more labels joined by dots, each label of
// letters, digits and inner hyphens (at most 63), the last not only digits; 254 characters in all.
// So "@", "a@" and "a@b.com;c@d.com" are refused: stored, they would protect no one.
QString motivoInvalido(const QString& email);
inline bool ehEndereco(const QString& email) {
    return motivoInvalido(email).isEmpty();
}
// The addresses of a contact's e-mail field, which may hold several separated by ";", "," or
// blanks: each part normalised, in order, each once. `naoEnderecos` receives the parts that are
// not an address.
QStringList enderecosDoCampo(const QString& campo, QStringList* naoEnderecos = nullptr);

// Records `email` (normalised). An address already on the list keeps its first date and reason.
// True when it was added now; false when it was already there or is empty after normalising.
// Throws db::Error on a database failure or a text that is not one address (motivoInvalido).
bool adiciona(db::Database& database, const QString& email, const QString& motivo, const QString& estacao);
// Takes the address off the list; true when it was there.
bool remove(db::Database& database, const QString& email);
// The entry of one address, read now.
std::optional<Entrada> consulta(db::Database& database, const QString& email);
inline bool descadastrado(db::Database& database, const QString& email) {
    return consulta(database, email).has_value();
}
// The entries whose address, reason or station holds `busca` (letter case ignored), by address.
std::vector<Entrada> lista(db::Database& database, const QString& busca = {});
// Every entry keyed by address, read now (what a send checks its recipients against).
QHash<QString, Entrada> todos(db::Database& database);

} // namespace descadastro
