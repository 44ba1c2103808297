#pragma once
// One SMTP delivery with libcurl: optional STARTTLS (required, verified) and AUTH LOGIN.
#include <cstdint>
#include <string>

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
    enum Tipo { Enviado, SemConexao, Falhou } tipo = Falhou;
    std::string texto; // the failure's text: the server's reply when it refused, else the library's
};

Resultado enviar(const Entrega& e);

// The host as it stands in an smtp:// address: a name (letters, digits, '-', '.', '_', or any
// non-ASCII letter, which the library turns into its ASCII form), an IPv4 address, or an IPv6
// address (given bare or in brackets); empty when it is none of these.
std::string hostInUrl(const std::string& host);

} // namespace sender
