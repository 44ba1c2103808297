#pragma once
// One SMTP delivery: libcurl connects, secures (STARTTLS or TLS from the first byte, the
// certificate and host name verified) and logs in (AUTH LOGIN); the envelope and the message
// then go over that connection command by command, so the client can ask for 8BITMIME and read
// each reply as the server wrote it.
#include "sender/conexao.h"

#include <functional>
#include <string>
#include <string_view>

namespace sender {

struct Entrega {
    std::string host;
    int porta = 25;
    Seguranca seguranca = Seguranca::Nenhuma;
    bool autenticar = false; // AUTH LOGIN with the user below (never with an empty user)
    std::string usuario, senha;
    std::string remetente, destinatario;
    // The message, CR LF line ends. `oitoBits`: some part of it is 8-bit text, which goes as it is
    // (BODY=8BITMIME) when the server offers 8BITMIME; otherwise `seteBits` builds the same
    // message with that text quoted-printable (false with the failure's text).
    std::string mensagem;
    bool oitoBits = false;
    std::function<bool(std::string* mensagem, std::string* erro)> seteBits;
    // The envelope's identifier (RFC 3461 ENVID): with a server that offers DSN, the envelope asks
    // for notices of failure and delay with the returned headers only, naming this identifier and
    // the recipient as given (ORCPT), so that a notice that comes back can be tied to its row.
    std::string envid;
    // The name EHLO gives for this machine; empty: its full domain name, else the address literal
    // of the address it reaches the server from.
    std::string saudacao;
};

struct Resultado {
    // Espera: the server asked the sender to slow down (see pedeEspera); nothing was delivered.
    enum Tipo { Enviado, Falhou, Espera } tipo = Falhou;
    // The failure's text: the server's reply when it refused the envelope or the message; a
    // Portuguese explanation when the connection could not be made, secured or logged into.
    std::string texto;
};

Resultado enviar(const Entrega& e);

// Whether a server's reply asks the client to slow down rather than refusing this message (a 421,
// a 4.7.x rate or volume limit, "too many", "too much mail", ...; see runner/respostas.h).
bool pedeEspera(std::string_view resposta);

// The host as it stands in an smtp:// address: a name (letters, digits, '-', '.', '_', or any
// non-ASCII letter, which the library turns into its ASCII form), an IPv4 address, or an IPv6
// address (given bare or in brackets); empty when it is none of these.
std::string hostInUrl(const std::string& host);

// The address as the envelope carries it: a domain beyond ASCII in its ASCII form (IDNA), the
// local part as it is. Empty when the domain cannot be converted.
std::string enderecoDoEnvelope(std::string_view endereco);

// A value as RFC 3461's xtext: "+", "=" and every byte outside "!" to "~" as "+HH".
std::string xtext(std::string_view valor);

// The message as it goes after DATA: every line that starts with "." gets one more in front, and
// the end is a line break (added when missing) followed by ".".
std::string comPontos(std::string_view mensagem);

} // namespace sender
