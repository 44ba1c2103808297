#include "sender/mime.h"

#include "compose/identificacao_text.h"
#include "compose/spool_text.h"
#include "sender/codificacao.h"
#include "sender/tipos.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <ctime>
#include <random>

namespace sender {

namespace texto = spool::texto;

namespace {

constexpr std::string_view CRLF = "\r\n";
constexpr char kHex[] = "0123456789ABCDEF";

// Printable ASCII and tab. CR and LF are refused too, which sends a header text holding a line
// break to encodedWords, where it cannot start a new header; callers that test whole bodies strip
// line ends first.
bool isAscii(std::string_view s) {
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        if (c > 0x7E || (c < 0x20 && c != '\t')) return false;
    }
    return true;
}

// The text parts go out as ISO-8859-1 when every character fits, as UTF-8 otherwise, and say so.
struct Charset {
    // Points at a string literal, so it stays valid when the struct is returned.
    std::string_view name;
    std::string bytes;
};
// One character above U+00FF switches the whole text: "ã" (U+00E3) becomes the single byte E3, but
// a "€" (U+20AC) anywhere returns the original UTF-8 bytes.
Charset encodeBody(const std::string& text) {
    std::string latin1;
    latin1.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const char32_t c = texto::nextCodePoint(text, &i);
        if (c > 0xFF) return {"UTF-8", text};
        latin1 += char(c);
    }
    return {"ISO-8859-1", latin1};
}

uint64_t random64() {
    static std::random_device device;
    return uint64_t(device()) << 32 | device();
}

// Digits come out lowest first and are reversed at the end. The do loop makes 0 give "0" instead
// of an empty string; `base` must lie between 2 and 36.
std::string inBase(uint64_t v, int base) {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string out;
    do {
        out += digits[v % unsigned(base)];
        v /= unsigned(base);
    } while (v);
    std::reverse(out.begin(), out.end());
    return out;
}

// "=_" cannot occur in quoted-printable or base64 data, and the random digits make a clash with
// unencoded text unlikely. The length is at most 7 + 3 * 13 = 46, within the 70 characters MIME
// allows.
std::string boundary() {
    std::string b = "=_Part_";
    for (int i = 0; i < 3; ++i)
        b += inBase(random64(), 36);
    return b;
}

// 100 base64 characters become a line of 76 and one of 24, each ended by CRLF. Empty data gives an
// empty string.
std::string base64Lines(std::string_view data) {
    const std::string b64 = base64(data);
    std::string out;
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    for (size_t i = 0; i < b64.size(); i += 76) {
        out.append(b64, i, 76);
        out += CRLF;
    }
    return out;
}

// Every byte `keep` refuses as %XX.
std::string percentEncoded(std::string_view text, bool (*keep)(unsigned char)) {
    std::string out;
    for (const char ch : text) {
        // Without the unsigned cast a byte above 0x7F could be negative and index outside kHex.
        const auto c = static_cast<unsigned char>(ch);
        if (keep(c)) {
            out += char(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string fileName(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A file name as a quoted MIME parameter: plain when it is printable ASCII, else an encoded word
// (which mail readers widely accept for names) together with the standard extended form.
std::string nameParameter(std::string_view key, std::string_view name) {
    if (isAscii(name) && name.find('"') == std::string_view::npos &&
        name.find('\\') == std::string_view::npos)
        return std::string(key) + "=\"" + std::string(name) + "\"";
    // Also taken for ASCII names with a quote or backslash, which would need escaping in the plain
    // form. "ação.jpg" with key "name" gives name*=UTF-8''a%C3%A7%C3%A3o.jpg.
    return std::string(key) + "*=UTF-8''" + percentEncoded(name, [](unsigned char c) {
               constexpr std::string_view plain = "!#$&+-.^_`|~";
               return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                      plain.find(char(c)) != std::string_view::npos;
           });
}

// The right-hand side of the identifiers this message makes: the sender's domain when it is a
// plain one, else "localhost".
std::string identifierDomain(const std::string& from) {
    return spool::identificacao::dominioDe(from);
}

std::string messageId(const std::string& from) {
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return "<" + inBase(random64(), 16) + inBase(random64(), 16) + "." + std::to_string(ms.count()) + "@" +
           identifierDomain(from) + ">";
}

bool isFileNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
           c == '-' || c == '_';
}

// Every "cid:<name>" of the HTML that names one of the pictures, followed by something that
// cannot go on a file name, with the picture's Content-ID as a URL (RFC 2392: a "%" of the
// identifier written "%25").
std::string withContentIds(std::string html, const std::vector<std::pair<std::string, std::string>>& ids) {
    for (const auto& [name, id] : ids) {
        const std::string from = "cid:" + name;
        std::string to = "cid:";
        for (const char c : id)
            to += c == '%' ? std::string("%25") : std::string(1, c);
        for (size_t at = html.find(from); at != std::string::npos; at = html.find(from, at)) {
            const size_t end = at + from.size();
            if (end < html.size() && isFileNameChar(html[end])) {
                at = end;
                continue;
            }
            html.replace(at, from.size(), to);
            at += to.size();
        }
    }
    return html;
}

// The local time as RFC 2822 writes it: "Wed, 16 Dec 2026 16:40:00 -0300". The names are
// English whatever the user's language: the program never sets a locale, so "C" applies.
std::string rfc2822Now() {
    const std::time_t now = std::time(nullptr);
    char buf[64] = {};
    const std::tm* local = std::localtime(&now);
    if (!local || std::strftime(buf, sizeof buf, "%a, %d %b %Y %H:%M:%S %z", local) == 0) return {};
    return buf;
}

} // namespace

// Tests whether the text can stand between angle brackets on one line, not whether it has the
// shape of an address. Empty text, control characters and the brackets themselves are refused.
bool isUsableAddress(std::string_view address) {
    if (address.empty()) return false;
    for (size_t i = 0; i < address.size();) {
        const size_t start = i;
        const char32_t u = texto::nextCodePoint(address, &i);
        // U+FFFD is also what the decoder yields for malformed bytes. Just the real three-byte
        // character passes; any other bytes that decode to it are invalid UTF-8.
        if (u == 0xFFFD && address.substr(start, i - start) != "\xEF\xBF\xBD") return false;
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == '<' || u == '>') return false;
    }
    return true;
}

namespace {

constexpr int LineLimit = 78;  // where header lines are folded
constexpr int HardLimit = 998; // no line of a message may be longer

// Encoded words of at most 75 characters, split between characters, one per line, so that no
// line (the first with its `firstLineUsed` characters before it) exceeds 78 characters.
std::string encodedWords(std::string_view text, int firstLineUsed) {
    std::string spool1252;
    const bool cp1252 = texto::toWindows1252(text, &spool1252);
    const std::string_view prefix = cp1252 ? "=?windows-1252?B?" : "=?UTF-8?B?";
    const auto room = [&](int used) {
        return std::max(1, (std::min(75, LineLimit - used) - int(prefix.size()) - 2) / 4) * 3;
    };
    size_t maxBytes = size_t(room(firstLineUsed));
    std::string out;
    std::string chunk;
    size_t afterBlank = 0; // where the chunk may be cut just after a blank
    auto put = [&](std::string_view bytes) {
        if (!out.empty()) out += "\r\n ";
        out.append(prefix).append(base64(bytes)).append("?=");
        // Later words start after the single blank of a folded line, so their room is larger than
        // the first one's.
        maxBytes = size_t(room(1));
    };
    auto flush = [&] {
        if (!chunk.empty()) put(chunk);
        chunk.clear();
        afterBlank = 0;
    };
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        // Advances by a whole character, so its bytes go into the same encoded word.
        texto::nextCodePoint(text, &i);
        const std::string_view ch = text.substr(start, i - start);
        std::string bytes;
        if (cp1252)
            texto::toWindows1252(ch, &bytes);
        else
            bytes = ch;
        if (chunk.size() + bytes.size() > maxBytes) {
            // Cut after the last blank when there is one, so that words stay whole.
            if (afterBlank > 0) {
                // The blank stays at the end of the word being written, because readers drop the
                // white space between adjacent encoded words. The rest of the chunk opens the next
                // one.
                put(std::string_view(chunk).substr(0, afterBlank));
                chunk.erase(0, afterBlank);
                afterBlank = 0;
            } else {
                flush();
            }
        }
        chunk += bytes;
        if (ch == " ") afterBlank = chunk.size();
    }
    flush();
    return out;
}

// Plain text folded at its blanks so lines stay within 78 characters where a blank allows it;
// empty when some word would still make a line longer than 998.
std::string foldAtBlanks(std::string_view text, int firstLineUsed) {
    // Splits at each single blank, so two blanks in a row give an empty word and joining with
    // blanks restores the text exactly.
    std::vector<std::string_view> words;
    for (size_t start = 0;;) {
        const size_t blank = text.find(' ', start);
        words.push_back(
            text.substr(start, blank == std::string_view::npos ? std::string_view::npos : blank - start));
        if (blank == std::string_view::npos) break;
        start = blank + 1;
    }
    std::string out(words.front());
    size_t line = size_t(firstLineUsed) + words.front().size();
    size_t longest = line;
    for (size_t i = 1; i < words.size(); ++i) {
        const size_t piece = 1 + words[i].size();
        // Never fold before a blank that nothing follows on its line: a line of only blanks.
        if (line + piece > size_t(LineLimit) && !words[i].empty() && line > 1) {
            out += "\r\n";
            line = 0;
        }
        out.append(" ").append(words[i]);
        line += piece;
        longest = std::max(longest, line);
    }
    return longest > size_t(HardLimit) ? std::string() : out;
}

std::string joinLines(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines)
        text.append(l).append(CRLF);
    return text;
}

} // namespace

std::string encodeHeaderText(std::string_view text, int firstLineUsed) {
    if (isAscii(text)) {
        std::string folded = foldAtBlanks(text, firstLineUsed);
        // An empty result means "too long to fold" unless the text was empty to begin with; in the
        // first case encoded words can split the long word.
        if (!folded.empty() || text.empty()) return folded;
    }
    return encodedWords(text, firstLineUsed);
}

// "foto 1.jpg" gives "foto%201.jpg". The percent sign is escaped as well, so that two different
// names cannot end up with the same identifier.
std::string contentId(std::string_view name) {
    // The name as it is when it can stand in the header; anything that could end the header or
    // break the identifier (control characters, blanks, brackets, quotes, non-ASCII) as %XX.
    return percentEncoded(name, [](unsigned char c) {
        return c > 0x20 && c < 0x7F && c != '<' && c != '>' && c != '"' && c != '\\' && c != '%' &&
               c != '(' && c != ')';
    });
}

// Works line by line and accepts LF or CRLF, writing CRLF. A last line without a line end gets
// one; empty input gives empty output.
std::string quotedPrintable(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4 + 16);
    size_t start = 0;
    const size_t n = bytes.size();
    while (start < n) {
        size_t end = bytes.find('\n', start);
        const bool lastLine = end == std::string_view::npos;
        if (lastLine) end = n;
        size_t stop = end;
        if (stop > start && bytes[stop - 1] == '\r') --stop;
        int col = 0;
        for (size_t i = start; i < stop; ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            const bool last = i == stop - 1;
            // A blank or tab is written as it is except at the end of a line, where mail transport
            // may strip it: there a blank becomes =20.
            const bool plain = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last);
            const int width = plain ? 1 : 3;
            // Breaking at 75 leaves a column for the "=" of the soft line break, which keeps lines
            // within the 76 characters the encoding allows. `width` is counted as a whole, so an
            // =XX group is not split.
            if (col + width > 75) {
                out += "=\r\n";
                col = 0;
            }
            if (plain) {
                out += char(c);
            } else {
                out += '=';
                out += kHex[c >> 4];
                out += kHex[c & 15];
            }
            col += width;
        }
        out += CRLF;
        start = end + 1;
        if (lastLine) break;
    }
    return out;
}

std::string listUnsubscribeHeader(std::string_view address, std::string_view assunto) {
    if (!isUsableAddress(address)) return {};
    const std::string url =
        "<mailto:" +
        percentEncoded(address,
                       [](unsigned char c) {
                           constexpr std::string_view plain = "-._~!$'*+=@";
                           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                  (c >= '0' && c <= '9') || plain.find(char(c)) != std::string_view::npos;
                       }) +
        "?subject=" +
        percentEncoded(assunto,
                       [](unsigned char c) {
                           return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                  (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' || c == '~';
                       }) +
        ">";
    constexpr std::string_view name = "List-Unsubscribe:";
    const bool fold = name.size() + 1 + url.size() > size_t(LineLimit);
    return std::string(name) + (fold ? "\r\n " : " ") + url + "\r\n";
}

void acrescentaRodape(Mensagem* m, std::string_view rodape) {
    if (rodape.empty()) return;
    // An empty line separates the footer from the text before it.
    m->texto.emplace_back();
    m->texto.emplace_back(rodape);
    // Markup and every non-ASCII character as references, whatever charset the part goes out in.
    std::string html = "<p>";
    for (size_t i = 0; i < rodape.size();) {
        const char32_t c = texto::nextCodePoint(rodape, &i);
        if (c == '&')
            html += "&amp;";
        else if (c == '<')
            html += "&lt;";
        else if (c == '>')
            html += "&gt;";
        else if (c == '"')
            html += "&quot;";
        else if (c < 0x20 || c >= 0x7F)
            html += "&#" + std::to_string(uint32_t(c < 0x20 ? U' ' : c)) + ";";
        else
            html += char(c);
    }
    html += "</p>";
    // Before the last "</body>" (any letter case), else at the end.
    for (auto line = m->html.rbegin(); line != m->html.rend(); ++line) {
        std::string lower = *line;
        std::transform(lower.begin(), lower.end(), lower.begin(),
                       [](unsigned char ch) { return char(std::tolower(ch)); });
        const size_t at = lower.rfind("</body");
        if (at != std::string::npos) {
            line->insert(at, html);
            return;
        }
    }
    m->html.push_back(html);
}

bool buildMessage(const Mensagem& m, std::string* out, std::string* error, bool oitoBits, bool* usaOitoBits) {
    if (usaOitoBits) *usaOitoBits = false;
    std::string msg;
    // Headers. No header names the sending software.
    std::string from;
    const std::string address = "<" + m.remetente + ">";
    if (m.nomeRemetente.empty()) {
        from = address;
    } else {
        std::string name;
        // An ASCII name as a quoted string, folded at its blanks; any other as encoded words.
        if (isAscii(m.nomeRemetente)) {
            std::string quoted = "\"";
            for (char c : m.nomeRemetente) {
                if (c == '\\' || c == '"') quoted += '\\';
                quoted += c;
            }
            name = foldAtBlanks(quoted + "\"", 6);
        }
        if (name.empty()) name = encodedWords(m.nomeRemetente, 6);
        const size_t newline = name.rfind('\n');
        const size_t lastLine = newline == std::string::npos ? name.size() + 6 : name.size() - (newline + 1);
        from = name + (lastLine + 1 + address.size() > size_t(LineLimit) ? "\r\n " : " ") + address;
    }
    msg.append("From: ").append(from).append(CRLF);
    msg.append("To: <").append(m.destinatario).append(">").append(CRLF);
    msg.append("Subject: ").append(encodeHeaderText(m.assunto, 9)).append(CRLF);
    msg.append("Date: ").append(rfc2822Now()).append(CRLF);
    msg.append("Message-ID: ")
        .append(m.messageId.empty() ? messageId(m.remetente) : m.messageId)
        .append(CRLF);
    if (!m.descadastro.empty())
        msg.append(listUnsubscribeHeader(
            m.descadastro, m.assuntoDescadastro.empty() ? std::string_view("SAIR") : m.assuntoDescadastro));
    msg.append("MIME-Version: 1.0").append(CRLF);

    const std::string alt = boundary(), rel = boundary();
    std::string body;
    // 1: plain text.
    const std::string text = joinLines(m.texto);
    const Charset plain = encodeBody(text);
    bool longLine = false;
    for (size_t start = 0; start <= plain.bytes.size();) {
        size_t end = plain.bytes.find('\n', start);
        if (end == std::string::npos) end = plain.bytes.size();
        if (end - start > size_t(HardLimit)) longLine = true;
        start = end + 1;
    }
    std::string bare;
    for (char c : text)
        if (c != '\r' && c != '\n') bare += c;
    const bool ascii = isAscii(bare);
    body.append("--").append(alt).append(CRLF);
    body.append("Content-Type: text/plain; charset=").append(plain.name).append(CRLF);
    // 8-bit text goes as it is only where the server said it takes it (BODY=8BITMIME).
    if (longLine || (!ascii && !oitoBits)) {
        body.append("Content-Transfer-Encoding: quoted-printable").append(CRLF);
        body.append("Content-Disposition: inline").append(CRLF).append(CRLF);
        body.append(quotedPrintable(plain.bytes)).append(CRLF);
    } else {
        if (!ascii && usaOitoBits) *usaOitoBits = true;
        body.append("Content-Transfer-Encoding: ").append(ascii ? "7bit" : "8bit").append(CRLF);
        body.append("Content-Disposition: inline").append(CRLF).append(CRLF).append(plain.bytes).append(CRLF);
    }
    // 2: the related container with the HTML and its pictures.
    body.append("--").append(alt).append(CRLF);
    body.append("Content-Type: multipart/related; type=\"text/html\";\r\n boundary=\"")
        .append(rel)
        .append("\"")
        .append(CRLF)
        .append(CRLF);
    // Content-IDs are addresses (RFC 2392): the picture's name, a part unique to this message, and
    // the sender's domain; the HTML names each picture by it.
    const std::string idPart = inBase(random64() >> 24, 36) + "@" + identifierDomain(m.remetente);
    std::vector<std::pair<std::string, std::string>> ids;
    for (const std::string& path : m.figuras)
        ids.emplace_back(fileName(path), contentId(fileName(path)) + "." + idPart);
    const Charset html = encodeBody(withContentIds(joinLines(m.html), ids));
    body.append("--").append(rel).append(CRLF);
    body.append("Content-Type: text/html; charset=").append(html.name).append(CRLF);
    body.append("Content-Transfer-Encoding: quoted-printable").append(CRLF);
    body.append("Content-Disposition: inline").append(CRLF).append(CRLF);
    body.append(quotedPrintable(html.bytes)).append(CRLF);
    for (size_t i = 0; i < m.figuras.size(); ++i) {
        const std::string& path = m.figuras[i];
        const std::optional<std::string> data = texto::readFile(path, error);
        if (!data) return false;
        const std::string name = fileName(path);
        body.append("--").append(rel).append(CRLF);
        body.append("Content-Type: image/jpeg;\r\n ").append(nameParameter("name", name)).append(CRLF);
        body.append("Content-Transfer-Encoding: base64").append(CRLF);
        body.append("Content-Disposition: inline;\r\n ").append(nameParameter("filename", name)).append(CRLF);
        // Folded before the identifier when the line would pass 78 characters (it cannot be cut).
        const bool fold = 12 + 2 + ids[i].second.size() > size_t(LineLimit);
        body.append("Content-ID:").append(fold ? "\r\n " : " ").append("<").append(ids[i].second).append(">");
        body.append(CRLF).append(CRLF);
        body.append(base64Lines(*data)).append(CRLF);
    }
    body.append("--").append(rel).append("--").append(CRLF);
    body.append(CRLF).append("--").append(alt).append("--").append(CRLF);

    if (m.anexos.empty()) {
        msg.append("Content-Type: multipart/alternative;\r\n boundary=\"").append(alt).append("\"");
        msg.append(CRLF).append(CRLF).append(body);
    } else {
        // The attachments sit beside the alternatives, not among them, so readers list them.
        const std::string mixed = boundary();
        msg.append("Content-Type: multipart/mixed;\r\n boundary=\"").append(mixed).append("\"");
        msg.append(CRLF).append(CRLF);
        msg.append("--").append(mixed).append(CRLF);
        msg.append("Content-Type: multipart/alternative;\r\n boundary=\"").append(alt).append("\"");
        msg.append(CRLF).append(CRLF).append(body);
        for (const std::string& path : m.anexos) {
            const std::optional<std::string> data = texto::readFile(path, error);
            if (!data) return false;
            const std::string name = fileName(path);
            msg.append("--").append(mixed).append(CRLF);
            msg.append("Content-Type: ")
                .append(tipoDeConteudo(name, *data))
                .append(";\r\n ")
                .append(nameParameter("name", name))
                .append(CRLF);
            msg.append("Content-Transfer-Encoding: base64").append(CRLF);
            msg.append("Content-Disposition: attachment;\r\n ").append(nameParameter("filename", name));
            msg.append(CRLF).append(CRLF);
            msg.append(base64Lines(*data)).append(CRLF);
        }
        msg.append("--").append(mixed).append("--").append(CRLF);
    }
    *out = std::move(msg);
    return true;
}

} // namespace sender
