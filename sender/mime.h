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
    // Optional: the address a reply "SAIR" goes to, for a List-Unsubscribe header; empty: none.
    std::string descadastro;
    // The subject of that reply: "SAIR" and the recipient's token (empty: "SAIR" alone).
    std::string assuntoDescadastro;
    // "<...>": the Message-ID of this recipient's row; empty: a random one.
    std::string messageId;
};

// The footer that tells how to stop receiving the mail, unless the settings give another.
inline constexpr std::string_view RodapePadrao =
    "Para não receber mais nossos e-mails, responda com a palavra SAIR.";
// Adds `rodape` (one line of text) to the end of both bodies: after an empty line in the plain
// text, as a paragraph before the end of the HTML body (its characters escaped).
void acrescentaRodape(Mensagem* m, std::string_view rodape);
// "List-Unsubscribe: <mailto:ADDRESS?subject=SAIR%20TOKEN>" (RFC 2369) with its CR LF, folded
// before the bracket when the line would pass 78 characters; the address and the subject
// percent-encoded (RFC 6068) so that nothing in them can end the header or add to the link. Empty
// for an address that cannot be used.
std::string listUnsubscribeHeader(std::string_view address, std::string_view assunto = "SAIR");

// The whole message, CR LF line ends. False with `error` (the failure's text) when a picture
// or attachment cannot be read. `oitoBits`: a text part beyond ASCII may go as 8-bit text (for a
// server that takes BODY=8BITMIME); otherwise it goes quoted-printable. `usaOitoBits` tells
// whether the message has such a part. Each attachment's type comes from its content and name
// (tipos.h); each picture's Content-ID is "<name>.<unique>@<the sender's domain>", and the
// HTML's "cid:<name>" references name it.
bool buildMessage(const Mensagem& m, std::string* out, std::string* error, bool oitoBits = true,
                  bool* usaOitoBits = nullptr);

// An address that can stand between angle brackets in an SMTP command: not empty, valid UTF-8,
// no control characters, no angle brackets.
bool isUsableAddress(std::string_view address);

// Helpers, exposed for tests.
// Header text folded to lines of at most 78 characters where possible (never over 998): ASCII at
// its blanks, anything else (or an ASCII word too long to fold) as RFC 2047 encoded words.
std::string encodeHeaderText(std::string_view text, int firstLineUsed);
// A picture's name as its Content-ID begins (without the angle brackets): the name, with every
// byte that could not stand there written as %XX.
std::string contentId(std::string_view name);
std::string quotedPrintable(std::string_view bytes); // CR LF lines in, CR LF out

} // namespace sender
