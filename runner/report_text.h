#pragma once
// The result report of a sending run as UTF-8, without Qt: what `email` builds. report.h gives
// the same texts as QString and reads them on the runner's side.
#include <string>
#include <string_view>

namespace report {

// Set by the runner on a sender started ahead of its turn: the number of a descriptor to read one
// byte from before anything else (the turn has come), or its end (the sender is not needed).
inline constexpr char AmbienteVez[] = "LISTAVO_EMAIL_VEZ";

} // namespace report

namespace report::texto {

inline constexpr std::string_view Sucesso = "\u00A7";   // "§"
inline constexpr std::string_view Separador = "\u00A3"; // "£"
inline constexpr std::string_view Erro = "ERRO: ";
// The server asked to slow down: the runner pauses the whole run and sends this recipient again.
// An older runner reads it as a failure, which is what it was before.
inline constexpr std::string_view Espera = "ESPERA: ";

// "§" + recipient
inline std::string success(std::string_view recipient) {
    return std::string(Sucesso).append(recipient);
}
// recipient + "£" + "ERRO: " + reason
inline std::string failure(std::string_view recipient, std::string_view reason) {
    return std::string(recipient).append(Separador).append(Erro).append(reason);
}
// recipient + "£" + "ESPERA: " + the server's reply
inline std::string pause(std::string_view recipient, std::string_view reply) {
    return std::string(recipient).append(Separador).append(Espera).append(reply);
}
// "ERRO: " + reason, for failures that name no recipient
inline std::string failureWithoutRecipient(std::string_view reason) {
    return std::string(Erro).append(reason);
}

} // namespace report::texto
