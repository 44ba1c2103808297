/*
 * Carries contact values from the sender's lists into the finished text of one message. Keys and
 * rows become escaped, tab-separated lines in linhasDoArquivo; leTabela turns such lines back into
 * a table, valoresDe picks one recipient's row from it, and substitui puts that row's values where
 * marca's fields stand in the text. The functions share no state: each depends on its arguments
 * alone, and the helpers append to the caller's string.
 */
#include "compose/campos_text.h"

#include "compose/spool_text.h"

namespace spool::campos {

namespace {

// A value for an HTML text: markup characters as entities, every character past ASCII as a
// numeric reference (the file and its part declare windows-1252), line breaks as <br>.
void htmlDe(std::string_view valor, std::string& out) {
    // No increment in the loop header: nextCodePoint itself moves i past the character it returns.
    for (size_t i = 0; i < valor.size();) {
        const char32_t c = texto::nextCodePoint(valor, &i);
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        case '\r':
            // A CR LF pair is one break, so "a\r\nb" gives "a<br>b" and not two breaks.
            if (i < valor.size() && valor[i] == '\n') ++i;
            out += "<br>";
            break;
        case '\n':
            out += "<br>";
            break;
        case '\t':
            out += ' ';
            break;
        default:
            // Control characters are dropped, 0x80 to 0x9F included, since browsers read numeric
            // references in that range as windows-1252 characters. Anything higher becomes a
            // reference: "é" (U+00E9) is written as "&#233;".
            if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) break;
            if (c < 0x80)
                out += char(c);
            else
                out.append("&#").append(std::to_string(uint32_t(c))).append(";");
        }
    }
}

// A value for a text part or a header: line breaks as "\n" (text) or one blank (header), other
// control characters left out.
void textoDe(std::string_view valor, bool cabecalho, std::string& out) {
    // True while the previous character was a line break, so that a header gets one blank for a
    // run of them: "a\n\nb" becomes "a b" there, while a text part keeps both breaks.
    bool quebra = false;
    for (size_t i = 0; i < valor.size();) {
        const size_t inicio = i;
        const char32_t c = texto::nextCodePoint(valor, &i);
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i < valor.size() && valor[i] == '\n') ++i;
            if (!(cabecalho && quebra)) out += cabecalho ? ' ' : '\n';
            quebra = true;
            continue;
        }
        quebra = false;
        if (c == '\t') {
            out += cabecalho ? ' ' : '\t';
            continue;
        }
        if (c < 0x20 || c == 0x7F || (c >= 0x80 && c < 0xA0)) continue;
        // Copies the character's original bytes, from inicio to where nextCodePoint left i, so
        // nothing is encoded again.
        out.append(valor.substr(inicio, i - inicio));
    }
}

void semMarcas(std::string_view s, std::string& out) {
    for (char c : s)
        if (c != Inicio && c != Fim) out += c;
}

} // namespace

std::string marca(std::string_view chave, std::string_view padrao) {
    std::string out(1, Inicio);
    out.append(chave);
    if (!padrao.empty()) out.append("|").append(padrao);
    out += Fim;
    return out;
}

// The backslash has to be escaped too: a typed backslash followed by "t" would otherwise come back
// from desescapa as a tab.
std::string escapa(std::string_view valor) {
    std::string out;
    out.reserve(valor.size());
    for (char c : valor) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\n':
            out += "\\n";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string desescapa(std::string_view celula) {
    std::string out;
    out.reserve(celula.size());
    for (size_t i = 0; i < celula.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it stands.
        if (celula[i] != '\\' || i + 1 == celula.size()) {
            out += celula[i];
            continue;
        }
        switch (celula[++i]) {
        case 't':
            out += '\t';
            break;
        case 'r':
            out += '\r';
            break;
        case 'n':
            out += '\n';
            break;
        // Covers the doubled backslash, which yields one; any other escaped character loses its
        // backslash.
        default:
            out += celula[i];
        }
    }
    return out;
}

// Empty pieces are kept, so "a\t\tb" gives "a", "" and "b". Even an empty text gives one piece,
// which is why leTabela may call front() on the result unchecked.
std::vector<std::string> separa(std::string_view texto, char separador) {
    std::vector<std::string> out;
    for (size_t inicio = 0;;) {
        const size_t pos = texto.find(separador, inicio);
        out.emplace_back(
            texto.substr(inicio, pos == std::string_view::npos ? std::string_view::npos : pos - inicio));
        if (pos == std::string_view::npos) break;
        inicio = pos + 1;
    }
    return out;
}

std::vector<std::string> linhasDoArquivo(const std::vector<std::string>& chaves,
                                         const std::vector<Linha>& linhas) {
    std::vector<std::string> out;
    std::string cabecalho = Cabecalho;
    for (const std::string& c : chaves)
        cabecalho.append("\t").append(escapa(c));
    out.push_back(cabecalho);
    for (const Linha& l : linhas) {
        std::string s = escapa(l.destinatario);
        // Goes by the keys, not the values: a short row is filled up with empty cells and surplus
        // values are left out, so cell i + 1 belongs to key i on every line.
        for (size_t i = 0; i < chaves.size(); ++i)
            s.append("\t").append(escapa(i < l.valores.size() ? l.valores[i] : std::string()));
        out.push_back(std::move(s));
    }
    return out;
}

Tabela leTabela(const std::vector<std::string>& linhas) {
    Tabela t;
    if (linhas.empty()) return t;
    std::vector<std::string> cab = separa(linhas.front(), '\t');
    if (cab.front() != Cabecalho) return t;
    for (size_t i = 1; i < cab.size(); ++i)
        t.chaves.push_back(desescapa(cab[i]));
    // No line is skipped, not even an empty one, so line n of the file stays row n, the number
    // valoresDe is given.
    for (size_t n = 1; n < linhas.size(); ++n) {
        std::vector<std::string> c = separa(linhas[n], '\t');
        Linha l;
        l.destinatario = desescapa(c.front());
        for (size_t i = 1; i < c.size(); ++i)
            l.valores.push_back(desescapa(c[i]));
        t.linhas.push_back(std::move(l));
    }
    return t;
}

Valores valoresDe(const Tabela& t, int numero, std::string_view destinatario) {
    const Linha* achada = nullptr;
    // The number tells apart rows that repeat a recipient; comparing the recipient as well keeps a
    // number that no longer fits the list from bringing in another person's values.
    if (numero >= 1 && size_t(numero) <= t.linhas.size() &&
        t.linhas[size_t(numero - 1)].destinatario == destinatario)
        achada = &t.linhas[size_t(numero - 1)];
    for (size_t i = 0; !achada && i < t.linhas.size(); ++i)
        if (t.linhas[i].destinatario == destinatario) achada = &t.linhas[i];
    Valores v;
    if (!achada) return v;
    // Every key gets an entry, empty when the row has too few cells; cells beyond the keys are
    // ignored.
    for (size_t i = 0; i < t.chaves.size(); ++i)
        v[t.chaves[i]] = i < achada->valores.size() ? achada->valores[i] : std::string();
    return v;
}

std::string substitui(std::string_view texto, const Valores& valores, Modo modo) {
    std::string out;
    out.reserve(texto.size());
    size_t i = 0;
    while (i < texto.size()) {
        const size_t a = texto.find(Inicio, i);
        const size_t f = a == std::string_view::npos ? a : texto.find(Fim, a + 1);
        // With no complete field left, the rest is copied without its marks: an opening mark that
        // never closes leaves its key as plain text.
        if (f == std::string_view::npos) {
            semMarcas(texto.substr(i), out);
            break;
        }
        semMarcas(texto.substr(i, a - i), out);
        std::string dentro(texto.substr(a + 1, f - a - 1));
        // A text export may have broken a long line inside the field: a break there is a blank.
        for (char& c : dentro)
            if (c == '\r' || c == '\n' || c == Inicio) c = ' ';
        // Only the first "|" divides, so the fallback may contain more of them but a key cannot
        // contain any.
        const size_t barra = dentro.find('|');
        const std::string chave = texto::trimmed(dentro.substr(0, barra));
        const std::string padrao = barra == std::string::npos ? std::string() : dentro.substr(barra + 1);
        const auto it = valores.find(chave);
        // The trimmed value is also what gets written: " Ana " goes out as "Ana", whereas a
        // fallback keeps its outer blanks.
        const std::string valor = it == valores.end() ? std::string() : texto::trimmed(it->second);
        if (!valor.empty()) {
            if (modo == Modo::Html)
                htmlDe(valor, out);
            else
                textoDe(valor, modo == Modo::Assunto, out);
        } else if (modo == Modo::Html) {
            out += padrao; // written by the editor's HTML export, already HTML
        } else {
            textoDe(padrao, modo == Modo::Assunto, out);
        }
        // The search resumes after the closing mark in the source text, so inserted values are
        // never scanned for fields themselves.
        i = f + 1;
    }
    return out;
}

} // namespace spool::campos
