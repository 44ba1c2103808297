#include "sender/smtp.h"

#include "sender/canal.h"

#include "compose/spool_text.h"
#include "platform/program_folder.h"
#include "runner/respostas.h"

#include <curl/curl.h>
#include <idn2.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace sender {

namespace {

using Relogio = std::chrono::steady_clock;

// How long each reply of the envelope may take, and the one after the message's end (servers
// scan the message before they answer it).
constexpr int EsperaRespostaMs = 120000;
constexpr int EsperaFimMs = 300000;
constexpr int EsperaQuitMs = 5000;
// What one reply may hold: RFC 5321 allows 512 octets a line; a server that sends far more is
// not read further.
constexpr size_t MaxLinha = 8192;
constexpr size_t MaxResposta = 65536;

// What the library's log shows of the connection while it connects, secures and logs in. Only
// what the server said is kept (never what the client sent, so the password cannot end up in a
// report), but for the word EHLO, which says the server's list of extensions follows.
struct Escuta {
    std::string current; // the reply being read, lines joined by blanks
    std::string refusal; // the last complete reply with a 4xx or 5xx code
    std::vector<std::string> extensoes; // the last EHLO reply's lines after the first, in capitals
    bool lendoEhlo = false, primeiraEhlo = false;
    bool conectou = false, recebeu = false;
    std::string falhaConexao; // the system's reason a connection attempt failed ("Connection refused")
};

int onDebug(CURL*, curl_infotype type, char* data, size_t size, void* user) {
    auto* r = static_cast<Escuta*>(user);
    const std::string_view bytes(data, size);
    switch (type) {
    case CURLINFO_TEXT:
        if (bytes.substr(0, 13) == "Connected to ") r->conectou = true;
        // "connect to 127.0.0.1 port 25 failed: Connection refused": the one line that says why.
        if (bytes.substr(0, 11) == "connect to " && bytes.find(" failed: ") != std::string_view::npos)
            r->falhaConexao = spool::texto::trimmed(bytes.substr(0, 300));
        return 0;
    case CURLINFO_HEADER_OUT:
        if (bytes.substr(0, 5) == "EHLO ") {
            r->lendoEhlo = r->primeiraEhlo = true;
            r->extensoes.clear();
        }
        return 0;
    case CURLINFO_SSL_DATA_IN:
        r->recebeu = true;
        return 0;
    case CURLINFO_HEADER_IN:
        break;
    default:
        return 0;
    }
    r->recebeu = true;
    const std::string line = spool::texto::trimmed(bytes);
    if (r->current.size() < MaxResposta) {
        if (!r->current.empty()) r->current += ' ';
        r->current += line.substr(0, MaxLinha);
    }
    const bool more = line.size() >= 4 && line[3] == '-';
    if (r->lendoEhlo && line.rfind("250", 0) == 0) {
        if (!r->primeiraEhlo && r->extensoes.size() < 100) {
            std::string e = line.substr(4, 200);
            std::transform(e.begin(), e.end(), e.begin(),
                           [](unsigned char c) { return char(std::toupper(c)); });
            r->extensoes.push_back(e);
        }
        r->primeiraEhlo = false;
    }
    if (more) return 0;
    r->lendoEhlo = false;
    if (!line.empty() && (line[0] == '4' || line[0] == '5')) r->refusal = r->current;
    r->current.clear();
    return 0;
}

bool oferece(const Escuta& e, std::string_view extensao) {
    for (const std::string& linha : e.extensoes)
        if (linha.compare(0, extensao.size(), extensao) == 0 &&
            (linha.size() == extensao.size() || linha[extensao.size()] == ' '))
            return true;
    return false;
}

bool isNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

bool isAscii(std::string_view s) {
    return std::all_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// The greeting's name for this machine: its full domain name, else the address literal of the
// address it reaches the server from (RFC 5321 4.1.4), else its bare name.
std::string saudacao(const Entrega& e) {
    if (!e.saudacao.empty()) return e.saudacao;
    if (std::string nome = platform::fullDomainName(); !nome.empty()) return nome;
    std::string host = e.host;
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (std::string literal = platform::addressLiteralToward(host, e.porta); !literal.empty()) return literal;
    const std::string nome = platform::hostName();
    return !nome.empty() && std::all_of(nome.begin(), nome.end(), isNameChar) ? nome
                                                                              : std::string("localhost");
}

// The URL's path is the greeting's name, percent-encoded (an address literal has brackets).
std::string caminho(const std::string& nome) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out = "/";
    for (const char ch : nome) {
        const auto c = static_cast<unsigned char>(ch);
        if (isNameChar(char(c))) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

struct Global {
    Global() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

std::string simplificado(std::string_view s) {
    return spool::texto::simplified(spool::texto::validUtf8(s));
}

// The envelope and the message over the connection the library made. Each step waits for its
// reply; a refusal ends the transaction with the server's words.
class Transacao {
public:
    explicit Transacao(CURL* curl) : m_canal(curl) {}

    // Sends `comando` and reads its reply; true when its code is `esperado` (the first digit
    // only when `esperado` < 10). `*resposta` gets the reply, or, when none came, nothing (and
    // falha() says why).
    bool passo(std::string_view comando, int esperado, int esperaMs, std::string* resposta) {
        resposta->clear();
        if (!envia(comando, esperaMs)) return false;
        return le(esperado, esperaMs, resposta);
    }
    bool le(int esperado, int esperaMs, std::string* resposta) {
        int codigo = 0;
        if (!resposta_(esperaMs, &codigo, resposta)) return false;
        return esperado < 10 ? codigo / 100 == esperado : codigo == esperado;
    }
    bool envia(std::string_view dados, int esperaMs) {
        if (m_canal.envia(dados, esperaMs)) return true;
        m_falha = m_canal.falha();
        return false;
    }
    const std::string& falha() const { return m_falha; }

private:
    bool falhou(std::string_view texto) {
        m_falha = simplificado(texto);
        return false;
    }
    // One whole reply, its lines joined by blanks.
    bool resposta_(int esperaMs, int* codigo, std::string* texto) {
        const auto ate = Relogio::now() + std::chrono::milliseconds(esperaMs);
        texto->clear();
        for (;;) {
            const long long resta =
                std::chrono::duration_cast<std::chrono::milliseconds>(ate - Relogio::now()).count();
            std::string linha;
            if (resta <= 0 || !m_canal.linha(&linha, MaxLinha, int(std::max<long long>(resta, 1))))
                return falhou(resta <= 0 ? std::string("o servidor não respondeu a tempo") : m_canal.falha());
            if (linha.size() < 3 ||
                !std::all_of(linha.begin(), linha.begin() + 3, [](char c) { return c >= '0' && c <= '9'; }))
                return falhou("resposta inválida do servidor: " + linha.substr(0, 200));
            if (texto->size() + linha.size() > MaxResposta)
                return falhou("resposta longa demais do servidor");
            if (!texto->empty()) *texto += ' ';
            *texto += spool::texto::trimmed(linha);
            if (linha.size() == 3 || linha[3] != '-') {
                *codigo = std::atoi(linha.substr(0, 3).c_str());
                *texto = simplificado(*texto);
                return true;
            }
        }
    }

    Canal m_canal;
    std::string m_falha;
};

Resultado recusa(const std::string& resposta) {
    Resultado r;
    r.tipo = pedeEspera(resposta) ? Resultado::Espera : Resultado::Falhou;
    r.texto = resposta;
    return r;
}

Resultado depoisDeConectar(CURL* curl, const Entrega& e, const Escuta& escuta) {
    Transacao t(curl);
    Resultado r;
    const std::string host = "\"" + e.host + "\"";
    // The connection dropped or went silent: whatever the server had, it said nothing more.
    auto semResposta = [&](const char* quando) {
        r.tipo = Resultado::Falhou;
        r.texto = "A conexão com o servidor " + host + " falhou " + quando + " (" + t.falha() + ").";
        return r;
    };
    auto sai = [&] {
        std::string ignorada;
        t.passo("QUIT\r\n", 2, EsperaQuitMs, &ignorada);
    };

    const bool oitoBitsAceito = oferece(escuta, "8BITMIME");
    std::string seteBits;
    const std::string* mensagem = &e.mensagem;
    if (e.oitoBits && !oitoBitsAceito) {
        std::string erro;
        if (!e.seteBits || !e.seteBits(&seteBits, &erro)) {
            sai();
            r.texto = erro.empty() ? "Não foi possível montar a mensagem em 7 bits." : erro;
            return r;
        }
        mensagem = &seteBits;
    }
    const std::string de = enderecoDoEnvelope(e.remetente), para = enderecoDoEnvelope(e.destinatario);
    if (de.empty() || para.empty()) {
        sai();
        r.texto = "O domínio do endereço " + std::string(de.empty() ? e.remetente : e.destinatario) +
                  " não pode ser escrito em ASCII.";
        return r;
    }
    std::string mail = "MAIL FROM:<" + de + ">";
    if (e.oitoBits && oitoBitsAceito) mail += " BODY=8BITMIME";
    if (oferece(escuta, "SIZE")) mail += " SIZE=" + std::to_string(mensagem->size());
    if ((!isAscii(de) || !isAscii(para)) && oferece(escuta, "SMTPUTF8")) mail += " SMTPUTF8";
    const bool dsn = oferece(escuta, "DSN");
    std::string rcpt = "RCPT TO:<" + para + ">";
    if (dsn) {
        mail += " RET=HDRS";
        if (!e.envid.empty()) mail += " ENVID=" + xtext(e.envid);
        rcpt += " NOTIFY=FAILURE,DELAY";
        if (isAscii(e.destinatario)) rcpt += " ORCPT=rfc822;" + xtext(e.destinatario);
    }
    std::string resposta;
    if (!t.passo(mail + "\r\n", 2, EsperaRespostaMs, &resposta)) {
        if (resposta.empty()) return semResposta("no envelope");
        sai();
        return recusa(resposta);
    }
    if (!t.passo(rcpt + "\r\n", 2, EsperaRespostaMs, &resposta)) {
        if (resposta.empty()) return semResposta("no envelope");
        sai();
        return recusa(resposta);
    }
    if (!t.passo("DATA\r\n", 354, EsperaRespostaMs, &resposta)) {
        if (resposta.empty()) return semResposta("no envelope");
        sai();
        return recusa(resposta);
    }
    if (!t.envia(comPontos(*mensagem), EsperaFimMs)) return semResposta("durante o envio da mensagem");
    if (!t.le(2, EsperaFimMs, &resposta)) {
        if (resposta.empty()) return semResposta("antes de confirmar o recebimento da mensagem");
        sai();
        return recusa(resposta);
    }
    sai();
    r.tipo = Resultado::Enviado;
    return r;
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
    const bool tlsPrimeiro = e.seguranca == Seguranca::SslTls;
    const std::string esquema = tlsPrimeiro ? "smtps" : "smtp";
    const std::string url = esquema + "://" + host + ":" + std::to_string(e.porta) + caminho(saudacao(e));

    CURL* curl = curl_easy_init();
    if (!curl) {
        r.texto = "Não foi possível iniciar a biblioteca de rede.";
        return r;
    }
    char errbuf[CURL_ERROR_SIZE] = {};
    Escuta escuta;

    // The library connects, secures, greets and logs in; the transaction is ours.
    preparaConexao(curl, url, esquema, e.seguranca);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(curl, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(curl, CURLOPT_DEBUGDATA, &escuta);
    if (e.autenticar && !e.usuario.empty()) {
        curl_easy_setopt(curl, CURLOPT_USERNAME, e.usuario.c_str());
        curl_easy_setopt(curl, CURLOPT_PASSWORD, e.senha.c_str());
        curl_easy_setopt(curl, CURLOPT_LOGIN_OPTIONS, "AUTH=LOGIN");
    }

    const CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK) {
        r = depoisDeConectar(curl, e, escuta);
        curl_easy_cleanup(curl);
        return r;
    }
    curl_easy_cleanup(curl);

    if (rc == CURLE_LOGIN_DENIED && escuta.refusal.empty() && e.autenticar) {
        *semLogin = true;
        return r;
    }
    const std::string resposta = simplificado(escuta.refusal);
    // A refusal before the login (a greeting of 421, say) may ask for a pause like any other.
    if (!resposta.empty() && rc != CURLE_LOGIN_DENIED && pedeEspera(resposta)) return recusa(resposta);
    Tentativa t;
    t.servico = Servico::Smtp;
    t.seguranca = e.seguranca;
    t.host = e.host;
    t.porta = e.porta;
    t.codigoCurl = int(rc);
    t.erroCurl = errbuf[0] ? errbuf : curl_easy_strerror(rc);
    if (rc == CURLE_COULDNT_CONNECT && !escuta.falhaConexao.empty()) t.erroCurl = escuta.falhaConexao;
    t.resposta = resposta;
    t.conectou = escuta.conectou;
    t.recebeu = escuta.recebeu;
    r.texto = mensagemDeConexao(t);
    if (r.texto.empty()) r.texto = resposta;
    return r;
}

} // namespace

bool pedeEspera(std::string_view resposta) {
    return report::respostas::acaoDe(resposta) == report::respostas::Acao::Pausa;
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

std::string enderecoDoEnvelope(std::string_view endereco) {
    const size_t at = endereco.rfind('@');
    if (at == std::string_view::npos || isAscii(endereco.substr(at + 1))) return std::string(endereco);
    const std::string dominio(endereco.substr(at + 1));
    char* ascii = nullptr;
    if (idn2_to_ascii_8z(dominio.c_str(), &ascii, IDN2_NONTRANSITIONAL) != IDN2_OK || !ascii) return {};
    std::string out = std::string(endereco.substr(0, at + 1)) + ascii;
    idn2_free(ascii);
    return out;
}

std::string xtext(std::string_view valor) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    for (const char ch : valor) {
        const auto c = static_cast<unsigned char>(ch);
        if (c >= '!' && c <= '~' && c != '+' && c != '=') {
            out += char(c);
        } else {
            out += '+';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string comPontos(std::string_view mensagem) {
    std::string out;
    out.reserve(mensagem.size() + mensagem.size() / 512 + 8);
    bool inicioDeLinha = true;
    for (const char c : mensagem) {
        if (inicioDeLinha && c == '.') out += '.';
        out += c;
        inicioDeLinha = c == '\n';
    }
    if (!out.empty() && out.back() != '\n') out += "\r\n";
    out += ".\r\n";
    return out;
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
