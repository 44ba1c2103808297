#include "returns/caixa.h"

#include "compose/spool_text.h"
#include "sender/canal.h"
#include "sender/smtp.h"

#include <curl/curl.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdlib>

namespace retornos {

namespace {

// Each reply line may take this long; a message's literal, longer.
constexpr int EsperaMs = 60000;
constexpr int EsperaLeituraMs = 180000;
// One line of a reply: a SEARCH or UIDL of a large mailbox is long, never this long.
constexpr size_t MaxLinha = 16 * 1024 * 1024;
constexpr size_t MaxLinhas = 2000000;

std::string maiusculas(std::string s) {
    for (char& c : s)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return s;
}

std::string sha1Hex(const std::string& s) {
    unsigned char md[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    EVP_Digest(s.data(), s.size(), md, &n, EVP_sha1(), nullptr);
    static const char d[] = "0123456789abcdef";
    std::string out;
    for (unsigned int i = 0; i < n; ++i) {
        out += d[md[i] >> 4];
        out += d[md[i] & 15];
    }
    return out;
}

bool soDigitos(const std::string& s) {
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// What the library's log shows of the connection, for the failure's message: whether it was
// made, whether the server said anything, and its last refusal (never what the client sent).
struct Escuta {
    bool conectou = false, recebeu = false;
    std::string ultima, recusa, falhaConexao;
};

int onDebug(CURL*, curl_infotype tipo, char* data, size_t size, void* user) {
    auto* e = static_cast<Escuta*>(user);
    const std::string_view b(data, std::min<size_t>(size, 500));
    if (tipo == CURLINFO_TEXT) {
        if (b.substr(0, 13) == "Connected to ") e->conectou = true;
        if (b.substr(0, 11) == "connect to " && b.find(" failed: ") != std::string_view::npos)
            e->falhaConexao = spool::texto::trimmed(b);
        return 0;
    }
    if (tipo == CURLINFO_SSL_DATA_IN) e->recebeu = true;
    if (tipo != CURLINFO_HEADER_IN) return 0;
    e->recebeu = true;
    e->ultima = spool::texto::trimmed(b);
    // "A002 NO [AUTHENTICATIONFAILED] ...", "-ERR [AUTH] ...".
    const size_t sp = e->ultima.find(' ');
    const std::string depois = sp == std::string::npos ? std::string() : e->ultima.substr(sp + 1);
    if (e->ultima.rfind("-ERR", 0) == 0 || depois.rfind("NO ", 0) == 0 || depois.rfind("BAD ", 0) == 0)
        e->recusa = e->ultima;
    return 0;
}

} // namespace

struct Caixa::Conexao {
    CURL* curl = nullptr;
    std::unique_ptr<sender::Canal> canal;
    Escuta escuta;
    ~Conexao() {
        canal.reset();
        if (curl) curl_easy_cleanup(curl);
    }
};

Caixa::Caixa() = default;
Caixa::~Caixa() {
    fecha();
}

bool Caixa::falha(const std::string& texto) {
    m_erro = texto;
    return false;
}

std::string pastaImap(const std::string& pasta) {
    static const char b64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+,";
    std::string out = "\"";
    std::u16string corrida;
    auto fechaCorrida = [&] {
        if (corrida.empty()) return;
        out += '&';
        uint32_t acc = 0;
        int bits = 0;
        for (char16_t u : corrida) {
            for (int k = 1; k >= 0; --k) {
                acc = (acc << 8) | ((u >> (8 * k)) & 0xFF);
                bits += 8;
                while (bits >= 6) {
                    bits -= 6;
                    out += b64[(acc >> bits) & 63];
                }
            }
        }
        if (bits) out += b64[(acc << (6 - bits)) & 63];
        out += '-';
        corrida.clear();
    };
    const std::u16string u = spool::texto::toUtf16(pasta);
    for (char16_t c : u) {
        if (c >= 0x20 && c <= 0x7E) {
            fechaCorrida();
            if (c == '&')
                out += "&-";
            else if (c == '"' || c == '\\')
                out += std::string("\\") + char(c);
            else
                out += char(c);
        } else if (c >= 0x20) {
            corrida += c;
        }
    }
    fechaCorrida();
    return out + "\"";
}

bool Caixa::abre(const Conta& conta) {
    fecha();
    m_conta = conta;
    m_numeroPop.clear();
    m_tamanhoPop.clear();
    const std::string host = sender::hostInUrl(conta.host);
    if (host.empty()) return falha("Servidor da caixa de retorno inválido: \"" + conta.host + "\".");
    const bool imap = conta.servico == sender::Servico::Imap;
    const bool tls = conta.seguranca == sender::Seguranca::SslTls;
    const std::string esquema = std::string(imap ? "imap" : "pop3") + (tls ? "s" : "");
    const std::string url = esquema + "://" + host + ":" + std::to_string(conta.porta) + "/";

    m_c = std::make_unique<Conexao>();
    m_c->curl = curl_easy_init();
    if (!m_c->curl) return falha("Não foi possível iniciar a biblioteca de rede.");
    char errbuf[CURL_ERROR_SIZE] = {};
    sender::preparaConexao(m_c->curl, url, esquema, conta.seguranca);
    curl_easy_setopt(m_c->curl, CURLOPT_ERRORBUFFER, errbuf);
    curl_easy_setopt(m_c->curl, CURLOPT_VERBOSE, 1L);
    curl_easy_setopt(m_c->curl, CURLOPT_DEBUGFUNCTION, onDebug);
    curl_easy_setopt(m_c->curl, CURLOPT_DEBUGDATA, &m_c->escuta);
    if (!conta.usuario.empty()) {
        curl_easy_setopt(m_c->curl, CURLOPT_USERNAME, conta.usuario.c_str());
        curl_easy_setopt(m_c->curl, CURLOPT_PASSWORD, conta.senha.c_str());
    }
    const CURLcode rc = curl_easy_perform(m_c->curl);
    if (rc != CURLE_OK) {
        sender::Tentativa t;
        t.servico = conta.servico;
        t.seguranca = conta.seguranca;
        t.host = conta.host;
        t.porta = conta.porta;
        t.codigoCurl = int(rc);
        t.erroCurl = errbuf[0] ? errbuf : curl_easy_strerror(rc);
        if (rc == CURLE_COULDNT_CONNECT && !m_c->escuta.falhaConexao.empty())
            t.erroCurl = m_c->escuta.falhaConexao;
        t.resposta =
            rc == CURLE_LOGIN_DENIED || rc == CURLE_USE_SSL_FAILED ? m_c->escuta.recusa : std::string();
        t.conectou = m_c->escuta.conectou;
        t.recebeu = m_c->escuta.recebeu;
        std::string texto = sender::mensagemDeConexao(t);
        if (texto.empty())
            texto = "O servidor " + std::string(sender::nomeServico(conta.servico)) +
                    " recusou: " + spool::texto::simplified(spool::texto::validUtf8(m_c->escuta.recusa));
        m_c.reset();
        return falha(texto);
    }
    // From here on the library is quiet: nothing of ours (the messages' contents) goes to its log.
    curl_easy_setopt(m_c->curl, CURLOPT_VERBOSE, 0L);
    m_c->canal = std::make_unique<sender::Canal>(m_c->curl);

    std::string ident = std::string(imap ? "imap" : "pop3") + "|" + spool::texto::trimmed(conta.host) + "|" +
                        std::to_string(conta.porta) + "|" + conta.usuario;
    if (imap) {
        std::vector<std::string> linhas;
        if (!comandoImap("SELECT " + pastaImap(conta.pasta), &linhas)) {
            const std::string motivo = m_erro;
            fecha();
            return falha("A pasta \"" + conta.pasta + "\" da caixa de retorno não pôde ser aberta (" +
                         motivo + ").");
        }
        std::string validade;
        for (const std::string& l : linhas) {
            const size_t p = maiusculas(l).find("[UIDVALIDITY ");
            if (p == std::string::npos) continue;
            const size_t fim = l.find(']', p);
            validade = l.substr(p + 13, fim == std::string::npos ? std::string::npos : fim - p - 13);
        }
        ident += "|" + conta.pasta + "|" + validade;
    }
    m_identidade = sha1Hex(ident);
    return true;
}

bool Caixa::comandoImap(const std::string& comando, std::vector<std::string>* linhas, std::string* literal,
                        size_t limiteLiteral) {
    if (!m_c || !m_c->canal) return falha("sem conexão");
    const std::string tag = "L" + std::to_string(++m_tag);
    if (!m_c->canal->envia(tag + " " + comando + "\r\n", EsperaMs)) return falha(m_c->canal->falha());
    size_t total = 0;
    for (size_t n = 0; n < MaxLinhas; ++n) {
        std::string linha;
        if (!m_c->canal->linha(&linha, MaxLinha, EsperaLeituraMs)) return falha(m_c->canal->falha());
        // A line ending in "{N}" announces N bytes that follow as they are (a message's contents).
        while (linha.size() > 2 && linha.back() == '}') {
            const size_t abre = linha.rfind('{');
            if (abre == std::string::npos) break;
            std::string n_ = linha.substr(abre + 1, linha.size() - abre - 2);
            if (!n_.empty() && n_.back() == '+') n_.pop_back();
            if (!soDigitos(n_) || n_.size() > 12) return falha("resposta inválida do servidor IMAP");
            const unsigned long long tamanho = std::strtoull(n_.c_str(), nullptr, 10);
            // A literal longer than what was asked for: the server does not do what it was told.
            const size_t cabe = literal ? limiteLiteral + 1024 : 64 * 1024;
            if (tamanho > cabe) return falha("o servidor IMAP enviou mais do que foi pedido");
            std::string dados;
            if (!m_c->canal->bytes(size_t(tamanho), &dados, EsperaLeituraMs))
                return falha(m_c->canal->falha());
            if (literal && literal->empty()) *literal = std::move(dados);
            std::string resto;
            if (!m_c->canal->linha(&resto, MaxLinha, EsperaLeituraMs)) return falha(m_c->canal->falha());
            linha = linha.substr(0, abre) + resto;
        }
        if (linha.rfind(tag + " ", 0) == 0) {
            const std::string estado = maiusculas(linha.substr(tag.size() + 1, 3));
            if (estado.rfind("OK", 0) == 0) return true;
            return falha(
                spool::texto::simplified(spool::texto::validUtf8(linha.substr(tag.size() + 1, 300))));
        }
        total += linha.size();
        if (total > MaxLinha) return falha("resposta longa demais do servidor IMAP");
        if (linhas) linhas->push_back(std::move(linha));
    }
    return falha("resposta longa demais do servidor IMAP");
}

bool Caixa::comandoPop(const std::string& comando, bool multilinha, std::vector<std::string>* linhas,
                       size_t limiteBytes, std::string* corpo) {
    if (!m_c || !m_c->canal) return falha("sem conexão");
    if (!m_c->canal->envia(comando + "\r\n", EsperaMs)) return falha(m_c->canal->falha());
    std::string linha;
    if (!m_c->canal->linha(&linha, 64 * 1024, EsperaLeituraMs)) return falha(m_c->canal->falha());
    if (linha.rfind("+OK", 0) != 0)
        return falha(spool::texto::simplified(spool::texto::validUtf8(linha.substr(0, 300))));
    if (!multilinha) return true;
    // Lines until a lone "."; a line starting with "." has one more in front. What passes the
    // limit is read and dropped (the protocol must reach its end), up to a bound of its own.
    size_t lidos = 0;
    for (size_t n = 0;; ++n) {
        if (!m_c->canal->linha(&linha, MaxLinha, EsperaLeituraMs)) return falha(m_c->canal->falha());
        if (linha == ".") return true;
        if (!linha.empty() && linha[0] == '.') linha.erase(0, 1);
        lidos += linha.size() + 2;
        if (lidos > limiteBytes + 64 * 1024 * 1024 || n > MaxLinhas)
            return falha("o servidor POP3 enviou mais do que foi pedido");
        if (corpo) {
            if (corpo->size() + linha.size() + 2 <= limiteBytes) corpo->append(linha).append("\r\n");
        } else if (linhas && lidos <= limiteBytes) {
            linhas->push_back(std::move(linha));
        }
    }
}

bool Caixa::uids(std::vector<std::string>* out, size_t maximo) {
    out->clear();
    if (m_conta.servico == sender::Servico::Imap) {
        std::vector<std::string> linhas;
        if (!comandoImap("UID SEARCH ALL", &linhas)) return false;
        for (const std::string& l : linhas) {
            if (maiusculas(l.substr(0, 9)) != "* SEARCH " && maiusculas(l) != "* SEARCH") continue;
            size_t i = 8;
            while (i < l.size() && out->size() < maximo) {
                while (i < l.size() && l[i] == ' ')
                    ++i;
                size_t j = i;
                while (j < l.size() && l[j] >= '0' && l[j] <= '9')
                    ++j;
                if (j > i && j - i <= 10) out->push_back(l.substr(i, j - i));
                i = j == i ? j + 1 : j;
            }
        }
        std::sort(out->begin(), out->end(), [](const std::string& a, const std::string& b) {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        out->erase(std::unique(out->begin(), out->end()), out->end());
        return true;
    }
    std::vector<std::string> linhas;
    if (!comandoPop("UIDL", true, &linhas, MaxLinha)) return false;
    for (const std::string& l : linhas) {
        const size_t sp = l.find(' ');
        if (sp == std::string::npos) continue;
        const std::string numero = l.substr(0, sp), uid = spool::texto::trimmed(l.substr(sp + 1));
        // RFC 1939: 1 to 70 characters from 0x21 to 0x7E.
        if (!soDigitos(numero) || numero.size() > 9 || uid.empty() || uid.size() > 70) continue;
        if (!std::all_of(uid.begin(), uid.end(), [](char c) { return c > 0x20 && c < 0x7F; })) continue;
        if (out->size() >= maximo || m_numeroPop.count(uid)) continue;
        m_numeroPop[uid] = std::atol(numero.c_str());
        out->push_back(uid);
    }
    linhas.clear();
    if (comandoPop("LIST", true, &linhas, MaxLinha))
        for (const std::string& l : linhas) {
            const size_t sp = l.find(' ');
            if (sp == std::string::npos) continue;
            const std::string n = l.substr(0, sp), t = spool::texto::trimmed(l.substr(sp + 1));
            if (soDigitos(n) && soDigitos(t) && n.size() <= 9 && t.size() <= 15)
                m_tamanhoPop[std::atol(n.c_str())] = size_t(std::strtoull(t.c_str(), nullptr, 10));
        }
    return true;
}

bool Caixa::le(const std::string& uid, size_t limite, MensagemLida* out) {
    *out = MensagemLida{uid, {}, 0};
    if (m_conta.servico == sender::Servico::Imap) {
        if (!soDigitos(uid)) return falha("UID inválido");
        std::vector<std::string> linhas;
        if (!comandoImap("UID FETCH " + uid + " (RFC822.SIZE BODY.PEEK[]<0." + std::to_string(limite) + ">)",
                         &linhas, &out->bytes, limite))
            return false;
        for (const std::string& l : linhas) {
            const size_t p = maiusculas(l).find("RFC822.SIZE ");
            if (p != std::string::npos) out->tamanho = size_t(std::strtoull(l.c_str() + p + 12, nullptr, 10));
        }
        if (out->bytes.size() > limite) out->bytes.resize(limite);
        if (out->tamanho < out->bytes.size()) out->tamanho = out->bytes.size();
        return true;
    }
    const auto n = m_numeroPop.find(uid);
    if (n == m_numeroPop.end()) return falha("mensagem não encontrada");
    const auto t = m_tamanhoPop.find(n->second);
    out->tamanho = t == m_tamanhoPop.end() ? 0 : t->second;
    // TOP rather than RETR: a server may flag what RETR gave as read (Dovecot does), and a message
    // past the limit comes as its header and first lines only. A server without TOP gets RETR.
    const bool grande = out->tamanho > limite;
    const std::string n_ = std::to_string(n->second);
    if (!comandoPop("TOP " + n_ + (grande ? " 2000" : " 100000000"), true, nullptr, limite, &out->bytes)) {
        if (!m_c || !m_c->canal || m_erro.rfind("-ERR", 0) != 0) return false;
        out->bytes.clear();
        if (!comandoPop("RETR " + n_, true, nullptr, limite, &out->bytes)) return false;
    }
    if (out->tamanho < out->bytes.size()) out->tamanho = out->bytes.size();
    return true;
}

bool Caixa::marcaLidas(const std::vector<std::string>& uids) {
    if (m_conta.servico != sender::Servico::Imap) return true;
    for (size_t i = 0; i < uids.size(); i += 200) {
        std::string conjunto;
        for (size_t k = i; k < std::min(uids.size(), i + 200); ++k) {
            if (!soDigitos(uids[k])) continue;
            if (!conjunto.empty()) conjunto += ',';
            conjunto += uids[k];
        }
        if (!conjunto.empty() && !comandoImap("UID STORE " + conjunto + " +FLAGS.SILENT (\\Seen)", nullptr))
            return false;
    }
    return true;
}

void Caixa::fecha() {
    if (!m_c) return;
    if (m_c->canal) {
        std::string ignorada;
        if (m_conta.servico == sender::Servico::Imap)
            m_c->canal->envia("L" + std::to_string(++m_tag) + " LOGOUT\r\n", 5000);
        else
            m_c->canal->envia("QUIT\r\n", 5000);
        m_c->canal->linha(&ignorada, 4096, 5000);
    }
    m_c.reset();
}

} // namespace retornos
