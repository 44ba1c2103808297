#pragma once
// The spool's text files and UTF-8 text without Qt: what a sending run of `email` reads, so that
// it starts without loading Qt and what Qt brings. spool.h builds its Qt forms on these rules.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace spool::texto {

// The names inside the spool folder (spool.h gives them as QString).
inline constexpr char PastaEmail[] = "email.d";
inline constexpr char ConfigMail[] = "config_mail.ini";
inline constexpr char EmailHtm[] = "email.htm";
inline constexpr char EmailTxt[] = "email.txt";
inline constexpr char Assunto[] = "assunto.ini";
inline constexpr char Anexos[] = "anexos.ini";

// ---- UTF-8 ----------------------------------------------------------------------------------
// Appends one code point as UTF-8.
void appendUtf8(std::string& out, char32_t cp);
// The next code point of `s` from `*i`, moving `*i` past it; a byte that starts no valid sequence
// (or a surrogate, or an overlong form) gives U+FFFD and moves one byte.
char32_t nextCodePoint(std::string_view s, size_t* i);
// `s` with every invalid sequence replaced by U+FFFD, as a text decoder would read it.
std::string validUtf8(std::string_view s);
// UTF-8 text as UTF-16 code units.
std::u16string toUtf16(std::string_view utf8);

// Blanks (space, tab, CR, LF, VT, FF) off both ends; inner runs of blanks as one space.
std::string trimmed(std::string_view s);
std::string simplified(std::string_view s);

// ---- Windows-1252 ---------------------------------------------------------------------------
// Windows-1252 bytes of UTF-8 `text` (the table of data/cp1252_core.h); false when a character
// has no Windows-1252 byte.
bool toWindows1252(std::string_view text, std::string* out);
std::string fromWindows1252(std::string_view bytes);

// ---- Spool text files -----------------------------------------------------------------------
// Reads bytes with the byte-order-mark rule (FF FE, FE FF, EF BB BF; else Windows-1252) and
// splits at CR LF, lone CR and lone LF; a break at the very end makes no extra empty line.
// The lines come back as valid UTF-8.
std::vector<std::string> decodeLines(std::string_view bytes);
// The whole file; nothing (with `error` as "<path>: <reason>") when it cannot be opened or read.
std::optional<std::string> readFile(const std::string& path, std::string* error = nullptr);
// readFile, then decodeLines.
std::optional<std::vector<std::string>> readLines(const std::string& path, std::string* error = nullptr);

// The message folder inside a spool folder, ending with a separator.
std::string messageFolder(std::string_view spoolFolder);
// The "*.jpg" files of a folder (letter case ignored, in the name as in the order), in
// ascending name order.
std::vector<std::string> jpegPictures(const std::string& folder);

} // namespace spool::texto
