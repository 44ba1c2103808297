#include "runner/respostas.h"

#include <initializer_list>
#include <string>

namespace report::respostas {

namespace {

// A reply split into its code, its enhanced status (RFC 3463; -1 when it has none) and the rest
// of its text in lower case (ASCII letters only: that is all the rules look for).
struct Lida {
    int codigo = 0;
    int classe = -1, assunto = -1, detalhe = -1;
    std::string texto;
};

bool digito(char c) {
    return c >= '0' && c <= '9';
}

// Up to three digits at `*i`; -1 when there is none.
int numero(std::string_view s, size_t* i) {
    int v = -1, n = 0;
    while (*i < s.size() && digito(s[*i]) && n < 3) {
        v = (v < 0 ? 0 : v * 10) + (s[(*i)++] - '0');
        ++n;
    }
    return v;
}

bool leia(std::string_view r, Lida* l) {
    if (r.size() < 3 || (r[0] != '4' && r[0] != '5') || !digito(r[1]) || !digito(r[2])) return false;
    if (r.size() > 3 && r[3] != ' ' && r[3] != '-') return false;
    l->codigo = (r[0] - '0') * 100 + (r[1] - '0') * 10 + (r[2] - '0');
    size_t i = 3;
    while (i < r.size() && (r[i] == ' ' || r[i] == '-'))
        ++i;
    // "4.7.1": the class must be the reply's own first digit to count.
    size_t j = i;
    const int classe = numero(r, &j);
    if (classe == r[0] - '0' && j < r.size() && r[j] == '.') {
        ++j;
        const int assunto = numero(r, &j);
        if (assunto >= 0 && j < r.size() && r[j] == '.') {
            ++j;
            const int detalhe = numero(r, &j);
            if (detalhe >= 0 && (j == r.size() || !digito(r[j]))) {
                l->classe = classe;
                l->assunto = assunto;
                l->detalhe = detalhe;
                i = j;
            }
        }
    }
    l->texto.reserve(r.size() - i);
    for (; i < r.size(); ++i)
        l->texto += r[i] >= 'A' && r[i] <= 'Z' ? char(r[i] - 'A' + 'a') : r[i];
    return true;
}

bool contem(const std::string& texto, std::initializer_list<std::string_view> palavras) {
    for (std::string_view p : palavras)
        if (texto.find(p) != std::string::npos) return true;
    return false;
}

bool limiteDiario(const Lida& l) {
    // Gmail and Microsoft 365 say 5.4.5 for the day's sending limit; others say it in words.
    if (l.classe == 5 && l.assunto == 4 && l.detalhe == 5) return true;
    if (contem(l.texto, {"submissionquota", "sending quota", "sending limit", "limite di"})) return true;
    // A mailbox or an address (x.1.x, x.2.x) over its quota is the recipient's, not the sender's.
    if (l.assunto == 1 || l.assunto == 2) return false;
    return contem(l.texto, {"daily", "per day", "24 hour"}) && contem(l.texto, {"limit", "quota", "exceed"});
}

// The recipient's mailbox, not this sender, is what says "not now".
bool caixaPedeDepois(const Lida& l) {
    if (l.codigo >= 500) return false;
    return (l.classe == 4 && l.assunto == 2) ||
           contem(l.texto, {"greylist", "graylist", "grey-list", "gray-list"});
}

bool ritmoDoRemetente(const Lida& l) {
    if (l.codigo >= 500) return false;
    if (l.codigo == 421) return true; // the service closes the connection: nothing goes for a while
    const bool palavras =
        contem(l.texto, {"rate", "limit", "too many", "too much", "throttl", "slow down", "volume", "busy"});
    if (l.classe == 4 && l.assunto == 7)
        return l.detalhe == 28 || (l.detalhe >= 500 && l.detalhe <= 899) || palavras;
    // Without an enhanced status of the policy kind (4.7.x), only words that say the sender goes
    // too fast: a 4.3.x or 4.4.x that mentions a "limit" may still say something else.
    return l.classe < 0 &&
           contem(l.texto, {"too many", "too much mail", "rate limit", "throttl", "slow down"});
}

} // namespace

Acao acaoDe(std::string_view resposta) {
    Lida l;
    if (!leia(resposta, &l)) return Acao::Falha;
    if (limiteDiario(l)) return Acao::LimiteDiario;
    if (l.codigo == 421) return Acao::Pausa;
    if (caixaPedeDepois(l)) return Acao::MaisTarde;
    if (ritmoDoRemetente(l)) return Acao::Pausa;
    return Acao::Falha;
}

} // namespace report::respostas
