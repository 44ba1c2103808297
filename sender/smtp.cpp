#include "sender/smtp.h"

#include "compose/spool_text.h"
#include "platform/program_folder.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace sender {

namespace {

struct Upload {
    const std::string* data;
    size_t pos = 0;
};

size_t readBody(char* buffer, size_t size, size_t count, void* user) {
    auto* up = static_cast<Upload*>(user);
    const size_t n = std::min(size * count, up->data->size() - up->pos);
    std::memcpy(buffer, up->data->data() + up->pos, n);
    up->pos += n;
    return n;
}

// Keeps the server's latest refusal (only what the server said; what we send is never kept,
// so the password cannot end up in a report).
struct Replies {
    std::string current; // the reply being read, lines joined by blanks
    std::string refusal; // the last complete reply with a 4xx or 5xx code
};

int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    if (type != CURLINFO_HEADER_IN) return 0;
    auto* r = static_cast<Replies*>(user);
    const std::string line = spool::texto::trimmed(std::string_view(data, size));
    if (!r->current.empty()) r->current += ' ';
    r->current += line;
    if (line.size() >= 4 && line[3] == '-') return 0; // more lines of the same reply follow
    if (!line.empty() && (line[0] == '4' || line[0] == '5')) r->refusal = r->current;
    r->current.clear();
    return 0;
}

bool isNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// The name the greeting gives for this machine; none (the library's default) when it holds
// anything but letters, digits, dots and hyphens.
std::string ehloName() {
    const std::string name = platform::hostName();
    return std::all_of(name.begin(), name.end(), isNameChar) ? name : std::string();
}

struct Global {
    Global() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

std::string environment(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// On port 465 a server expects TLS from the first byte: STARTTLS there can only fail.
std::string esquema(const Entrega& e) {
    return e.ssl && e.porta == 465 ? "smtps" : "smtp";
}

Resultado enviarUmaVez(const Entrega& e, bool* semLogin) {
    static Global global;
    *semLogin = false;
    Resultado r;
    const std::string host = hostInUrl(e.host);
    if (host.empty()) {
        r.texto = "Servidor SMTP inválido: \"" + e.host + "\".";
        return r;
    }
    const std::string ehlo = ehloName();
    const std::string url = esquema(e) + "://" + host + ":" + std::to_string(e.porta) +
                            (ehlo.empty() ? std::string() : "/" + ehlo);

    CURL* curl = curl_easy_init();
    if (!curl) {
        r.texto = "Não foi possível iniciar a biblioteca de rede.";
        return r;
    }
    char errbuf[CURL_ERROR_SIZE] = {};
    Replies reply;
    Upload up{&e.mensagem};
    const std::string from = "<" + e.remetente + ">";
    const std::string to = "<" + e.destinatario + ">";
    curl_slist* rcpt = curl_slist_append(nullptr, to.c_str());
    const std::string caFile = environment("SSL_CERT_FILE"), caDir = environment("SSL_CERT_DIR");

    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, esquema(e).c_str());
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &reply);
    curl_easy_setopt(curl, CURLOPT_MAIL_FROM, from.c_str());
    curl_easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpt);
    curl_easy_setopt(curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(curl, CURLOPT_READFUNCTION, readBody);
    curl_easy_setopt(curl, CURLOPT_READDATA, &up);
    curl_easy_setopt(curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(e.mensagem.size()));
    if (e.prazoMs > 0) curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(e.prazoMs));
    if (e.ssl) {
        // Everything after the greeting goes through TLS or nothing goes at all.
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_ALL));
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!caFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, caFile.c_str());
        if (!caDir.empty()) curl_easy_setopt(curl, CURLOPT_CAPATH, caDir.c_str());
    } else {
        curl_easy_setopt(curl, CURLOPT_USE_SSL, long(CURLUSESSL_NONE));
    }
    if (e.autenticar && !e.usuario.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, e.usuario.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, e.senha.c_str());
        curl_easy_setopt(curl, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }

    const CURLcode rc = curl_easy_perform(curl);
    curl_slist_free_all(rcpt);
    curl_easy_cleanup(curl);

    if (rc == CURLE_LOGIN_DENIED && reply.refusal.empty() && e.autenticar) {
        *semLogin = true;
        return r;
    }
    if (rc == CURLE_OK) {
        r.tipo = Resultado::Enviado;
        return r;
    }
    if (pedeEspera(reply.refusal)) {
        r.tipo = Resultado::Espera;
        r.texto = spool::texto::simplified(spool::texto::validUtf8(reply.refusal));
        return r;
    }
    if (rc == CURLE_COULDNT_CONNECT || rc == CURLE_COULDNT_RESOLVE_HOST ||
        (rc == CURLE_OPERATION_TIMEDOUT && reply.refusal.empty() && reply.current.empty())) {
        r.tipo = Resultado::SemConexao;
        return r;
    }
    const std::string serverText = spool::texto::simplified(spool::texto::validUtf8(reply.refusal));
    if (!serverText.empty())
        r.texto = serverText;
    else
        r.texto =
            spool::texto::simplified(spool::texto::validUtf8(errbuf[0] ? errbuf : curl_easy_strerror(rc)));
    return r;
}

bool contem(std::string_view texto, std::string_view palavra) {
    auto baixa = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    for (size_t i = 0; i + palavra.size() <= texto.size(); ++i) {
        size_t k = 0;
        while (k < palavra.size() && baixa(texto[i + k]) == palavra[k])
            ++k;
        if (k == palavra.size()) return true;
    }
    return false;
}

} // namespace

bool pedeEspera(std::string_view resposta) {
    if (resposta.size() < 3 || resposta[0] != '4') return false;
    if (resposta.substr(0, 3) == "421") return true;
    // The enhanced status follows the reply code: "450 4.7.28 ...".
    size_t i = 3;
    while (i < resposta.size() && (resposta[i] == ' ' || resposta[i] == '-'))
        ++i;
    if (resposta.substr(i, 4) != "4.7.") return false;
    i += 4;
    int detalhe = 0, digitos = 0;
    while (i < resposta.size() && resposta[i] >= '0' && resposta[i] <= '9' && digitos < 4) {
        detalhe = detalhe * 10 + (resposta[i++] - '0');
        ++digitos;
    }
    if (digitos == 0) return false;
    if (detalhe == 28 || (detalhe >= 500 && detalhe <= 899)) return true;
    const std::string_view resto = resposta.substr(i);
    for (std::string_view p : {"rate", "limit", "too many", "throttl", "slow down"})
        if (contem(resto, p)) return true;
    return false;
}

std::string hostInUrl(const std::string& host) {
    if (host.empty()) return {};
    // An IPv6 address: hexadecimal digits, colons and dots (an IPv4 tail) only, in brackets.
    std::string bare = host;
    if (bare.size() > 2 && bare.front() == '[' && bare.back() == ']') bare = bare.substr(1, bare.size() - 2);
    if (bare.find(':') != std::string::npos) {
        const bool ipv6 = std::all_of(bare.begin(), bare.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F') || c == ':' ||
                   c == '.';
        });
        return ipv6 ? "[" + bare + "]" : std::string();
    }
    // A name or an IPv4 address: no character that could end the host part of the address or
    // change what it says (blanks, '/', '@', '?', '#', '%', controls).
    for (size_t i = 0; i < host.size();) {
        const size_t start = i;
        const char32_t c = spool::texto::nextCodePoint(host, &i);
        if (c == 0xFFFD && host.compare(start, i - start, "\xEF\xBF\xBD") != 0) return {};
        if (c < 0x80 && !isNameChar(char(c)) && c != '_') return {};
        if (c >= 0x80 && (c < 0xA0 || c == 0xFFFD)) return {};
    }
    if (host.front() == '.' || host.find("..") != std::string::npos) return {};
    return host;
}

Resultado enviar(const Entrega& e) {
    bool semLogin = false;
    Resultado r = enviarUmaVez(e, &semLogin);
    if (!semLogin) return r;
    // The server offers logins, but not LOGIN: go on without one, as a server that asks for
    // none. Nothing was sent yet (the login comes before the envelope).
    Entrega semAutenticar = e;
    semAutenticar.autenticar = false;
    return enviarUmaVez(semAutenticar, &semLogin);
}

} // namespace sender
