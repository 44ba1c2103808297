#pragma once
// The result report of a sending run as UTF-8, without Qt: what `email` builds. report.h gives
// the same texts as QString and reads them on the runner's side.
#include <string>
#include <string_view>

namespace report::texto {

inline constexpr std::string_view Sucesso = "\u00A7";   // "§"
inline constexpr std::string_view Separador = "\u00A3"; // "£"
inline constexpr std::string_view Erro = "ERRO: ";

// "§" + recipient
inline std::string success(std::string_view recipient) {
    return std::string(Sucesso).append(recipient);
}
// recipient + "£" + "ERRO: " + reason
inline std::string failure(std::string_view recipient, std::string_view reason) {
    return std::string(recipient).append(Separador).append(Erro).append(reason);
}
// "ERRO: " + reason, for failures that name no recipient
inline std::string failureWithoutRecipient(std::string_view reason) {
    return std::string(Erro).append(reason);
}

} // namespace report::texto
