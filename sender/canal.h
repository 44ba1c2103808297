#pragma once
// A mail connection libcurl made (connected, secured and logged in, CURLOPT_CONNECT_ONLY) and
// that the program then speaks over itself: sending bytes and reading lines or counted bytes,
// each within a time limit and a size the caller sets, so a server that stalls or floods is
// given up on. Shared by the SMTP delivery and the return mailbox (IMAP, POP3). No Qt.
#include "sender/conexao.h"

#include <string>
#include <string_view>

typedef void CURL;

namespace sender {

// The options every mail connection shares: libcurl connects to `url` only, within
// EsperaConexaoSeg; any mode but Nenhuma secures everything after the greeting (or from the first
// byte) and checks the certificate and the host name against the system's authorities, or those
// SSL_CERT_FILE / SSL_CERT_DIR name.
void preparaConexao(CURL* curl, const std::string& url, const std::string& protocolo, Seguranca seguranca);

class Canal {
public:
    explicit Canal(CURL* curl);
    ~Canal();
    Canal(const Canal&) = delete;
    Canal& operator=(const Canal&) = delete;

    bool envia(std::string_view dados, int esperaMs);
    // One line without its CR LF; false when none came within `esperaMs`, the connection ended
    // or the line would pass `maximo` bytes.
    bool linha(std::string* out, size_t maximo, int esperaMs);
    // Exactly `n` bytes (a literal of IMAP, say).
    bool bytes(size_t n, std::string* out, int esperaMs);
    // Why the last call failed, in Portuguese.
    const std::string& falha() const { return m_falha; }

private:
    bool falhou(std::string_view texto);
    bool espera(bool escrever, long long ateMs);
    bool recebe(long long ateMs);

    CURL* m_curl;
    void* m_multi;
    long long m_socket;
    std::string m_buffer, m_falha;
};

} // namespace sender
