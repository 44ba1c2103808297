#include "compose/spool_text.h"

#include "data/cp1252_core.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace spool::texto {

namespace {

constexpr char32_t Substituto = 0xFFFD;

bool isBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// UTF-16 units (little or big endian) as UTF-8; a lone surrogate or an odd last byte gives U+FFFD.
std::string fromUtf16(std::string_view bytes, bool little) {
    std::string out;
    out.reserve(bytes.size());
    auto unit = [&](size_t i) {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return char16_t(little ? a | b << 8 : b | a << 8);
    };
    size_t i = 0;
    for (; i + 1 < bytes.size(); i += 2) {
        const char16_t u = unit(i);
        if (u >= 0xD800 && u < 0xDC00 && i + 3 < bytes.size()) {
            const char16_t low = unit(i + 2);
            if (low >= 0xDC00 && low < 0xE000) {
                appendUtf8(out, 0x10000 + ((char32_t(u) - 0xD800) << 10) + (low - 0xDC00));
                i += 2;
                continue;
            }
        }
        appendUtf8(out, u >= 0xD800 && u < 0xE000 ? Substituto : char32_t(u));
    }
    if (i < bytes.size()) appendUtf8(out, Substituto);
    return out;
}

// Letter case ignored as far as names of pictures go: ASCII and the Latin-1 letters.
std::string folded(std::string_view name) {
    std::string out;
    out.reserve(name.size());
    for (size_t i = 0; i < name.size();) {
        char32_t c = nextCodePoint(name, &i);
        if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) c += 0x20;
        appendUtf8(out, c);
    }
    return out;
}

} // namespace

void appendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | cp >> 6);
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | cp >> 12);
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | cp >> 18);
        out += char(0x80 | (cp >> 12 & 0x3F));
        out += char(0x80 | (cp >> 6 & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

char32_t nextCodePoint(std::string_view s, size_t* i) {
    const auto b0 = static_cast<unsigned char>(s[*i]);
    if (b0 < 0x80) {
        ++*i;
        return b0;
    }
    int extra = 0;
    char32_t cp = 0, least = 0;
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        extra = 1, cp = b0 & 0x1F, least = 0x80;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        extra = 2, cp = b0 & 0x0F, least = 0x800;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        extra = 3, cp = b0 & 0x07, least = 0x10000;
    } else {
        ++*i;
        return Substituto;
    }
    if (*i + extra >= s.size()) {
        ++*i;
        return Substituto;
    }
    for (int k = 1; k <= extra; ++k) {
        const auto b = static_cast<unsigned char>(s[*i + k]);
        if ((b & 0xC0) != 0x80) {
            ++*i;
            return Substituto;
        }
        cp = cp << 6 | (b & 0x3F);
    }
    if (cp < least || cp > 0x10FFFF || (cp >= 0xD800 && cp < 0xE000)) {
        ++*i;
        return Substituto;
    }
    *i += size_t(extra) + 1;
    return cp;
}

std::string validUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size();) {
        const size_t start = i;
        const char32_t c = nextCodePoint(s, &i);
        if (c == Substituto && !(i - start == 3 && s.substr(start, 3) == "\xEF\xBF\xBD"))
            appendUtf8(out, Substituto);
        else
            out.append(s.substr(start, i - start));
    }
    return out;
}

std::u16string toUtf16(std::string_view utf8) {
    std::u16string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size();) {
        const char32_t c = nextCodePoint(utf8, &i);
        if (c < 0x10000) {
            out += char16_t(c);
        } else {
            out += char16_t(0xD800 + ((c - 0x10000) >> 10));
            out += char16_t(0xDC00 + ((c - 0x10000) & 0x3FF));
        }
    }
    return out;
}

std::string trimmed(std::string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && isBlank(s[a]))
        ++a;
    while (b > a && isBlank(s[b - 1]))
        --b;
    return std::string(s.substr(a, b - a));
}

std::string simplified(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    bool blank = false;
    for (char c : s) {
        if (isBlank(c)) {
            blank = true;
            continue;
        }
        if (blank && !out.empty()) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

bool toWindows1252(std::string_view text, std::string* out) {
    out->clear();
    out->reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const int b = cp1252::byteFor(nextCodePoint(text, &i));
        if (b < 0) return false;
        *out += char(b);
    }
    return true;
}

std::string fromWindows1252(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes)
        appendUtf8(out, cp1252::codePoint(static_cast<unsigned char>(ch)));
    return out;
}

std::vector<std::string> decodeLines(std::string_view bytes) {
    std::string text;
    if (bytes.substr(0, 2) == "\xFF\xFE")
        text = fromUtf16(bytes.substr(2), true);
    else if (bytes.substr(0, 2) == "\xFE\xFF")
        text = fromUtf16(bytes.substr(2), false);
    else if (bytes.substr(0, 3) == "\xEF\xBB\xBF")
        text = validUtf8(bytes.substr(3));
    else
        text = fromWindows1252(bytes);

    std::vector<std::string> lines;
    size_t start = 0;
    const size_t n = text.size();
    for (size_t i = 0; i < n; ++i) {
        const char c = text[i];
        if (c != '\r' && c != '\n') continue;
        lines.emplace_back(text, start, i - start);
        if (c == '\r' && i + 1 < n && text[i + 1] == '\n') ++i;
        start = i + 1;
    }
    if (start < n) lines.emplace_back(text, start);
    return lines;
}

std::optional<std::string> readFile(const std::string& path, std::string* error) {
    auto fail = [&](int err) -> std::optional<std::string> {
        if (error) *error = path + ": " + std::strerror(err);
        return std::nullopt;
    };
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return fail(errno);
    std::string data;
    char buf[65536];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
        data.append(buf, n);
    const bool bad = std::ferror(f) != 0;
    const int err = errno;
    std::fclose(f);
    if (bad) return fail(err ? err : EIO);
    return data;
}

std::optional<std::vector<std::string>> readLines(const std::string& path, std::string* error) {
    const std::optional<std::string> bytes = readFile(path, error);
    if (!bytes) return std::nullopt;
    return decodeLines(*bytes);
}

std::string messageFolder(std::string_view spoolFolder) {
    std::string out(spoolFolder);
    if (out.empty() || out.back() != '/') out += '/';
    return out + PastaEmail + '/';
}

std::vector<std::string> jpegPictures(const std::string& folder) {
    namespace fs = std::filesystem;
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code fe;
        if (!it->is_regular_file(fe)) continue;
        const std::string name = it->path().filename().string();
        if (name.size() >= 4 && folded(name.substr(name.size() - 4)) == ".jpg") names.push_back(name);
    }
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string fa = folded(a), fb = folded(b);
        return fa != fb ? fa < fb : a < b;
    });
    return names;
}

} // namespace spool::texto
