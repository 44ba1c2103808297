#include "transfer/import/xls.h"

#include "platform/platform.h"
#include "transfer/import/celulas.h"
#include "transfer/import/coletor.h"
#include "transfer/import/conteudo.h"
#include "transfer/import/pacote.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <cstdio>
#include <freexl.h>
#include <vector>

namespace importacao {

namespace {

// ---- The compound file (OLE2) and the workbook's records ----------------------------------------

uint32_t u8(std::string_view b, size_t o) {
    return o < b.size() ? uint32_t(uint8_t(b[o])) : 0;
}
uint32_t u16(std::string_view b, size_t o) {
    return o + 2 <= b.size() ? uint32_t(uint8_t(b[o])) | uint32_t(uint8_t(b[o + 1])) << 8 : 0;
}
uint32_t u32(std::string_view b, size_t o) {
    return o + 4 <= b.size() ? u16(b, o) | u16(b, o + 2) << 16 : 0xFFFFFFFF;
}
double f64(std::string_view b, size_t o) {
    uint64_t bits = 0;
    for (int i = 0; i < 8; ++i)
        bits |= uint64_t(u8(b, o + size_t(i))) << (8 * i);
    double v;
    std::memcpy(&v, &bits, 8);
    return v;
}

constexpr uint32_t FimDaCadeia = 0xFFFFFFFA; // this and above: end of chain, free, special

// A stream of the compound file read where it lies: the file offset of each of its sectors (of
// the mini stream's 64-byte sectors for a small one), never copied whole.
class Fluxo {
public:
    Fluxo() = default;
    Fluxo(std::string_view arquivo, std::vector<size_t> setores, size_t unidade, size_t tamanho)
        : m_arquivo(arquivo), m_setores(std::move(setores)), m_unidade(unidade),
          m_tamanho(std::min(tamanho, m_setores.size() * unidade)) {}
    size_t tamanho() const { return m_tamanho; }
    // Up to `n` bytes from `pos` (fewer at the stream's end); `out` holds them.
    size_t copia(size_t pos, size_t n, std::string& out) const {
        out.clear();
        while (n > 0 && pos < m_tamanho) {
            const size_t k = pos / m_unidade, dentro = pos % m_unidade;
            const size_t quanto = std::min({n, m_unidade - dentro, m_tamanho - pos});
            const size_t o = m_setores[k] + dentro;
            if (o > m_arquivo.size() || quanto > m_arquivo.size() - o) break;
            out.append(m_arquivo.data() + o, quanto);
            pos += quanto;
            n -= quanto;
        }
        return out.size();
    }

private:
    std::string_view m_arquivo;
    std::vector<size_t> m_setores;
    size_t m_unidade = 512, m_tamanho = 0;
};

class Composto {
public:
    explicit Composto(std::string_view b) : m_b(b) {}

    struct Entrada {
        std::string nome; // ASCII; other characters as '?'
        uint32_t tipo = 0, inicio = 0, tamanho = 0;
    };

    bool abre() {
        if (m_b.size() < 512 || m_b.substr(0, 8) != std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
            return false;
        const uint32_t deslocamento = u16(m_b, 0x1E);
        if (deslocamento != 9 && deslocamento != 12) return false;
        m_setor = size_t(1) << deslocamento;
        if (m_b.size() < 2 * m_setor) return false; // a header and at least one sector
        m_setores = m_b.size() / m_setor - 1; // the header takes the first sector's place
        const uint32_t nFat = u32(m_b, 0x2C);
        if (nFat == 0 || nFat > m_setores) return false;
        std::vector<uint32_t> setoresFat;
        for (size_t i = 0; i < 109 && setoresFat.size() < nFat; ++i)
            setoresFat.push_back(u32(m_b, 0x4C + 4 * i));
        uint32_t difat = u32(m_b, 0x44);
        for (size_t passos = 0; setoresFat.size() < nFat && difat < m_setores && passos <= m_setores; ++passos) {
            const size_t base = (size_t(difat) + 1) * m_setor;
            for (size_t i = 0; i + 1 < m_setor / 4 && setoresFat.size() < nFat; ++i)
                setoresFat.push_back(u32(m_b, base + 4 * i));
            difat = u32(m_b, base + m_setor - 4);
        }
        m_fat.reserve(setoresFat.size() * (m_setor / 4));
        for (uint32_t s : setoresFat) {
            if (s >= m_setores) return false;
            const size_t base = (size_t(s) + 1) * m_setor;
            for (size_t i = 0; i < m_setor / 4; ++i)
                m_fat.push_back(u32(m_b, base + 4 * i));
        }
        const Fluxo dir(m_b, cadeia(u32(m_b, 0x30)), m_setor, m_b.size());
        std::string e;
        for (size_t o = 0; dir.copia(o, 128, e) == 128; o += 128) {
            Entrada entrada;
            const uint32_t bytesNome = std::min<uint32_t>(u16(e, 0x40), 64);
            for (uint32_t i = 0; i + 1 < bytesNome && u16(e, i) != 0; i += 2)
                entrada.nome += u16(e, i) < 0x80 ? char(u16(e, i)) : '?';
            entrada.tipo = u8(e, 0x42);
            entrada.inicio = u32(e, 0x74);
            entrada.tamanho = u32(e, 0x78);
            m_entradas.push_back(std::move(entrada));
        }
        return true;
    }

    // The first stream of that name; null when there is none.
    const Entrada* entrada(std::string_view nome) const {
        for (const Entrada& e : m_entradas)
            if (e.tipo == 2 && e.nome == nome) return &e;
        return nullptr;
    }

    // The stream, from the mini stream when it is small.
    Fluxo fluxo(const Entrada& e) const {
        const Entrada* raiz = nullptr;
        for (const Entrada& x : m_entradas)
            if (x.tipo == 5) {
                raiz = &x;
                break;
            }
        if (e.tamanho >= u32(m_b, 0x38) || !raiz) return Fluxo(m_b, cadeia(e.inicio), m_setor, e.tamanho);
        // A small stream lives in 64-byte sectors of the mini stream (the root entry's chain),
        // chained by the mini FAT; a mini sector never crosses a sector of the file.
        const size_t mini = size_t(1) << std::min<uint32_t>(u16(m_b, 0x20), 12);
        const Fluxo fluxoMini(m_b, cadeia(raiz->inicio), m_setor, raiz->tamanho);
        std::string miniFat;
        Fluxo(m_b, cadeia(u32(m_b, 0x3C)), m_setor, m_b.size()).copia(0, size_t(u32(m_b, 0x40)) * m_setor, miniFat);
        const std::vector<size_t> setoresMini = cadeia(raiz->inicio);
        std::vector<size_t> setores;
        uint32_t s = e.inicio;
        for (size_t passos = 0; s < FimDaCadeia && passos <= miniFat.size() / 4; ++passos) {
            const size_t pos = size_t(s) * mini;
            if (pos >= fluxoMini.tamanho() || size_t(s) * 4 + 4 > miniFat.size()) break;
            setores.push_back(setoresMini[pos / m_setor] + pos % m_setor);
            s = u32(miniFat, size_t(s) * 4);
        }
        return Fluxo(m_b, std::move(setores), mini, e.tamanho);
    }

private:
    // The file offsets of the chain from `inicio`; a broken or looping chain stops.
    std::vector<size_t> cadeia(uint32_t inicio) const {
        std::vector<size_t> out;
        uint32_t s = inicio;
        for (size_t passos = 0; s < FimDaCadeia && passos <= m_setores; ++passos) {
            if (s >= m_setores || s >= m_fat.size()) break;
            out.push_back((size_t(s) + 1) * m_setor);
            s = m_fat[s];
        }
        return out;
    }

    std::string_view m_b;
    size_t m_setor = 512, m_setores = 0;
    std::vector<uint32_t> m_fat;
    std::vector<Entrada> m_entradas;
};

// The records of a workbook stream from a position, one at a time: type and data (a record holds
// at most 8,224 bytes).
class Registros {
public:
    Registros(const Fluxo& f, size_t pos) : m_f(f), m_pos(pos) {}
    bool proximo() {
        std::string cabeca;
        if (m_f.copia(m_pos, 4, cabeca) < 4) return false;
        tipo = u16(cabeca, 0);
        const size_t n = u16(cabeca, 2);
        if (m_f.copia(m_pos + 4, n, dados) < n) return false;
        m_pos += 4 + n;
        return true;
    }
    uint32_t tipo = 0;
    std::string dados;

private:
    const Fluxo& m_f;
    size_t m_pos;
};

// ---- Texts of BIFF records, as UTF-8 (without Qt: the child process reads them) -----------------

void poeUtf8(std::string& s, uint32_t c) {
    if (c < 0x80) {
        s += char(c);
    } else if (c < 0x800) {
        s += char(0xC0 | (c >> 6));
        s += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        s += char(0xE0 | (c >> 12));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    } else {
        s += char(0xF0 | (c >> 18));
        s += char(0x80 | ((c >> 12) & 0x3F));
        s += char(0x80 | ((c >> 6) & 0x3F));
        s += char(0x80 | (c & 0x3F));
    }
}

// Windows-1252's bytes 0x80-0x9F (BIFF5 texts); the rest is Latin-1.
constexpr uint16_t Cp1252[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                 0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

// A text's characters from `o` on: `n` of them, 16-bit (UTF-16LE) or compressed (one byte each:
// Latin-1 in BIFF8, Windows-1252 in BIFF5), appended as UTF-8 and as UTF-16 code units. Returns
// the offset after the last character read (fewer when the data ends).
size_t leCaracteres(std::string_view d, size_t o, size_t n, bool largos, bool cp1252, std::string& utf8,
                    std::u16string* utf16 = nullptr) {
    for (size_t i = 0; i < n; ++i) {
        uint32_t c;
        if (largos) {
            if (o + 2 > d.size()) break;
            c = u16(d, o);
            o += 2;
            if (c >= 0xD800 && c < 0xDC00 && o + 2 <= d.size() && u16(d, o) >= 0xDC00 && u16(d, o) < 0xE000) {
                const uint32_t baixo = u16(d, o);
                o += 2;
                ++i;
                if (utf16) *utf16 += char16_t(c), *utf16 += char16_t(baixo);
                poeUtf8(utf8, 0x10000 + ((c - 0xD800) << 10) + (baixo - 0xDC00));
                continue;
            }
        } else {
            if (o + 1 > d.size()) break;
            c = u8(d, o++);
            if (cp1252 && c >= 0x80 && c < 0xA0) c = Cp1252[c - 0x80];
        }
        if (c >= 0xD800 && c < 0xE000) c = 0xFFFD;
        if (utf16) *utf16 += char16_t(c);
        poeUtf8(utf8, c);
    }
    return o;
}

// ---- The child's encoding ------------------------------------------------------------------------
// One status byte, then records of a row (4 bytes), a column (2), a type (1) and the value: 8
// bytes for a number, 1 for a truth value, or a 4-byte length and UTF-8 text. Little-endian. A
// sheet record gives in its row the sheet's place and in its column its marks (1: the one read,
// 2: it has cells while the one read has none), then its name. Sheet records come first, in order.
enum Estado : char { Lida = 0, Invalida = 1, ComSenha = 2, Grande = 3, Ilegivel = 4 };
enum Tipo : char { Inteiro = 1, Real = 2, Texto = 3, Data = 4, DataSerial = 5, Booleano = 6, Planilha = 7 };
constexpr uint64_t Marca_Lida = 1, Marca_ComDados = 2;

void poeInt(std::string& s, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
        s += char((v >> (8 * i)) & 0xFF);
}
uint64_t leInt(std::string_view s, size_t& o, int bytes, bool& ok) {
    if (!ok || o + size_t(bytes) > s.size()) {
        ok = false;
        return 0;
    }
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i)
        v |= uint64_t(uint8_t(s[o + size_t(i)])) << (8 * i);
    o += size_t(bytes);
    return v;
}
void poeTexto(std::string& out, uint64_t linha, uint64_t coluna, char tipo, std::string_view texto) {
    poeInt(out, linha, 4);
    poeInt(out, coluna, 2);
    out += tipo;
    poeInt(out, texto.size(), 4);
    out.append(texto);
}
void poeReal(std::string& out, uint64_t linha, uint64_t coluna, char tipo, double v) {
    poeInt(out, linha, 4);
    poeInt(out, coluna, 2);
    out += tipo;
    uint64_t bits;
    std::memcpy(&bits, &v, 8);
    poeInt(out, bits, 8);
}

// Closes the workbook on whichever return extraiXls takes.
struct Pasta {
    const void* h = nullptr;
    ~Pasta() {
        if (h) freexl_close(h);
    }
};

// ---- A worksheet's own records -------------------------------------------------------------------

// A formula cell's stored result.
struct Resultado {
    uint32_t linha = 0, coluna = 0;
    char tipo = 0; // Real, DataSerial, Texto or Booleano
    double numero = 0;
    std::string texto;
};

struct Folha {
    std::vector<Resultado> formulas;
    bool temCelulas = false;    // any cell record at all
    uint64_t linhasDitas = 0, colunasDitas = 0; // its DIMENSIONS record
};

bool ehData(const GlobaisXls& g, uint32_t xf) {
    if (xf >= g.formatoXf.size()) return false;
    const int id = g.formatoXf[xf];
    const auto it = g.formatos.find(id);
    return formatoDeData(id, it == g.formatos.end() ? std::u16string_view() : std::u16string_view(it->second));
}

// The sheet's formula results (at most `maximo` of them) and whether it has cells.
Folha leFolha(const Fluxo& livro, const GlobaisXls& g, size_t posicao, size_t maximo) {
    Folha f;
    Registros r(livro, posicao);
    if (!r.proximo() || r.tipo != 0x0809) return f;
    Resultado* esperaTexto = nullptr; // a text formula's result comes in the STRING record after it
    bool continuaTexto = false;
    size_t faltam = 0; // characters of that text still to come in CONTINUE records
    while (r.proximo()) {
        const std::string_view d = r.dados;
        switch (r.tipo) {
        case 0x000A: // EOF
            return f;
        case 0x0200: // DIMENSIONS
            if (g.biff8) {
                f.linhasDitas = u32(d, 4) > u32(d, 0) ? u32(d, 4) - u32(d, 0) : 0;
                f.colunasDitas = u16(d, 10) > u16(d, 8) ? u16(d, 10) - u16(d, 8) : 0;
            } else {
                f.linhasDitas = u16(d, 2) > u16(d, 0) ? u16(d, 2) - u16(d, 0) : 0;
                f.colunasDitas = u16(d, 6) > u16(d, 4) ? u16(d, 6) - u16(d, 4) : 0;
            }
            break;
        case 0x00FD: // LABELSST
        case 0x0204: // LABEL
        case 0x0203: // NUMBER
        case 0x027E: // RK
        case 0x00BD: // MULRK
        case 0x0205: // BOOLERR
        case 0x00D6: // RSTRING
            f.temCelulas = true;
            break;
        case 0x0006: { // FORMULA: row, column, format, result (8 bytes)
            f.temCelulas = true;
            esperaTexto = nullptr;
            continuaTexto = false;
            if (d.size() < 14 || f.formulas.size() >= maximo) break;
            Resultado x;
            x.linha = u16(d, 0);
            x.coluna = u16(d, 2);
            if (u16(d, 12) != 0xFFFF) {
                x.numero = f64(d, 6);
                x.tipo = ehData(g, u16(d, 4)) ? DataSerial : Real;
            } else if (u8(d, 6) == 0) { // text: in the STRING record that follows
                x.tipo = Texto;
            } else if (u8(d, 6) == 1) {
                x.tipo = Booleano;
                x.numero = u8(d, 8) ? 1 : 0;
            } else {
                break; // an error, or an empty text
            }
            f.formulas.push_back(std::move(x));
            if (f.formulas.back().tipo == Texto) esperaTexto = &f.formulas.back();
            break;
        }
        case 0x0207: // STRING: a text formula's result
            if (esperaTexto) {
                const size_t n = u16(d, 0);
                if (g.biff8) {
                    const bool largos = u8(d, 2) & 1;
                    const size_t fim = leCaracteres(d, 3, n, largos, false, esperaTexto->texto);
                    faltam = n - std::min(n, (fim - 3) / (largos ? 2 : 1));
                } else {
                    leCaracteres(d, 2, n, false, true, esperaTexto->texto);
                    faltam = 0;
                }
                continuaTexto = faltam > 0;
                if (!continuaTexto) esperaTexto = nullptr;
            }
            break;
        case 0x003C: // CONTINUE: the rest of a long text, after a byte saying its width
            if (continuaTexto && esperaTexto && !d.empty()) {
                const bool largos = u8(d, 0) & 1;
                const size_t fim = leCaracteres(d, 1, faltam, largos, false, esperaTexto->texto);
                faltam -= std::min(faltam, (fim - 1) / (largos ? 2 : 1));
                if (faltam == 0) continuaTexto = false, esperaTexto = nullptr;
            }
            break;
        default:
            break;
        }
    }
    return f;
}

// A FreeXL error as the box names it.
std::string motivoFreexl(int codigo) {
    switch (codigo) {
    case FREEXL_INVALID_CFBF_HEADER:
    case FREEXL_CFBF_INVALID_SIGNATURE:
    case FREEXL_CFBF_INVALID_SECTOR_SIZE:
        return "o cabeçalho do arquivo composto não é válido";
    case FREEXL_CFBF_READ_ERROR:
    case FREEXL_CFBF_SEEK_ERROR:
        return "o arquivo termina antes do que ele mesmo diz ter";
    case FREEXL_CFBF_EMPTY_FAT_CHAIN:
    case FREEXL_CFBF_ILLEGAL_FAT_ENTRY:
    case FREEXL_INVALID_MINI_STREAM:
    case FREEXL_CFBF_ILLEGAL_MINI_FAT_ENTRY:
        return "a tabela de alocação do arquivo está danificada";
    case FREEXL_BIFF_INVALID_BOF:
    case FREEXL_BIFF_WORKBOOK_NOT_FOUND:
        return "o arquivo não contém uma pasta de trabalho do Excel que o leitor reconheça";
    case FREEXL_BIFF_INVALID_SST:
    case FREEXL_BIFF_ILLEGAL_SST_INDEX:
        return "a tabela de textos da pasta de trabalho está danificada";
    case FREEXL_UNSUPPORTED_CHARSET:
    case FREEXL_INVALID_CHARACTER:
        return "a pasta de trabalho usa uma codificação de caracteres que o leitor não converte";
    case FREEXL_CRAFTED_FILE:
        return "a estrutura da pasta de trabalho está gravemente danificada";
    default:
        return "o leitor de planilhas recusou o arquivo (código " + std::to_string(codigo) + ")";
    }
}

std::string ilegivel(const std::string& motivo) {
    std::string out(1, Ilegivel);
    poeInt(out, motivo.size(), 4);
    return out + motivo;
}

} // namespace

GlobaisXls leGlobaisXls(std::string_view arquivo) {
    GlobaisXls g;
    Composto c(arquivo);
    if (!c.abre()) return g;
    // An Office document saved with a password is this encrypted package, whatever it was.
    if (c.entrada("EncryptedPackage") || c.entrada("EncryptionInfo")) {
        g.valido = g.senha = true;
        return g;
    }
    const Composto::Entrada* e = c.entrada("Workbook");
    if (!e) e = c.entrada("Book");
    if (!e) return g;
    const Fluxo livro = c.fluxo(*e);
    Registros r(livro, 0);
    if (!r.proximo() || r.tipo != 0x0809) return g; // a workbook stream begins with BOF
    g.valido = true;
    g.biff8 = u16(r.dados, 0) == 0x0600;
    while (r.proximo()) {
        const std::string_view d = r.dados;
        if (r.tipo == 0x000A) break;      // EOF of the globals
        if (r.tipo == 0x002F) g.senha = true; // FILEPASS
        if (r.tipo == 0x003D && d.size() >= 12) g.abaAtiva = int(u16(d, 10)); // WINDOW1: itabCur
        if (r.tipo == 0x0022) g.data1904 = u16(d, 0) == 1;                      // DATEMODE
        if (r.tipo == 0x00E0 && g.formatoXf.size() < 65536) g.formatoXf.push_back(uint16_t(u16(d, 2))); // XF
        if (r.tipo == 0x041E && g.formatos.size() < 65536) { // FORMAT: its number and code
            std::string utf8;
            std::u16string codigo;
            if (g.biff8)
                leCaracteres(d, 5, u16(d, 2), u8(d, 4) & 1, false, utf8, &codigo);
            else
                leCaracteres(d, 3, u8(d, 2), false, true, utf8, &codigo);
            g.formatos[int(u16(d, 0))] = std::move(codigo);
        }
        if (r.tipo == 0x0085 && g.folhas.size() < size_t(Max_Planilhas)) { // BOUNDSHEET
            GlobaisXls::Folha f;
            f.posicao = u32(d, 0);
            f.tipo = int(u8(d, 5));
            if (g.biff8)
                leCaracteres(d, 8, u8(d, 6), u8(d, 7) & 1, false, f.nome);
            else
                leCaracteres(d, 7, u8(d, 6), false, true, f.nome);
            g.folhas.push_back(std::move(f));
        }
    }
    return g;
}

std::string extraiXls(const std::string& caminho, int planilha) {
    // Plain stdio: the child of a threaded program keeps to calls that take no lock another
    // thread might have held.
    std::string bytes;
    if (std::FILE* f = std::fopen(caminho.c_str(), "rb")) {
        char bloco[65536];
        for (size_t n; (n = std::fread(bloco, 1, sizeof bloco, f)) > 0 && bytes.size() <= size_t(Max_Bytes_Xls);)
            bytes.append(bloco, n);
        std::fclose(f);
    } else {
        return std::string(1, Invalida);
    }
    const GlobaisXls g = leGlobaisXls(bytes);
    if (g.senha) return std::string(1, ComSenha);

    // The worksheets (a chart or a module has no cells), the one to read, and its formulas.
    std::vector<size_t> planilhas;
    for (size_t i = 0; i < g.folhas.size(); ++i)
        if (g.folhas[i].tipo == 0) planilhas.push_back(i);
    size_t escolhida = 0;
    const bool ativa = planilha < 0 || size_t(planilha) >= planilhas.size();
    if (!ativa) {
        escolhida = size_t(planilha);
    } else {
        for (size_t k = 0; k < planilhas.size(); ++k)
            if (planilhas[k] == size_t(g.abaAtiva)) escolhida = k;
    }
    Folha folha;
    std::vector<bool> comDados(planilhas.size(), false);
    if (g.valido && !planilhas.empty()) {
        Composto c(bytes);
        c.abre();
        const Composto::Entrada* e = c.entrada("Workbook");
        if (!e) e = c.entrada("Book");
        if (e) {
            const Fluxo livro = c.fluxo(*e);
            folha = leFolha(livro, g, g.folhas[planilhas[escolhida]].posicao, size_t(Max_Celulas));
            // An empty active sheet: which of the others have cells.
            if (!folha.temCelulas && ativa)
                for (size_t k = 0; k < planilhas.size(); ++k)
                    if (k != escolhida) comDados[k] = leFolha(livro, g, g.folhas[planilhas[k]].posicao, 0).temCelulas;
        }
    }
    std::string().swap(bytes);

    Pasta p;
    // A failed open may still hand back a half-made workbook: the guard closes it too.
    // FreeXL does not always say that an allocation failed; the allocator's errno does.
    errno = 0;
    const int aberto = freexl_open(caminho.c_str(), &p.h);
    // FreeXL holds 16 bytes for each cell the sheet says it has: past the child's memory that is a
    // workbook too big to read; any other failure is a workbook it cannot read.
    const bool ditaGrande = folha.linhasDitas * folha.colunasDitas > uint64_t(Max_Celulas) * 2;
    if (aberto != FREEXL_OK) {
        if ((aberto == FREEXL_INSUFFICIENT_MEMORY || errno == ENOMEM) && ditaGrande) return std::string(1, Grande);
        return ilegivel(motivoFreexl(aberto));
    }
    // When an allocation fails deep in its reading, FreeXL 1.0 ends with "success" and no workbook.
    if (!p.h) {
        if (errno == ENOMEM && ditaGrande) return std::string(1, Grande);
        return ilegivel("o leitor de planilhas não conseguiu montar a pasta de trabalho");
    }
    unsigned int info = 0;
    if (freexl_get_info(p.h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return std::string(1, ComSenha);
    if (freexl_get_info(p.h, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info < 1)
        return ilegivel("a pasta de trabalho não tem planilhas que o leitor reconheça");
    // FreeXL's sheet of the same name; by its place when the names are not known.
    unsigned aba = unsigned(escolhida);
    if (escolhida < planilhas.size())
        for (unsigned k = 0; k < info; ++k) {
            const char* nome = nullptr;
            if (freexl_get_worksheet_name(p.h, static_cast<unsigned short>(k), &nome) == FREEXL_OK && nome &&
                g.folhas[planilhas[escolhida]].nome == nome) {
                aba = k;
                break;
            }
        }
    if (aba >= info) aba = 0;
    if (freexl_select_active_worksheet(p.h, static_cast<unsigned short>(aba)) != FREEXL_OK &&
        freexl_select_active_worksheet(p.h, 0) != FREEXL_OK)
        return ilegivel("a planilha escolhida não pôde ser aberta");
    unsigned int linhas = 0;
    unsigned short colunas = 0;
    if (freexl_worksheet_dimensions(p.h, &linhas, &colunas) != FREEXL_OK)
        return ilegivel("as dimensões da planilha não puderam ser lidas");
    if (linhas > unsigned(Max_Linhas) || colunas > Max_Colunas) return std::string(1, Grande);
    std::string out(1, Lida);
    for (size_t k = 0; k < planilhas.size(); ++k)
        poeTexto(out, k, (k == escolhida ? Marca_Lida : 0) | (comDados[k] ? Marca_ComDados : 0), Planilha,
                 g.folhas[planilhas[k]].nome);
    // The formula results first: FreeXL's own value of a cell, read after, is the one kept.
    for (const Resultado& x : folha.formulas) {
        if (x.tipo == Texto)
            poeTexto(out, x.linha, x.coluna, Texto, x.texto);
        else if (x.tipo == Booleano)
            poeTexto(out, x.linha, x.coluna, Booleano, x.numero != 0 ? "1" : "0");
        else
            poeReal(out, x.linha, x.coluna, x.tipo, x.tipo == DataSerial && g.data1904 ? x.numero + Dias_1904 : x.numero);
    }
    qint64 preenchidas = qint64(folha.formulas.size());
    for (unsigned int l = 0; l < linhas; ++l)
        for (unsigned short c = 0; c < colunas; ++c) {
            FreeXL_CellValue v;
            if (freexl_get_cell_value(p.h, l, c, &v) != FREEXL_OK) continue;
            char tipo = 0;
            switch (v.type) {
            case FREEXL_CELL_INT:
                tipo = Inteiro;
                break;
            case FREEXL_CELL_DOUBLE:
                tipo = Real;
                break;
            case FREEXL_CELL_TEXT:
            case FREEXL_CELL_SST_TEXT:
            case FREEXL_CELL_TIME:
                tipo = v.value.text_value ? Texto : 0;
                break;
            case FREEXL_CELL_DATE:
            case FREEXL_CELL_DATETIME:
                tipo = v.value.text_value ? Data : 0;
                break;
            default:
                break;
            }
            if (!tipo) continue;
            if (++preenchidas > Max_Celulas) return std::string(1, Grande);
            if (tipo == Inteiro) {
                poeInt(out, l, 4);
                poeInt(out, c, 2);
                out += tipo;
                poeInt(out, uint64_t(int64_t(v.value.int_value)), 8);
            } else if (tipo == Real) {
                poeReal(out, l, c, Real, v.value.double_value);
            } else {
                poeTexto(out, l, c, tipo, v.value.text_value);
            }
        }
    return out;
}

Leitura decodificaXls(std::string_view dados) {
    Leitura r;
    const QString invalida = QStringLiteral("O arquivo não é uma planilha do Excel (.xls) válida.");
    if (dados.empty()) {
        r.erro = invalida;
        return r;
    }
    switch (dados[0]) {
    case Lida:
        break;
    case ComSenha:
        r.erro = QStringLiteral("A planilha está protegida por senha.");
        return r;
    case Grande:
        r.erro = QStringLiteral("A planilha é grande demais para a importação.");
        return r;
    case Ilegivel: {
        size_t o = 1;
        bool ok = true;
        const uint64_t n = leInt(dados, o, 4, ok);
        r.erro = ok && n <= dados.size() - o && n <= 4096
                     ? QStringLiteral("A planilha não pôde ser lida: ") +
                           QString::fromUtf8(dados.data() + o, qsizetype(n)) + QLatin1Char('.')
                     : invalida;
        return r;
    }
    default:
        r.erro = invalida;
        return r;
    }
    Coletor col(orcamentoDoArquivo(qint64(dados.size())));
    bool ok = true;
    for (size_t o = 1; o < dados.size() && ok;) {
        const qint64 l = qint64(leInt(dados, o, 4, ok));
        const qint64 c = qint64(leInt(dados, o, 2, ok));
        const uint64_t tipo = leInt(dados, o, 1, ok);
        QString texto;
        if (tipo == Inteiro) {
            texto = QString::number(qint64(leInt(dados, o, 8, ok)));
        } else if (tipo == Real || tipo == DataSerial) {
            const uint64_t bits = leInt(dados, o, 8, ok);
            double v;
            std::memcpy(&v, &bits, 8);
            texto = tipo == Real ? formataNumero(v) : formataDataSerial(v);
        } else if (tipo == Texto || tipo == Data || tipo == Booleano || tipo == Planilha) {
            const uint64_t n = leInt(dados, o, 4, ok);
            if (!ok || n > dados.size() - o || n > uint64_t(Max_Texto_Celula) * 4) {
                ok = false;
                break;
            }
            texto = QString::fromUtf8(dados.data() + o, qsizetype(n));
            o += size_t(n);
            if (tipo == Data) texto = formataDataIso(texto);
            if (tipo == Booleano) texto = texto == QLatin1String("1") ? QStringLiteral("VERDADEIRO") : QStringLiteral("FALSO");
            if (tipo == Planilha) {
                // The sheets come first, each in its place.
                if (l != r.planilhas.size() || r.planilhas.size() >= Max_Planilhas) {
                    ok = false;
                    break;
                }
                r.planilhas << texto;
                if (c & Marca_Lida) r.planilha = int(l);
                if (c & Marca_ComDados) r.outrasComDados << int(l);
                continue;
            }
        } else {
            ok = false;
        }
        if (ok && !col.poe(l, c, texto)) break;
    }
    if (!ok) {
        r.erro = invalida;
        return r;
    }
    Leitura t = col.tabela();
    t.planilhas = r.planilhas;
    t.planilha = r.planilha;
    if (t.ok() && t.tabela.linhas.isEmpty()) t.outrasComDados = r.outrasComDados;
    return t;
}

Leitura carregaXls(const QString& arquivo, int planilha) {
    Leitura r;
    if (!QFile::exists(arquivo)) {
        r.erro = QStringLiteral("O arquivo não existe.");
        return r;
    }
    if (ehZip(arquivo)) return carregaXlsx(arquivo, planilha); // a newer workbook (or an .ods) under the old name
    if (QFileInfo(arquivo).size() > Max_Bytes_Xls) {
        r.erro = QStringLiteral("A planilha é grande demais para a importação.");
        return r;
    }
    const std::string caminho = QFile::encodeName(arquivo).toStdString();
    // FreeXL holds 16 bytes for every cell of the stated dimensions: the limit admits far more
    // than Max_Celulas, and far less than a sheet of 65,536 x 256 that a crafted file may claim.
    platform::IsolationLimits limites;
    limites.memoryBytes = 160LL * 1024 * 1024;
    const platform::IsolatedRun run =
        platform::runIsolated([&caminho, planilha] { return extraiXls(caminho, planilha); }, limites);
    switch (run.outcome) {
    case platform::IsolatedRun::Finished:
        if (run.exitCode == 0) return decodificaXls(std::string_view(run.output.constData(), size_t(run.output.size())));
        r.erro = QStringLiteral("A planilha é grande demais para a importação.");
        return r;
    case platform::IsolatedRun::TimedOut:
        r.erro = QStringLiteral("A leitura da planilha passou do tempo permitido e foi interrompida.");
        return r;
    case platform::IsolatedRun::TooMuchOutput:
        r.erro = QStringLiteral("A planilha é grande demais para a importação.");
        return r;
    case platform::IsolatedRun::Crashed:
        r.erro = QStringLiteral("O arquivo não é uma planilha do Excel (.xls) válida: o leitor de planilhas "
                                "falhou ao lê-lo (sinal %1).").arg(run.signal);
        return r;
    default:
        r.erro = QStringLiteral("Não foi possível iniciar a leitura da planilha.");
        return r;
    }
}

} // namespace importacao
