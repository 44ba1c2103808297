#pragma once
// Building the one MIME message of a sending run. Texts are UTF-8.
#include <string>
#include <string_view>
#include <vector>

namespace sender {

struct Mensagem {
    std::string remetente;            // sender address (settings line 2)
    std::string nomeRemetente;        // sender display name (line 3)
    std::string destinatario;         // the recipient, as received
    std::string assunto;              // subject
    std::vector<std::string> texto;   // plain-text body lines
    std::vector<std::string> html;    // HTML body lines
    std::vector<std::string> figuras; // full paths of the inline JPEG pictures, in order
    std::vector<std::string> anexos;  // full paths of the attachments, in order
};

// The whole message, CR LF line ends. False with `error` (the failure's text) when a picture
// or attachment cannot be read.
bool buildMessage(const Mensagem& m, std::string* out, std::string* error);

// An address that can stand between angle brackets in an SMTP command: not empty, valid UTF-8,
// no control characters, no angle brackets.
bool isUsableAddress(std::string_view address);

// Helpers, exposed for tests.
// Header text folded to lines of at most 78 characters where possible (never over 998): ASCII at
// its blanks, anything else (or an ASCII word too long to fold) as RFC 2047 encoded words.
std::string encodeHeaderText(std::string_view text, int firstLineUsed);
// A picture's Content-ID (without the angle brackets): the name, with every byte that could not
// stand there written as %XX.
std::string contentId(std::string_view name);
std::string quotedPrintable(std::string_view bytes); // CR LF lines in, CR LF out

} // namespace sender
