#pragma once
// What identifies each message of a send, so that a bounce or a reply that comes back to the
// office's mailbox can be tied to the list line it was sent to without trusting what the
// provider copies back. A send has an identifier and a secret key of its own; each recipient row
// gets, from those two and its row number, a Message-ID and a short token (the List-Unsubscribe
// subject), both checked by a code only the key gives, so neither can be made up for another row.
// `email` derives its own from the row `log` gives it; listavo records every row's in the run's
// file, beside the recipient's list line. No Qt (a sending run stays without it).
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spool::identificacao {

// The run's file in the spool, beside "lista_de_envio.ini" (UTF-8 with its byte-order mark, CR LF):
// its first line is the header, then one line per list line, in the list's order:
// the line (escaped as the values file's cells), a tab, the Message-ID, a tab, the token.
inline constexpr char Arquivo[] = "identificadores_de_envio.ini";
// The header's first cell; the identifier, the key (hex), the send's date and time
// ("yyyy-MM-ddTHH:mm:ss", local) and its subject (escaped) follow, separated by tabs.
inline constexpr char Cabecalho[] = "LISTAVO-ENVIO 1";

struct Envio {
    std::string id;    // 8 characters of Crockford's base 32
    std::string chave; // 32 hexadecimal digits
    std::string data;  // "yyyy-MM-ddTHH:mm:ss"
    std::string assunto;
};

// A new send: a random identifier and key. Empty `id` when the system gives no random bytes.
Envio novo(std::string data, std::string assunto);
std::string cabecalho(const Envio& e);
std::optional<Envio> leCabecalho(std::string_view linha);

// For row `linha` (from 1): the token "ID-N-CODE" and the Message-ID's left part "ID.N.CODE"
// (the right part is the sender's domain, see dominioDe).
std::string token(const Envio& e, long linha);
std::string idMensagem(const Envio& e, long linha);
// "<ID.N.CODE@domain>": the domain of `remetente` when it is a plain one, else "localhost".
std::string messageId(const Envio& e, long linha, std::string_view remetente);
std::string dominioDe(std::string_view remetente);

// The subject of the List-Unsubscribe link: "SAIR" and the token.
std::string assuntoDescadastro(const Envio& e, long linha);

// A token or Message-ID part found in a text: the send it names and the row, with its code
// (not yet checked: confere does that with the send's key).
struct Referencia {
    std::string id;
    long linha = 0;
    std::string codigo;
    bool token = false; // "ID-N-CODE" rather than "ID.N.CODE"
    bool operator==(const Referencia&) const = default;
};
// Every reference in `texto` (letter case ignored), the first `maximo` distinct ones.
std::vector<Referencia> referencias(std::string_view texto, size_t maximo = 16);
bool confere(const Envio& e, const Referencia& r);

// One line of the run's file for row `linha` and its list line.
std::string linhaDoArquivo(std::string_view destinatario, const Envio& e, long linha,
                           std::string_view remetente);
struct Linha {
    std::string destinatario, messageId, token;
};
std::optional<Linha> leLinha(std::string_view linha);

// The header of the run's file at `path`, read from its first bytes only.
std::optional<Envio> leDoArquivo(const std::string& path);
// The first row (from 1) whose list line is `destinatario`, or 0; walks the file.
long linhaDe(const std::string& path, std::string_view destinatario);

} // namespace spool::identificacao
