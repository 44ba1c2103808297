#pragma once
// Recipients left out of a run, and what the runner leaves behind for listavo. Two optional spool
// files beside "lista_de_envio.ini", one "<address>£<text>" per line, the spool's text rules:
// - "nao_enviados.ini" (written by listavo with the list): recipient lines not sent, each with its
//   reason; the runner shows them under the e-mails not sent when the run starts.
// - "recusas_permanentes.ini" (written by log after a run): addresses the server refused for good,
//   each with the server's reply, for listavo to offer to the opt-out list.
// A spool without them runs as before.
#include <QString>
#include <QStringList>

namespace spool {

inline const QString NaoEnviados = QStringLiteral("nao_enviados.ini");
inline const QString RecusasPermanentes = QStringLiteral("recusas_permanentes.ini");

// SMTP's limits for an address (RFC 5321): octets of UTF-8 before and after the last "@".
inline constexpr int MaxParteLocal = 64;
inline constexpr int MaxDominio = 255;

// Why a recipient line cannot be handed to `email`; empty when it is an address. Not one: no
// "@", a blank or control character inside, nothing before or after the "@", the report's
// marker "§" in front or its separator "£" anywhere (either would change how the report of the
// run reads), or longer than SMTP allows.
QString motivoNaoEndereco(const QString& line);

struct Marcado {
    QString endereco, texto;
};
// "<address>£<text>"; control characters of the address (which would break the line) become "?".
QString linhaMarcada(const QString& endereco, const QString& texto);
// Splits at the last "£": the address may hold one (that is why it was not sent), the text not.
Marcado leLinhaMarcada(const QString& line);

} // namespace spool
