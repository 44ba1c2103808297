#pragma once
// Base64 both ways, for the message's parts and the protected password line.
#include <optional>
#include <string>
#include <string_view>

namespace sender {

std::string base64(std::string_view bytes);
// Strict: only the base64 alphabet, padding only at the end (it may be left off); nothing for
// anything else.
std::optional<std::string> fromBase64(std::string_view text);
// As mail readers decode a part: characters outside the alphabet (line breaks, blanks, stray
// ones) skipped, the end at the first "=".
std::string fromBase64Tolerante(std::string_view text);

} // namespace sender
