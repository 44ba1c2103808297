#pragma once
// How a mail connection is secured, the ports that go with it, and what a failed connection tells
// the user, in Portuguese, from what libcurl reports. Shared by every mail connection the programs
// make (SMTP here; a mailbox over IMAP or POP3 the same way). No Qt.
#include <optional>
#include <string>
#include <string_view>

namespace sender {

enum class Seguranca {
    Nenhuma,  // plain text
    StartTls, // plain text until the client asks for TLS (STARTTLS / STLS); required, verified
    SslTls,   // TLS from the first byte (SMTPS, IMAPS, POP3S); verified
};

// The names the settings show and "config_mail.ini" keeps: "Nenhuma", "STARTTLS", "SSL/TLS".
std::string_view nomeSeguranca(Seguranca s);
// The mode a name gives (blanks around it and letter case ignored); nothing for any other text.
std::optional<Seguranca> segurancaDoNome(std::string_view nome);

// The mode of an account: its mode line when it names one; else what a file without that line
// always meant: SSL on port 465 is TLS from the first byte, SSL on any other port STARTTLS, no
// SSL none.
Seguranca segurancaDaConta(std::string_view linhaModo, bool ssl, int porta);

enum class Servico { Smtp, Imap, Pop3 };
std::string_view nomeServico(Servico s); // "SMTP", "IMAP", "POP3"
// The usual port of a service under a mode (SMTP: 25, 587, 465; IMAP: 143, 143, 993; POP3: 110,
// 110, 995).
int portaUsual(Servico servico, Seguranca seguranca);

// How long a connection may take to be made, secured and greeted (and logged in) before it is
// given up: a server that waits for the other mode's first words fails within this.
inline constexpr int EsperaConexaoSeg = 25;

// What the client saw of a connection that failed before the server accepted the login (or,
// without a login, before it greeted and answered the client's hello).
struct Tentativa {
    Servico servico = Servico::Smtp;
    Seguranca seguranca = Seguranca::Nenhuma;
    std::string host;
    int porta = 0;
    int codigoCurl = 0;    // the CURLcode of the failure
    std::string erroCurl;  // libcurl's own text for it (its error buffer), in English
    std::string resposta;  // the server's last refusal, if it gave one ("535 5.7.8 ...")
    bool conectou = false; // the TCP connection was made
    bool recebeu = false;  // the server said anything at all over it
};

// The Portuguese text for a failure to reach the server, secure the connection or log in: what
// happened, in words a user can act on (suggesting the other mode when the server spoke the
// other one), the technical text after it in parentheses. Empty when the failure is not one of
// these (a refusal of the message, say), which the caller reports in its own terms.
std::string mensagemDeConexao(const Tentativa& t);

} // namespace sender
