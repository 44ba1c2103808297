/*
 * Finds an attachment's content type by trying tests in a fixed order: byte signatures, then a
 * check for plain text, then a generic type for what is left. A signature fixes the kind, and for
 * containers such as ZIP, OLE2 or "ftyp" files the lower-cased extension picks the type within
 * that kind. Only content that matched no signature reaches the text test, which also finds the
 * charset. No state is kept between calls, and the result is an owned string although the work is
 * done on views of the caller's bytes.
 */
#include "sender/tipos.h"

#include "compose/spool_text.h"

#include <algorithm>

namespace sender {

namespace {

// The answer when content and name together settle nothing, including an empty file and a known
// container whose extension is not in its list.
constexpr std::string_view Generico = "application/octet-stream";
// How much of a file the text test reads.
constexpr size_t AmostraTexto = 8192;

// Gives the extension without its dot, in lower case for ASCII letters: "Nota.PDF" gives "pdf". A
// dot that stands before the last slash belongs to a folder, so "v1.2/nota" gives an empty string,
// as does a name without a dot.
std::string extensao(std::string_view nome) {
    const size_t ponto = nome.rfind('.');
    const size_t barra = nome.find_last_of("/\\");
    if (ponto == std::string_view::npos || (barra != std::string_view::npos && ponto < barra)) return {};
    std::string e(nome.substr(ponto + 1));
    for (char& c : e)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return e;
}

// The size is compared first because substr throws when its start lies past the end; content too
// short for the signature is simply no match.
bool comeca(std::string_view dados, std::string_view assinatura, size_t em = 0) {
    return dados.size() >= em + assinatura.size() && dados.substr(em, assinatura.size()) == assinatura;
}

struct Tipo {
    std::string_view extensao, tipo;
};

// A ZIP archive that is a document, by its name; an OpenDocument file also says its own type in
// its first entry, "mimetype", stored uncompressed.
std::string doZip(std::string_view dados, const std::string& ext) {
    static constexpr Tipo documentos[] = {
        {"docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"},
        {"xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet"},
        {"pptx", "application/vnd.openxmlformats-officedocument.presentationml.presentation"},
        {"odt", "application/vnd.oasis.opendocument.text"},
        {"ods", "application/vnd.oasis.opendocument.spreadsheet"},
        {"odp", "application/vnd.oasis.opendocument.presentation"},
        {"odg", "application/vnd.oasis.opendocument.graphics"},
        {"epub", "application/epub+zip"},
    };
    // A ZIP entry's fixed header takes 30 bytes and the name "mimetype" 8 more, so with no extra
    // field the stored type begins at byte 38.
    if (comeca(dados, "mimetype", 30) && dados.size() > 38) {
        std::string_view tipo = dados.substr(38, std::min<size_t>(dados.size() - 38, 80));
        // The stored text has no terminator; the next ZIP record, which begins with "PK", marks
        // its end. The longest type in the table has 73 characters, so the 80-byte window holds it
        // and that mark.
        const size_t fim = tipo.find("PK");
        if (fim != std::string_view::npos) tipo = tipo.substr(0, fim);
        for (const Tipo& t : documentos)
            if (t.tipo == tipo) return std::string(t.tipo);
    }
    // Reached when the archive states no type or one outside the table; a name that is not listed
    // either leaves it a plain ZIP.
    for (const Tipo& t : documentos)
        if (t.extensao == ext) return std::string(t.tipo);
    return "application/zip";
}

// An OLE2 compound file (the older Office formats), by its name.
std::string doComposto(const std::string& ext) {
    static constexpr Tipo documentos[] = {
        {"doc", "application/msword"},
        {"dot", "application/msword"},
        {"xls", "application/vnd.ms-excel"},
        {"xlt", "application/vnd.ms-excel"},
        {"ppt", "application/vnd.ms-powerpoint"},
        {"pps", "application/vnd.ms-powerpoint"},
        {"msg", "application/vnd.ms-outlook"},
    };
    for (const Tipo& t : documentos)
        if (t.extensao == ext) return std::string(t.tipo);
    return std::string(Generico);
}

// Text: no NUL and no other control character than tab, line breaks and form feed; its charset
// when it is not ASCII.
bool texto(std::string_view dados, std::string* charset) {
    const std::string_view amostra = dados.substr(0, AmostraTexto);
    bool ascii = true;
    for (const char ch : amostra) {
        const auto c = static_cast<unsigned char>(ch);
        // One such byte settles that the content is binary, and `charset` is then left untouched.
        if (c == 0 || (c < 0x20 && c != '\t' && c != '\n' && c != '\r' && c != '\f') || c == 0x7F)
            return false;
        if (c >= 0x80) ascii = false;
    }
    if (ascii) {
        charset->clear();
        return true;
    }
    // Valid UTF-8 (a sequence cut by the end of the sample counts as valid) or else the
    // Windows-1252 of the spool's own text files.
    size_t i = 0;
    // Holds until the first malformed sequence. Windows-1252 is what remains after that and is not
    // checked itself.
    bool utf8 = true;
    const std::string_view inteiro =
        amostra.size() < dados.size() ? amostra.substr(0, amostra.size() - 4) : amostra;
    while (i < inteiro.size()) {
        const size_t antes = i;
        const char32_t cp = spool::texto::nextCodePoint(inteiro, &i);
        // U+FFFD is what the decoder gives for malformed bytes, but a file may also contain that
        // character properly encoded. Comparing the bytes just consumed tells the two apart.
        if (cp == 0xFFFD && inteiro.substr(antes, i - antes) != "\xEF\xBF\xBD") {
            utf8 = false;
            break;
        }
    }
    *charset = utf8 ? "UTF-8" : "windows-1252";
    return true;
}

} // namespace

std::string tipoDeConteudo(std::string_view nome, std::string_view conteudo) {
    const std::string ext = extensao(nome);
    const std::string_view d = conteudo;
    if (comeca(d, "%PDF-")) return "application/pdf";
    if (comeca(d, "\x89PNG\r\n\x1a\n")) return "image/png";
    if (comeca(d, "\xFF\xD8\xFF")) return "image/jpeg";
    if (comeca(d, "GIF87a") || comeca(d, "GIF89a")) return "image/gif";
    // RIFF is a container that sound and video files use too; the form name at byte 8, after the
    // four size bytes, says which one it is.
    if (comeca(d, "RIFF") && comeca(d, "WEBP", 8)) return "image/webp";
    // The explicit length keeps the NUL inside the signature; a view made from the bare literal
    // would stop before it.
    if (comeca(d, std::string_view("II*\0", 4)) || comeca(d, std::string_view("MM\0*", 4)))
        return "image/tiff";
    // Two letters can also begin an ordinary text, so the name must agree; "BM.txt" goes on to the
    // text test.
    if (comeca(d, "BM") && ext == "bmp") return "image/bmp";
    // The second signature is the end record, which is how an archive with no entries begins.
    if (comeca(d, "PK\x03\x04") || comeca(d, "PK\x05\x06")) return doZip(d, ext);
    if (comeca(d, "\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1")) return doComposto(ext);
    // RTF is written in plain characters and would pass the text test below, where its extension
    // is not listed, so it is recognised here.
    if (comeca(d, "{\\rtf")) return "application/rtf";
    if (comeca(d, "\x1F\x8B")) return "application/gzip";
    if (comeca(d, "7z\xBC\xAF\x27\x1C")) return "application/x-7z-compressed";
    if (comeca(d, "Rar!\x1A\x07")) return "application/vnd.rar";
    if (comeca(d, "OggS")) return "audio/ogg";
    if (comeca(d, "ID3") && ext == "mp3") return "audio/mpeg";
    // The same container serves sound and video, so the extension chooses. Returning here for
    // other names keeps these files away from the text test.
    if (comeca(d, "ftyp", 4)) {
        if (ext == "m4a") return "audio/mp4";
        if (ext == "mp4" || ext == "m4v") return "video/mp4";
        if (ext == "mov") return "video/quicktime";
        return std::string(Generico);
    }
    std::string charset;
    if (!d.empty() && texto(d, &charset)) {
        static constexpr Tipo textos[] = {
            {"txt", "text/plain"},    {"text", "text/plain"}, {"log", "text/plain"},
            {"ini", "text/plain"},    {"csv", "text/csv"},    {"tsv", "text/tab-separated-values"},
            {"htm", "text/html"},     {"html", "text/html"},  {"xml", "text/xml"},
            {"ics", "text/calendar"}, {"vcf", "text/vcard"},  {"json", "application/json"},
            {"md", "text/markdown"},
        };
        // Text under an extension outside the table falls through to the generic type: a
        // "nota.pdf" holding plain words is not called text.
        for (const Tipo& t : textos)
            if (t.extensao == ext) {
                std::string tipo(t.tipo);
                // A .csv with accents in UTF-8 becomes "text/csv; charset=UTF-8"; a .json gets no
                // charset because its type is not under "text/".
                if (!charset.empty() && tipo.rfind("text/", 0) == 0) tipo += "; charset=" + charset;
                return tipo;
            }
    }
    return std::string(Generico);
}

} // namespace sender
