#pragma once
// The return mailbox as the check reads it, over IMAP or POP3: libcurl connects, secures
// (STARTTLS/STLS or TLS from the first byte, the certificate and host name checked) and logs in;
// the commands after that are ours, so that a message is read with BODY.PEEK (IMAP's \Seen flag
// stays as it was), only as much of it as the caller allows, and nothing is ever deleted or
// moved. The server is outside input: every reply line, literal and list is bounded. No Qt.
#include "sender/conexao.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace retornos {

struct Conta {
    sender::Servico servico = sender::Servico::Imap;
    std::string host;
    int porta = 993;
    sender::Seguranca seguranca = sender::Seguranca::SslTls;
    std::string usuario, senha;
    std::string pasta = "INBOX"; // IMAP only
};

struct MensagemLida {
    std::string uid;
    std::string bytes;  // the message's first bytes, at most the limit asked for
    size_t tamanho = 0; // its whole size, as the server says
};

class Caixa {
public:
    Caixa();
    ~Caixa();
    Caixa(const Caixa&) = delete;
    Caixa& operator=(const Caixa&) = delete;

    // Connects, secures, logs in and (IMAP) selects the folder. False with erro().
    bool abre(const Conta& conta);
    // What names the mailbox for the UIDs remembered: protocol, host, port, user, folder and
    // (IMAP) the folder's UIDVALIDITY, as 40 hexadecimal digits. A folder whose UIDVALIDITY
    // changed is another mailbox: its UIDs mean other messages.
    std::string identidade() const { return m_identidade; }
    // Every message's UID (IMAP UID, POP3 UIDL), oldest first; at most `maximo`.
    bool uids(std::vector<std::string>* out, size_t maximo = 1000000);
    // Reads the message of `uid`: its first `limite` bytes. IMAP leaves its flags as they were.
    bool le(const std::string& uid, size_t limite, MensagemLida* out);
    // IMAP: sets \Seen on these messages (the ones the check used). POP3 has no flags: nothing.
    bool marcaLidas(const std::vector<std::string>& uids);
    // Ends the session (LOGOUT, QUIT); the connection closes.
    void fecha();
    // Why the last call failed, in Portuguese.
    const std::string& erro() const { return m_erro; }

private:
    struct Conexao;
    bool comandoImap(const std::string& comando, std::vector<std::string>* linhas,
                     std::string* literal = nullptr, size_t limiteLiteral = 0);
    bool comandoPop(const std::string& comando, bool multilinha, std::vector<std::string>* linhas,
                    size_t limiteBytes = 1 << 20, std::string* corpo = nullptr);
    bool falha(const std::string& texto);

    std::unique_ptr<Conexao> m_c;
    Conta m_conta;
    std::string m_identidade, m_erro;
    std::map<std::string, long> m_numeroPop; // POP3: UIDL -> message number of this session
    std::map<long, size_t> m_tamanhoPop;
    int m_tag = 0;
};

// A folder name as IMAP writes it (modified UTF-7, RFC 3501 5.1.3), quoted.
std::string pastaImap(const std::string& pasta);

} // namespace retornos
