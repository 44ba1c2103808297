#include "sender/canal.h"

#include "compose/spool_text.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace sender {

namespace {

long long agoraMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::string ambiente(const char* nome) {
    const char* v = std::getenv(nome);
    return v ? v : "";
}

} // namespace

void preparaConexao(CURL* curl, const std::string& url, const std::string& protocolo, Seguranca seguranca) {
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, protocolo.c_str());
    curl_easy_setopt(curl, CURLOPT_CONNECT_ONLY, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    // A server that waits for the other mode's first words (TLS on a plain port, a greeting on a
    // TLS one) is given up on well before any run's time limit.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(EsperaConexaoSeg) * 1000);
    curl_easy_setopt(curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long(EsperaConexaoSeg));
    if (seguranca != Seguranca::Nenhuma) {
        // Everything after the greeting goes through TLS or nothing goes at all.
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        const std::string caFile = ambiente("SSL_CERT_FILE"), caDir = ambiente("SSL_CERT_DIR");
        if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
        if (!caDir.empty()) curl_easy_setopt(curl, CURLOPT_CAPATH, caDir.c_str());
    } else {
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_NONE));
    }
}

Canal::Canal(CURL* curl) : m_curl(curl), m_multi(curl_multi_init()), m_socket(-1) {
    curl_socket_t s = CURL_SOCKET_BAD;
    if (curl_easy_getinfo(curl, CURLINFO_ACTIVESOCKET, &s) == CURLE_OK && s != CURL_SOCKET_BAD) m_socket = s;
}

Canal::~Canal() {
    curl_multi_cleanup(static_cast<CURLM*>(m_multi));
}

bool Canal::falhou(std::string_view texto) {
    m_falha = spool::texto::simplified(spool::texto::validUtf8(texto));
    return false;
}

bool Canal::espera(bool escrever, long long ateMs) {
    if (m_socket < 0 || !m_multi) return falhou("sem conexão");
    for (;;) {
        const long long resta = ateMs - agoraMs();
        if (resta <= 0) return falhou("o servidor não respondeu a tempo");
        curl_waitfd fd{curl_socket_t(m_socket), short(escrever ? CURL_WAIT_POLLOUT : CURL_WAIT_POLLIN), 0};
        int prontos = 0;
        if (curl_multi_wait(static_cast<CURLM*>(m_multi), &fd, 1, int(std::min<long long>(resta, 1000)),
                            &prontos) != CURLM_OK)
            return falhou("falha ao esperar pela conexão");
        if (fd.revents) return true;
    }
}

bool Canal::envia(std::string_view dados, int esperaMs) {
    const long long ate = agoraMs() + esperaMs;
    while (!dados.empty()) {
        size_t n = 0;
        const CURLcode rc = curl_easy_send(m_curl, dados.data(), std::min<size_t>(dados.size(), 65536), &n);
        if (rc == CURLE_AGAIN) {
            if (!espera(true, ate)) return false;
            continue;
        }
        if (rc != CURLE_OK) return falhou(curl_easy_strerror(rc));
        dados.remove_prefix(n);
    }
    return true;
}

bool Canal::recebe(long long ateMs) {
    char bloco[16384];
    for (;;) {
        size_t n = 0;
        const CURLcode rc = curl_easy_recv(m_curl, bloco, sizeof bloco, &n);
        if (rc == CURLE_AGAIN) {
            if (!espera(false, ateMs)) return false;
            continue;
        }
        if (rc != CURLE_OK) return falhou(curl_easy_strerror(rc));
        if (n == 0) return falhou("o servidor encerrou a conexão");
        m_buffer.append(bloco, n);
        return true;
    }
}

bool Canal::linha(std::string* out, size_t maximo, int esperaMs) {
    const long long ate = agoraMs() + esperaMs;
    for (;;) {
        const size_t fim = m_buffer.find('\n');
        if (fim != std::string::npos) {
            if (fim > maximo + 1) return falhou("resposta longa demais do servidor");
            out->assign(m_buffer, 0, fim);
            m_buffer.erase(0, fim + 1);
            if (!out->empty() && out->back() == '\r') out->pop_back();
            return true;
        }
        if (m_buffer.size() > maximo + 1) return falhou("resposta longa demais do servidor");
        if (!recebe(ate)) return false;
    }
}

bool Canal::bytes(size_t n, std::string* out, int esperaMs) {
    const long long ate = agoraMs() + esperaMs;
    out->clear();
    while (out->size() < n) {
        if (m_buffer.empty() && !recebe(ate)) return false;
        const size_t k = std::min(n - out->size(), m_buffer.size());
        out->append(m_buffer, 0, k);
        m_buffer.erase(0, k);
    }
    return true;
}

} // namespace sender
