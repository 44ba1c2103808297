#include "returns/classificador.h"

#include "compose/identificacao_text.h"
#include "compose/spool_text.h"
#include "sender/codificacao.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <initializer_list>

namespace retornos {

namespace {

namespace texto = spool::texto;

std::string minusculas(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

bool iguaisSemCaixa(std::string_view a, std::string_view b) {
    return a.size() == b.size() && minusculas(a) == minusculas(b);
}

bool comeca(std::string_view s, std::string_view prefixo) {
    return s.size() >= prefixo.size() && iguaisSemCaixa(s.substr(0, prefixo.size()), prefixo);
}

bool contemAlgum(const std::string& minusculo, std::initializer_list<std::string_view> palavras) {
    for (std::string_view p : palavras)
        if (minusculo.find(p) != std::string::npos) return true;
    return false;
}

std::string aparado(std::string_view s) {
    return texto::trimmed(s);
}

// ---- Header blocks ---------------------------------------------------------------------------

struct Campo {
    std::string nome, valor; // the name in lower case; the value unfolded, raw
};

struct Cabecalhos {
    std::vector<Campo> campos;
    std::string valor(std::string_view nome) const {
        for (const Campo& c : campos)
            if (c.nome == nome) return c.valor;
        return {};
    }
    bool tem(std::string_view nome) const {
        return std::any_of(campos.begin(), campos.end(), [&](const Campo& c) { return c.nome == nome; });
    }
};

// Where the header block of `s` ends and its body starts (after the empty line); the whole of `s`
// when it has no empty line.
void separaCabecalho(std::string_view s, std::string_view* cab, std::string_view* corpo) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\n') continue;
        size_t j = i + 1;
        if (j < s.size() && s[j] == '\r') ++j;
        if (j < s.size() && s[j] == '\n') {
            *cab = s.substr(0, i);
            *corpo = s.substr(j + 1);
            return;
        }
        if (j >= s.size()) break;
    }
    // A body that starts at once (no header at all) or a block without its empty line.
    if (!s.empty() && (s[0] == '\n' || (s[0] == '\r' && s.size() > 1 && s[1] == '\n'))) {
        *cab = {};
        *corpo = s.substr(s[0] == '\n' ? 1 : 2);
        return;
    }
    *cab = s;
    *corpo = {};
}

Cabecalhos leCabecalhos(std::string_view bloco, const Limites& l) {
    Cabecalhos h;
    size_t i = 0;
    while (i < bloco.size() && h.campos.size() < l.campos) {
        size_t fim = bloco.find('\n', i);
        if (fim == std::string_view::npos) fim = bloco.size();
        std::string_view linha = bloco.substr(i, fim - i);
        i = fim + 1;
        if (!linha.empty() && linha.back() == '\r') linha.remove_suffix(1);
        if (linha.empty()) continue;
        if ((linha[0] == ' ' || linha[0] == '\t')) {
            if (!h.campos.empty() && h.campos.back().valor.size() < 64 * 1024) {
                h.campos.back().valor += ' ';
                h.campos.back().valor += aparado(linha);
            }
            continue;
        }
        const size_t dois = linha.find(':');
        if (dois == std::string_view::npos || dois == 0) continue;
        h.campos.push_back({minusculas(aparado(linha.substr(0, dois))), aparado(linha.substr(dois + 1))});
    }
    return h;
}

// ---- Content types ---------------------------------------------------------------------------

struct Tipo_ {
    std::string tipo; // "multipart/report", lower case; "text/plain" when none is given
    std::vector<std::pair<std::string, std::string>> parametros;
    std::string parametro(std::string_view nome) const {
        for (const auto& [n, v] : parametros)
            if (n == nome) return v;
        return {};
    }
};

Tipo_ leTipo(std::string_view valor) {
    Tipo_ t;
    size_t i = valor.find(';');
    t.tipo = minusculas(aparado(valor.substr(0, i)));
    if (t.tipo.empty() || t.tipo.find('/') == std::string::npos) t.tipo = "text/plain";
    while (i != std::string_view::npos && i < valor.size() && t.parametros.size() < 20) {
        ++i;
        const size_t igual = valor.find('=', i);
        if (igual == std::string_view::npos) break;
        const std::string nome = minusculas(aparado(valor.substr(i, igual - i)));
        size_t j = igual + 1;
        while (j < valor.size() && (valor[j] == ' ' || valor[j] == '\t'))
            ++j;
        std::string v;
        if (j < valor.size() && valor[j] == '"') {
            for (++j; j < valor.size() && valor[j] != '"'; ++j) {
                if (valor[j] == '\\' && j + 1 < valor.size()) ++j;
                v += valor[j];
            }
            i = valor.find(';', j);
        } else {
            i = valor.find(';', j);
            v = aparado(valor.substr(j, i == std::string_view::npos ? std::string_view::npos : i - j));
        }
        t.parametros.emplace_back(nome, v);
    }
    return t;
}

// ---- Transfer encodings and charsets -----------------------------------------------------------

std::string deBase64(std::string_view s) {
    return sender::fromBase64Tolerante(s);
}

int hexa(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Quoted-printable; `cabecalho`: an encoded word's form, where "_" is a blank.
std::string deQuotedPrintable(std::string_view s, bool cabecalho) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        const char c = s[i];
        if (c == '_' && cabecalho) {
            out += ' ';
        } else if (c == '=' && i + 2 < s.size() && hexa(s[i + 1]) >= 0 && hexa(s[i + 2]) >= 0) {
            out += char(hexa(s[i + 1]) * 16 + hexa(s[i + 2]));
            i += 2;
        } else if (c == '=' && !cabecalho) {
            // A soft line break: "=" at the end of a line.
            size_t j = i + 1;
            if (j < s.size() && s[j] == '\r') ++j;
            if (j < s.size() && s[j] == '\n')
                i = j;
            else
                out += c;
        } else {
            out += c;
        }
    }
    return out;
}

std::string paraUtf8(std::string_view bytes, std::string_view charset) {
    const std::string cs = minusculas(aparado(charset));
    if (cs == "iso-8859-1" || cs == "latin1" || cs == "iso8859-1" || cs == "windows-1252" || cs == "cp1252" ||
        cs == "iso-8859-15")
        return texto::fromWindows1252(bytes);
    return texto::validUtf8(bytes);
}

std::string decodificaCorpo(std::string_view corpo, const Cabecalhos& h) {
    const std::string cte = minusculas(aparado(h.valor("content-transfer-encoding")));
    if (cte == "base64") return deBase64(corpo);
    if (cte == "quoted-printable") return deQuotedPrintable(corpo, false);
    return std::string(corpo);
}

// The readable words of an HTML text: tags out, the usual entities in, blocks as lines.
std::string semHtml(std::string_view html) {
    std::string out;
    out.reserve(html.size() / 2);
    for (size_t i = 0; i < html.size(); ++i) {
        const char c = html[i];
        if (c == '<') {
            const size_t fim = html.find('>', i);
            if (fim == std::string_view::npos) break;
            const std::string tag = minusculas(html.substr(i + 1, std::min<size_t>(fim - i - 1, 8)));
            if (comeca(tag, "br") || comeca(tag, "/p") || comeca(tag, "/div") || comeca(tag, "p") ||
                comeca(tag, "tr") || comeca(tag, "li"))
                out += '\n';
            // Style and script blocks carry no words.
            if (comeca(tag, "style") || comeca(tag, "script")) {
                const size_t fimBloco =
                    minusculas(html.substr(fim)).find(comeca(tag, "style") ? "</style" : "</script");
                i = fimBloco == std::string::npos ? html.size() : fim + fimBloco;
                continue;
            }
            i = fim;
        } else if (c == '&') {
            static const std::array<std::pair<std::string_view, std::string_view>, 6> ent{{{"&nbsp;", " "},
                                                                                           {"&amp;", "&"},
                                                                                           {"&lt;", "<"},
                                                                                           {"&gt;", ">"},
                                                                                           {"&quot;", "\""},
                                                                                           {"&#39;", "'"}}};
            bool achou = false;
            for (const auto& [e, v] : ent)
                if (comeca(html.substr(i), e)) {
                    out += v;
                    i += e.size() - 1;
                    achou = true;
                    break;
                }
            if (!achou) out += c;
        } else if (c != '\r') {
            out += c;
        }
    }
    return out;
}

// ---- Addresses -----------------------------------------------------------------------------------

bool caracterDeEndereco(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("!#$%&'*+-/=?^_`{|}~.").find(c) != std::string_view::npos ||
           static_cast<unsigned char>(c) >= 0x80;
}

std::string valorDeEndereco(std::string_view campo) {
    // "rfc822; ana@x" (a report's address type first), "<ana@x>".
    const size_t ponto = campo.find(';');
    if (ponto != std::string_view::npos) campo = campo.substr(ponto + 1);
    const std::vector<std::string> e = enderecosEm(campo, 1);
    return e.empty() ? std::string() : e.front();
}

void acrescenta(std::vector<std::string>& lista, const std::string& e, size_t maximo = 50) {
    if (!e.empty() && lista.size() < maximo && std::find(lista.begin(), lista.end(), e) == lista.end())
        lista.push_back(e);
}

// ---- Status codes --------------------------------------------------------------------------------

// The first enhanced status code ("5.1.1") of a text, standing alone.
std::string codigoEstendido(std::string_view t) {
    for (size_t i = 0; i + 5 <= t.size(); ++i) {
        const char c = t[i];
        if ((c != '2' && c != '4' && c != '5') || t[i + 1] != '.') continue;
        if (i > 0 && (std::isalnum(static_cast<unsigned char>(t[i - 1])) || t[i - 1] == '.')) continue;
        size_t j = i + 2, n = 0;
        while (j < t.size() && std::isdigit(static_cast<unsigned char>(t[j])) && n < 3) {
            ++j;
            ++n;
        }
        if (n == 0 || j >= t.size() || t[j] != '.') continue;
        size_t k = j + 1, m = 0;
        while (k < t.size() && std::isdigit(static_cast<unsigned char>(t[k])) && m < 3) {
            ++k;
            ++m;
        }
        if (m == 0 || (k < t.size() && (std::isalnum(static_cast<unsigned char>(t[k])) || t[k] == '.')))
            continue;
        return std::string(t.substr(i, k - i));
    }
    return {};
}

// The first SMTP reply code of a text that looks like a refusal ("550 ", "550-", "said: 450").
char classeDeResposta(std::string_view t) {
    for (size_t i = 0; i + 4 <= t.size(); ++i) {
        const char c = t[i];
        if (c != '4' && c != '5') continue;
        if (i > 0 &&
            (std::isalnum(static_cast<unsigned char>(t[i - 1])) || t[i - 1] == '.' || t[i - 1] == '-'))
            continue;
        if (!std::isdigit(static_cast<unsigned char>(t[i + 1])) ||
            !std::isdigit(static_cast<unsigned char>(t[i + 2])))
            continue;
        if (t[i + 3] != ' ' && t[i + 3] != '-') continue;
        return c;
    }
    return 0;
}

// ---- The MIME walk ---------------------------------------------------------------------------------

struct Recipiente {
    std::string original, final_, acao, status, diagnostico;
};

struct Coleta {
    const Limites& limites;
    int partes = 0;
    bool relatorio = false;
    std::string envid;
    std::vector<Recipiente> recipientes;
    bool temDevolvida = false;
    Cabecalhos devolvida;      // the returned message's headers
    std::string textos;        // readable text of the parts, bounded
    std::string primeiroTexto; // the first readable part alone (a reply's own words are there)
};

void leRelatorio(std::string_view corpo, Coleta& c) {
    // Groups of fields separated by empty lines: the message's, then one per recipient.
    c.relatorio = true;
    size_t i = 0;
    bool primeiro = true;
    while (i < corpo.size() && c.recipientes.size() < c.limites.destinatarios) {
        std::string_view bloco, resto;
        separaCabecalho(corpo.substr(i), &bloco, &resto);
        const size_t consumido = corpo.size() - i - resto.size();
        if (consumido == 0) break;
        i += consumido;
        const Cabecalhos h = leCabecalhos(bloco, c.limites);
        if (h.campos.empty()) continue;
        if (primeiro && !h.tem("final-recipient")) {
            c.envid = h.valor("original-envelope-id");
            primeiro = false;
            continue;
        }
        primeiro = false;
        Recipiente r;
        r.original = valorDeEndereco(h.valor("original-recipient"));
        r.final_ = valorDeEndereco(h.valor("final-recipient"));
        r.acao = minusculas(aparado(h.valor("action")));
        r.status = codigoEstendido(h.valor("status"));
        r.diagnostico = texto::simplified(texto::validUtf8(h.valor("diagnostic-code")));
        if (const size_t p = r.diagnostico.find(';'); p != std::string::npos && p < 12)
            r.diagnostico = aparado(r.diagnostico.substr(p + 1));
        if (!r.original.empty() || !r.final_.empty()) c.recipientes.push_back(std::move(r));
    }
}

void guardaTexto(Coleta& c, const std::string& t) {
    if (c.primeiroTexto.empty()) c.primeiroTexto = t.substr(0, std::min(t.size(), size_t(16 * 1024)));
    const size_t cabe = c.limites.texto > c.textos.size() ? c.limites.texto - c.textos.size() : 0;
    c.textos.append(t, 0, std::min(cabe, t.size()));
    if (c.textos.size() < c.limites.texto) c.textos += '\n';
}

void percorre(std::string_view parte, int profundidade, Coleta& c);

void percorreMultipart(std::string_view corpo, const std::string& fronteira, int profundidade, Coleta& c) {
    if (fronteira.empty() || fronteira.size() > 200) return;
    const std::string marca = "--" + fronteira;
    size_t i = 0;
    size_t inicio = std::string_view::npos;
    while (i <= corpo.size()) {
        size_t fim = corpo.find('\n', i);
        if (fim == std::string_view::npos) fim = corpo.size();
        std::string_view linha = corpo.substr(i, fim - i);
        if (!linha.empty() && linha.back() == '\r') linha.remove_suffix(1);
        if (linha.substr(0, marca.size()) == marca) {
            const bool ultima = linha.substr(marca.size(), 2) == "--";
            if (inicio != std::string_view::npos) {
                // The line break before the boundary belongs to it.
                size_t f = i;
                if (f > inicio && corpo[f - 1] == '\n') --f;
                if (f > inicio && corpo[f - 1] == '\r') --f;
                if (++c.partes > c.limites.partes) return;
                percorre(corpo.substr(inicio, f - inicio), profundidade + 1, c);
            }
            if (ultima) return;
            inicio = fim + 1 <= corpo.size() ? fim + 1 : corpo.size();
        }
        if (fim >= corpo.size()) break;
        i = fim + 1;
    }
    // A last part without its closing boundary (a message cut short).
    if (inicio != std::string_view::npos && inicio < corpo.size() && ++c.partes <= c.limites.partes)
        percorre(corpo.substr(inicio), profundidade + 1, c);
}

void percorre(std::string_view parte, int profundidade, Coleta& c) {
    if (profundidade > c.limites.profundidade) return;
    std::string_view cab, corpo;
    separaCabecalho(parte, &cab, &corpo);
    const Cabecalhos h = leCabecalhos(cab, c.limites);
    const Tipo_ t = leTipo(h.valor("content-type"));
    const bool anexo = comeca(aparado(h.valor("content-disposition")), "attachment");
    if (comeca(t.tipo, "multipart/")) {
        percorreMultipart(corpo, t.parametro("boundary"), profundidade, c);
        return;
    }
    if (t.tipo == "message/delivery-status" || t.tipo == "message/global-delivery-status") {
        leRelatorio(decodificaCorpo(corpo, h), c);
        return;
    }
    // The returned message: only its headers are read, never its parts or attachments.
    if (t.tipo == "message/rfc822" || t.tipo == "message/global" || t.tipo == "text/rfc822-headers" ||
        t.tipo == "message/rfc822-headers") {
        if (c.temDevolvida) return;
        const std::string devolvida = decodificaCorpo(corpo, h);
        std::string_view dcab, dcorpo;
        separaCabecalho(devolvida, &dcab, &dcorpo);
        c.devolvida = leCabecalhos(dcab, c.limites);
        c.temDevolvida = !c.devolvida.campos.empty();
        return;
    }
    if (anexo) return;
    if (t.tipo == "text/plain" || t.tipo == "text/html") {
        std::string s = paraUtf8(decodificaCorpo(corpo, h), t.parametro("charset"));
        if (t.tipo == "text/html") s = semHtml(s);
        guardaTexto(c, s);
    }
}

// A message returned inside a bounce's text (qmail, some Exim setups): its headers after a line
// that says so.
void devolvidaNoTexto(Coleta& c) {
    if (c.temDevolvida) return;
    const std::string m = minusculas(c.textos);
    for (std::string_view marca :
         {"--- below this line is a copy of the message.", "------ this is a copy of the message",
          "--- original message follows", "----- original message -----",
          "original message headers:", "--- the header of the original message is following"}) {
        const size_t p = m.find(marca);
        if (p == std::string::npos) continue;
        size_t inicio = c.textos.find('\n', p);
        if (inicio == std::string::npos) return;
        while (inicio < c.textos.size() && (c.textos[inicio] == '\n' || c.textos[inicio] == '\r'))
            ++inicio;
        std::string_view cab, corpo;
        separaCabecalho(std::string_view(c.textos).substr(inicio), &cab, &corpo);
        c.devolvida = leCabecalhos(cab, c.limites);
        c.temDevolvida = !c.devolvida.campos.empty();
        return;
    }
}

std::string semPrefixos(std::string s) {
    // "Re:", "RES:", "Fwd:", "ENC:", "AW:", "SV:", "[EXT]" in front, as many as there are.
    for (bool mudou = true; mudou;) {
        mudou = false;
        s = aparado(s);
        for (std::string_view p : {"re:", "res:", "fw:", "fwd:", "enc:", "aw:", "sv:", "rv:", "tr:"}) {
            if (comeca(s, p)) {
                s.erase(0, p.size());
                mudou = true;
            }
        }
        if (!s.empty() && s[0] == '[') {
            const size_t f = s.find(']');
            if (f != std::string::npos && f < 20) {
                s.erase(0, f + 1);
                mudou = true;
            }
        }
    }
    return s;
}

// The reply's own first line: what the person wrote above the quoted message.
std::string primeiraLinhaPropria(const std::string& t) {
    size_t i = 0;
    while (i < t.size()) {
        size_t fim = t.find('\n', i);
        if (fim == std::string::npos) fim = t.size();
        const std::string linha = aparado(std::string_view(t).substr(i, fim - i));
        i = fim + 1;
        if (linha.empty()) continue;
        return linha.substr(0, 200);
    }
    return {};
}

bool ehRespostaAutomatica(const Cabecalhos& h, const std::string& assunto) {
    const std::string auto_ = minusculas(aparado(h.valor("auto-submitted")));
    if (!auto_.empty() && auto_ != "no") return true;
    if (h.tem("x-autoreply") || h.tem("x-autorespond") || h.tem("x-autoresponse")) return true;
    const std::string prec = minusculas(aparado(h.valor("precedence")));
    if (prec == "auto_reply" || prec == "bulk" || prec == "junk") return true;
    if (minusculas(aparado(h.valor("x-auto-response-suppress"))).find("oof") != std::string::npos &&
        h.tem("x-ms-exchange-inbox-rules-loop"))
        return true;
    const std::string a = minusculas(assunto);
    return contemAlgum(a, {"resposta automática", "resposta automatica", "automatic reply", "auto reply",
                           "autoreply", "out of office", "out of the office", "fora do escritório",
                           "fora do escritorio", "ausência temporária", "ausente", "em férias", "em ferias",
                           "abwesenheit", "réponse automatique"}) ||
           comeca(a, "auto:");
}

bool remetenteDeRetorno(const Cabecalhos& h, const std::string& remetente) {
    const std::string de = minusculas(h.valor("from"));
    const size_t at = remetente.find('@');
    const std::string local = remetente.substr(0, at);
    return local == "mailer-daemon" || local == "postmaster" || local == "mail-daemon" ||
           contemAlgum(de, {"mail delivery", "mailer-daemon", "postmaster", "delivery subsystem"});
}

bool assuntoDeRetorno(const std::string& a) {
    const std::string s = minusculas(a);
    return contemAlgum(s, {"undeliverable",
                           "undelivered",
                           "delivery status notification",
                           "delivery failure",
                           "delivery has failed",
                           "mail delivery failed",
                           "returned mail",
                           "failure notice",
                           "delivery notification",
                           "could not be delivered",
                           "não foi possível entregar",
                           "nao foi possivel entregar",
                           "mensagem não entregue",
                           "mensagem nao entregue",
                           "falha na entrega",
                           "non remis",
                           "unzustellbar",
                           "delayed mail",
                           "delivery delayed",
                           "warning: message",
                           "mail delivery problem",
                           "returned to sender"});
}

bool textoTemporario(const std::string& m) {
    return contemAlgum(m, {"delayed", "will retry", "will be retried", "still trying", "still being retried",
                           "temporary failure", "temporary error", "temporarily", "deferred",
                           "has not yet been delivered", "not yet been delivered", "ainda não foi entregue",
                           "tentando novamente", "mailbox full", "over quota", "quota exceeded"});
}

} // namespace

std::string decodificaCabecalho(std::string_view v) {
    std::string out;
    size_t i = 0;
    bool ultimaFoiPalavra = false;
    std::string blancos;
    while (i < v.size()) {
        if (v.substr(i, 2) == "=?") {
            const size_t q1 = v.find('?', i + 2);
            const size_t q2 = q1 == std::string_view::npos ? q1 : v.find('?', q1 + 1);
            const size_t fim = q2 == std::string_view::npos ? q2 : v.find("?=", q2 + 1);
            if (fim != std::string_view::npos && q2 == q1 + 2 && fim - i < 1000) {
                std::string charset(v.substr(i + 2, q1 - i - 2));
                if (const size_t estrela = charset.find('*'); estrela != std::string::npos)
                    charset.resize(estrela);
                const char cod = char(std::toupper(static_cast<unsigned char>(v[q1 + 1])));
                const std::string_view dados = v.substr(q2 + 1, fim - q2 - 1);
                if (cod == 'B' || cod == 'Q') {
                    const std::string bytes = cod == 'B' ? deBase64(dados) : deQuotedPrintable(dados, true);
                    // Blanks between two encoded words are not part of the text.
                    if (!ultimaFoiPalavra) out += blancos;
                    blancos.clear();
                    out += paraUtf8(bytes, charset);
                    i = fim + 2;
                    ultimaFoiPalavra = true;
                    continue;
                }
            }
        }
        const char c = v[i++];
        if (c == ' ' || c == '\t') {
            blancos += c;
            continue;
        }
        out += blancos;
        blancos.clear();
        out += c;
        ultimaFoiPalavra = false;
    }
    out += blancos;
    return texto::simplified(texto::validUtf8(out));
}

std::vector<std::string> enderecosEm(std::string_view t, size_t maximo) {
    std::vector<std::string> out;
    for (size_t at = t.find('@'); at != std::string_view::npos && out.size() < maximo;
         at = t.find('@', at + 1)) {
        size_t a = at;
        while (a > 0 && caracterDeEndereco(t[a - 1]) && at - a < 64)
            --a;
        size_t b = at + 1;
        while (b < t.size() && (caracterDeEndereco(t[b]) && t[b] != '/' && t[b] != '=' && t[b] != '?') &&
               b - at < 255)
            ++b;
        std::string_view local = t.substr(a, at - a), dominio = t.substr(at + 1, b - at - 1);
        while (!local.empty() && local.front() == '.')
            local.remove_prefix(1);
        while (!dominio.empty() && (dominio.back() == '.' || dominio.back() == '-'))
            dominio.remove_suffix(1);
        if (local.empty() || dominio.find('.') == std::string_view::npos || dominio.front() == '.') continue;
        acrescenta(out, minusculas(std::string(local) + "@" + std::string(dominio)), maximo);
    }
    return out;
}

bool pedeDescadastro(std::string_view t) {
    // Letters only, in lower case, accents off ("Descadastre-me!" -> "descadastreme").
    std::string s;
    for (size_t i = 0; i < t.size() && s.size() < 64;) {
        const char32_t c = texto::nextCodePoint(t, &i);
        if (c >= 'A' && c <= 'Z')
            s += char(c - 'A' + 'a');
        else if (c >= 'a' && c <= 'z')
            s += char(c);
        else if (c == U'á' || c == U'à' || c == U'â' || c == U'ã' || c == U'Á' || c == U'Ã')
            s += 'a';
        else if (c == U'é' || c == U'ê' || c == U'É')
            s += 'e';
        else if (c == U'í' || c == U'Í')
            s += 'i';
        else if (c == U'ó' || c == U'õ' || c == U'ô' || c == U'Ó')
            s += 'o';
        else if (c == U'ú' || c == U'Ú')
            s += 'u';
        else if (c == ' ' || c == '-' || c == '.' || c == '!' || c == ',' || c == '\t' || c == '"' ||
                 c == '*')
            continue;
        else
            return false; // any other character: not the bare request
    }
    for (std::string_view p :
         {"sair", "descadastrar", "descadastre", "descadastreme", "medescadastre", "descadastrarme",
          "remover", "removerme", "cancelar", "unsubscribe", "querosair", "sairdalista"})
        if (s == p) return true;
    return false;
}

Classificacao classifica(std::string_view mensagem, const Limites& limites) {
    Classificacao r;
    if (mensagem.size() > limites.mensagem) {
        mensagem = mensagem.substr(0, limites.mensagem);
        r.truncada = true;
    }
    std::string_view cab, corpo;
    separaCabecalho(mensagem, &cab, &corpo);
    const Cabecalhos h = leCabecalhos(cab, limites);
    const std::vector<std::string> de = enderecosEm(h.valor("from"), 1);
    r.remetente = de.empty() ? std::string() : de.front();
    r.assunto = decodificaCabecalho(h.valor("subject"));
    r.data = aparado(h.valor("date"));
    for (std::string_view nome : {"in-reply-to", "references"})
        if (const std::string v = h.valor(nome); !v.empty()) r.referencias.push_back(v.substr(0, 4096));
    r.referencias.push_back(r.assunto);

    Coleta c{limites};
    percorre(mensagem, 0, c);
    devolvidaNoTexto(c);
    if (c.temDevolvida) {
        r.assuntoOriginal = decodificaCabecalho(c.devolvida.valor("subject"));
        r.dataOriginal = aparado(c.devolvida.valor("date"));
        for (std::string_view nome : {"message-id", "list-unsubscribe", "references"})
            if (const std::string v = c.devolvida.valor(nome); !v.empty())
                r.referencias.push_back(v.substr(0, 4096));
    }
    if (!c.envid.empty()) r.referencias.push_back(c.envid.substr(0, 1024));
    r.relatorio = c.relatorio;

    // A standard report says what happened to each recipient.
    if (!c.recipientes.empty()) {
        bool permanente = false, temporario = false;
        for (const Recipiente& p : c.recipientes) {
            const bool falhou =
                p.acao == "failed" || (p.acao.empty() && !p.status.empty() && p.status[0] == '5');
            const bool atrasou = p.acao == "delayed" || (falhou && !p.status.empty() && p.status[0] == '4');
            if (!falhou && !atrasou) continue; // delivered, relayed, expanded
            const bool essePermanente = falhou && !atrasou;
            if (essePermanente && !permanente) {
                r.status = p.status.empty() ? "5.0.0" : p.status;
                r.diagnostico = p.diagnostico;
            } else if (!essePermanente && !permanente && !temporario) {
                r.status = p.status.empty() ? "4.0.0" : p.status;
                r.diagnostico = p.diagnostico;
            }
            permanente |= essePermanente;
            temporario |= !essePermanente;
            acrescenta(r.enderecos, p.original);
            acrescenta(r.enderecos, p.final_);
        }
        if (!r.enderecos.empty()) {
            r.tipo = permanente ? Tipo::Permanente : Tipo::Temporario;
            for (const std::string& e : enderecosEm(h.valor("x-failed-recipients")))
                acrescenta(r.enderecos, e);
            return r;
        }
        if (c.relatorio) return r; // a success notice
    }

    // The non-standard bounces: a sender or a subject that says so, or Exim's header.
    const std::vector<std::string> falhados = enderecosEm(h.valor("x-failed-recipients"));
    if (!falhados.empty() || remetenteDeRetorno(h, r.remetente) || assuntoDeRetorno(r.assunto)) {
        const std::string m = minusculas(c.textos);
        for (const std::string& e : falhados)
            acrescenta(r.enderecos, e);
        // The addresses the text names before any copy of the message (the copy names the sender).
        std::string_view antes = c.textos;
        for (std::string_view marca :
             {"below this line is a copy", "this is a copy of the message", "original message",
              "message headers follow", "return-path:", "received:"})
            if (const size_t p = m.find(marca); p != std::string::npos && p < antes.size())
                antes = antes.substr(0, p);
        for (const std::string& e : enderecosEm(antes))
            if (e != r.remetente) acrescenta(r.enderecos, e);
        r.status = codigoEstendido(antes);
        const char classe = classeDeResposta(antes);
        const bool temporario =
            r.status.empty()
                ? (classe == '4' || (classe == 0 && textoTemporario(m) &&
                                     !contemAlgum(m, {"permanent", "could not be delivered to"})))
                : r.status[0] == '4';
        // The server's words: the line with the code, else the first one saying what failed.
        for (size_t i = 0; i < antes.size() && r.diagnostico.empty();) {
            size_t fim = antes.find('\n', i);
            if (fim == std::string_view::npos) fim = antes.size();
            const std::string linha = aparado(antes.substr(i, fim - i));
            i = fim + 1;
            if ((!r.status.empty() && linha.find(r.status) != std::string::npos) ||
                (r.status.empty() && classe && classeDeResposta(linha) == classe))
                r.diagnostico = texto::simplified(linha.substr(0, 500));
        }
        if (!r.enderecos.empty() && (r.status.empty() || r.status[0] != '2')) {
            r.tipo = temporario ? Tipo::Temporario : Tipo::Permanente;
            if (r.status.empty()) r.status = temporario ? "4.0.0" : "5.0.0";
            return r;
        }
        r.enderecos.clear();
        r.status.clear();
        r.diagnostico.clear();
    }

    if (ehRespostaAutomatica(h, r.assunto)) {
        r.tipo = Tipo::Automatica;
        return r;
    }
    // A request to stop: the List-Unsubscribe subject (its token is among the references), or the
    // word alone as the subject or as the reply's first line.
    const std::string assunto = semPrefixos(r.assunto);
    bool comToken = false;
    for (const spool::identificacao::Referencia& ref : spool::identificacao::referencias(assunto, 4))
        comToken |= ref.token;
    if ((comeca(assunto, "sair ") && comToken) || pedeDescadastro(assunto) ||
        pedeDescadastro(primeiraLinhaPropria(c.primeiroTexto))) {
        r.tipo = Tipo::Descadastro;
        return r;
    }
    return r;
}

} // namespace retornos
