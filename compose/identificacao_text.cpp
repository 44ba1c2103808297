#include "compose/identificacao_text.h"

#include "compose/campos_text.h"
#include "compose/spool_text.h"

#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <algorithm>
#include <fstream>

namespace spool::identificacao {

namespace {

constexpr char Base32[] = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
constexpr size_t TamanhoId = 8, TamanhoCodigo = 6;

char maiuscula(char c) {
    return c >= 'a' && c <= 'z' ? char(c - 'a' + 'A') : c;
}

bool ehBase32(char c) {
    c = maiuscula(c);
    return std::string_view(Base32).find(c) != std::string_view::npos && c != '\0';
}

bool ehAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string hex(const unsigned char* b, size_t n) {
    static const char d[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i) {
        out += d[b[i] >> 4];
        out += d[b[i] & 15];
    }
    return out;
}

bool deHex(std::string_view s, std::string* out) {
    if (s.size() % 2) return false;
    out->clear();
    auto v = [](char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i < s.size(); i += 2) {
        const int a = v(s[i]), b = v(s[i + 1]);
        if (a < 0 || b < 0) return false;
        *out += char(a * 16 + b);
    }
    return true;
}

// The first 30 bits of HMAC-SHA256(key, kind ":" id ":" row), in base 32.
std::string codigo(const Envio& e, char tipo, long linha) {
    std::string chave;
    if (!deHex(e.chave, &chave) || chave.empty()) return {};
    const std::string dados = std::string(1, tipo) + ":" + e.id + ":" + std::to_string(linha);
    unsigned char mac[EVP_MAX_MD_SIZE];
    unsigned int n = 0;
    if (!HMAC(EVP_sha256(), chave.data(), int(chave.size()),
              reinterpret_cast<const unsigned char*>(dados.data()), dados.size(), mac, &n) ||
        n < 4)
        return {};
    uint32_t v = uint32_t(mac[0]) << 24 | uint32_t(mac[1]) << 16 | uint32_t(mac[2]) << 8 | mac[3];
    std::string out;
    for (size_t i = 0; i < TamanhoCodigo; ++i) {
        out += Base32[(v >> 27) & 31];
        v <<= 5;
    }
    return out;
}

std::string idMaiusculo(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = maiuscula(c);
    return out;
}

} // namespace

Envio novo(std::string data, std::string assunto) {
    Envio e;
    e.data = std::move(data);
    e.assunto = std::move(assunto);
    unsigned char b[TamanhoId + 16];
    if (RAND_bytes(b, int(sizeof b)) != 1) return e;
    for (size_t i = 0; i < TamanhoId; ++i)
        e.id += Base32[b[i] & 31];
    e.chave = hex(b + TamanhoId, 16);
    return e;
}

std::string cabecalho(const Envio& e) {
    return std::string(Cabecalho) + '\t' + e.id + '\t' + e.chave + '\t' + campos::escapa(e.data) + '\t' +
           campos::escapa(e.assunto);
}

std::optional<Envio> leCabecalho(std::string_view linha) {
    const std::vector<std::string> c = campos::separa(linha, '\t');
    if (c.size() < 5 || c[0] != Cabecalho) return std::nullopt;
    Envio e{idMaiusculo(c[1]), c[2], campos::desescapa(c[3]), campos::desescapa(c[4])};
    std::string chave;
    if (e.id.size() != TamanhoId || !std::all_of(e.id.begin(), e.id.end(), ehBase32) ||
        !deHex(e.chave, &chave) || chave.size() != 16)
        return std::nullopt;
    return e;
}

std::string token(const Envio& e, long linha) {
    return e.id + "-" + std::to_string(linha) + "-" + codigo(e, 't', linha);
}

std::string idMensagem(const Envio& e, long linha) {
    return e.id + "." + std::to_string(linha) + "." + codigo(e, 'm', linha);
}

std::string dominioDe(std::string_view remetente) {
    const size_t at = remetente.rfind('@');
    const std::string_view d = at == std::string_view::npos ? std::string_view() : remetente.substr(at + 1);
    const bool ok = !d.empty() && std::all_of(d.begin(), d.end(),
                                              [](char c) { return ehAlnum(c) || c == '-' || c == '.'; });
    return ok ? std::string(d) : std::string("localhost");
}

std::string messageId(const Envio& e, long linha, std::string_view remetente) {
    return "<" + idMensagem(e, linha) + "@" + dominioDe(remetente) + ">";
}

std::string assuntoDescadastro(const Envio& e, long linha) {
    return "SAIR " + token(e, linha);
}

std::vector<Referencia> referencias(std::string_view t, size_t maximo) {
    std::vector<Referencia> out;
    for (size_t i = 0; i + TamanhoId + 1 + 1 + 1 + TamanhoCodigo <= t.size() && out.size() < maximo; ++i) {
        if (i > 0 && ehAlnum(t[i - 1])) continue;
        size_t p = i;
        while (p < t.size() && p - i < TamanhoId && ehBase32(t[p]))
            ++p;
        if (p - i != TamanhoId || p >= t.size() || (t[p] != '-' && t[p] != '.')) continue;
        const char sep = t[p++];
        const size_t n0 = p;
        while (p < t.size() && p - n0 < 10 && t[p] >= '0' && t[p] <= '9')
            ++p;
        if (p == n0 || p - n0 > 9 || p >= t.size() || t[p] != sep) continue;
        const long linha = std::stol(std::string(t.substr(n0, p - n0)));
        const size_t c0 = ++p;
        while (p < t.size() && p - c0 < TamanhoCodigo && ehBase32(t[p]))
            ++p;
        if (p - c0 != TamanhoCodigo || (p < t.size() && ehAlnum(t[p])) || linha < 1) continue;
        Referencia r{idMaiusculo(t.substr(i, TamanhoId)), linha, idMaiusculo(t.substr(c0, TamanhoCodigo)),
                     sep == '-'};
        if (std::find(out.begin(), out.end(), r) == out.end()) out.push_back(std::move(r));
        i = p - 1;
    }
    return out;
}

bool confere(const Envio& e, const Referencia& r) {
    if (r.id != e.id || r.linha < 1) return false;
    const std::string c = codigo(e, r.token ? 't' : 'm', r.linha);
    return !c.empty() && c == r.codigo;
}

std::string linhaDoArquivo(std::string_view destinatario, const Envio& e, long linha,
                           std::string_view remetente) {
    return campos::escapa(destinatario) + '\t' + messageId(e, linha, remetente) + '\t' + token(e, linha);
}

std::optional<Linha> leLinha(std::string_view linha) {
    const std::vector<std::string> c = campos::separa(linha, '\t');
    if (c.size() < 3) return std::nullopt;
    return Linha{campos::desescapa(c[0]), c[1], c[2]};
}

std::optional<Envio> leDoArquivo(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return std::nullopt;
    std::string inicio(4096, '\0');
    f.read(inicio.data(), std::streamsize(inicio.size()));
    inicio.resize(size_t(f.gcount()));
    const size_t fim = inicio.find_first_of("\r\n");
    if (fim == std::string::npos) return std::nullopt;
    const std::vector<std::string> linhas = texto::decodeLines(std::string_view(inicio).substr(0, fim));
    return linhas.empty() ? std::nullopt : leCabecalho(linhas.front());
}

long linhaDe(const std::string& path, std::string_view destinatario) {
    std::ifstream f(path, std::ios::binary);
    std::string linha;
    long n = -1; // the header is line 0
    while (std::getline(f, linha)) {
        if (!linha.empty() && linha.back() == '\r') linha.pop_back();
        if (n == -1 && linha.compare(0, 3, "\xEF\xBB\xBF") == 0) linha.erase(0, 3);
        ++n;
        if (n == 0) continue;
        const size_t tab = linha.find('\t');
        if (campos::desescapa(std::string_view(linha).substr(0, tab)) == destinatario) return n;
    }
    return 0;
}

} // namespace spool::identificacao
