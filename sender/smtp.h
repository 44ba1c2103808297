#pragma once
// One SMTP delivery with libcurl: optional STARTTLS (required, verified) and AUTH LOGIN.
#include <cstdint>
#include <string>
#include <string_view>

namespace sender {

struct Entrega {
    std::string host;
    int porta = 25;
    bool ssl = false;        // STARTTLS on `porta`, certificate and host name verified
    bool autenticar = false; // AUTH LOGIN with the user below (never with an empty user)
    std::string usuario, senha;
    std::string remetente, destinatario;
    std::string mensagem;
    int64_t prazoMs = 0; // give up after this long (0: no limit of our own)
};

struct Resultado {
    // Espera: the server asked the sender to slow down (see pedeEspera); nothing was delivered.
    enum Tipo { Enviado, SemConexao, Falhou, Espera } tipo = Falhou;
    std::string texto; // the failure's text: the server's reply when it refused, else the library's
};

// With SSL on, port 465 speaks TLS from the first byte (smtps); every other port STARTTLS.
Resultado enviar(const Entrega& e);

// Whether a server's reply asks the client to slow down rather than refusing this message: a 421
// (the service closes the connection), or a 4xx whose enhanced status is 4.7.x for a rate or
// volume limit (4.7.28 and the 4.7.5xx to 4.7.8xx throttling codes, or a 4.7.x that says so).
bool pedeEspera(std::string_view resposta);

// The host as it stands in an smtp:// address: a name (letters, digits, '-', '.', '_', or any
// non-ASCII letter, which the library turns into its ASCII form), an IPv4 address, or an IPv6
// address (given bare or in brackets); empty when it is none of these.
std::string hostInUrl(const std::string& host);

} // namespace sender
