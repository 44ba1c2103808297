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

// ---- The compound file (OLE2) and the workbook globals -----------------------------------------

uint32_t u16(std::string_view b, size_t o) {
    return o + 2 <= b.size() ? uint32_t(uint8_t(b[o])) | uint32_t(uint8_t(b[o + 1])) << 8 : 0;
}
uint32_t u32(std::string_view b, size_t o) {
    return o + 4 <= b.size() ? u16(b, o) | u16(b, o + 2) << 16 : 0xFFFFFFFF;
}

constexpr uint32_t FimDaCadeia = 0xFFFFFFFA; // this and above: end of chain, free, special
// Only the start of the workbook stream is needed: its first records hold the window and the
// encryption marks.
constexpr size_t Max_Globais = 1 << 20;

class Composto {
public:
    explicit Composto(std::string_view b) : m_b(b) {}

    bool abre() {
        if (m_b.size() < 512 || m_b.substr(0, 8) != std::string_view("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8))
            return false;
        const uint32_t deslocamento = u16(m_b, 0x1E);
        if (deslocamento != 9 && deslocamento != 12) return false;
        m_setor = size_t(1) << deslocamento;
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
        return true;
    }

    // The bytes of the chain from `inicio`, at most `tamanho`; a broken or looping chain stops.
    std::string cadeia(uint32_t inicio, size_t tamanho) const {
        std::string out;
        uint32_t s = inicio;
        for (size_t passos = 0; s < FimDaCadeia && out.size() < tamanho && passos <= m_setores; ++passos) {
            if (s >= m_setores || s >= m_fat.size()) break;
            const std::string_view setor = m_b.substr((size_t(s) + 1) * m_setor, m_setor);
            out.append(setor.substr(0, std::min(setor.size(), tamanho - out.size())));
            s = m_fat[s];
        }
        return out;
    }

    // The start of the stream named "Workbook" (or "Book", BIFF5), from the mini stream when it
    // is small.
    std::string livro(size_t maximo) const {
        const std::string dir = cadeia(u32(m_b, 0x30), m_b.size());
        struct Entrada {
            uint32_t inicio = 0, tamanho = 0;
            bool achada = false;
        } raiz, livro;
        for (size_t o = 0; o + 128 <= dir.size(); o += 128) {
            const std::string_view e(dir.data() + o, 128);
            const uint32_t tipo = uint8_t(e[0x42]);
            const uint32_t bytesNome = std::min<uint32_t>(u16(e, 0x40), 64);
            std::string nome;
            for (uint32_t i = 0; i + 1 < bytesNome && u16(e, i) != 0; i += 2)
                nome += u16(e, i) < 0x80 ? char(u16(e, i)) : '?';
            const Entrada atual{u32(e, 0x74), u32(e, 0x78), true};
            if (tipo == 5 && !raiz.achada) raiz = atual;
            if (tipo == 2 && !livro.achada && (nome == "Workbook" || nome == "Book")) livro = atual;
        }
        if (!livro.achada) return {};
        const size_t tamanho = std::min<size_t>(livro.tamanho, maximo);
        if (livro.tamanho >= u32(m_b, 0x38) || !raiz.achada) return cadeia(livro.inicio, tamanho);
        // A small stream lives in 64-byte sectors of the mini stream, chained by the mini FAT.
        const size_t mini = size_t(1) << std::min<uint32_t>(u16(m_b, 0x20), 12);
        const std::string fluxo = cadeia(raiz.inicio, std::min<size_t>(raiz.tamanho, m_b.size()));
        const std::string miniFat = cadeia(u32(m_b, 0x3C), size_t(u32(m_b, 0x40)) * m_setor);
        std::string out;
        uint32_t s = livro.inicio;
        for (size_t passos = 0; s < FimDaCadeia && out.size() < tamanho && passos <= miniFat.size() / 4; ++passos) {
            if (size_t(s) * mini >= fluxo.size() || size_t(s) * 4 + 4 > miniFat.size()) break;
            out.append(std::string_view(fluxo).substr(size_t(s) * mini, std::min(mini, tamanho - out.size())));
            s = u32(miniFat, size_t(s) * 4);
        }
        return out;
    }

private:
    std::string_view m_b;
    size_t m_setor = 512, m_setores = 0;
    std::vector<uint32_t> m_fat;
};

// ---- The child's encoding ------------------------------------------------------------------------
// One status byte, then per non-empty cell: row (4 bytes), column (2), FreeXL's type (1) and the
// value: 8 bytes for a number, or a 4-byte length and UTF-8 text. Little-endian.
enum Estado : char { Lida = 0, Invalida = 1, ComSenha = 2, Grande = 3 };
enum Tipo : char { Inteiro = 1, Real = 2, Texto = 3, Data = 4 };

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

struct Pasta {
    const void* h = nullptr;
    ~Pasta() {
        if (h) freexl_close(h);
    }
};

} // namespace

GlobaisXls leGlobaisXls(std::string_view arquivo) {
    GlobaisXls g;
    Composto c(arquivo);
    if (!c.abre()) return g;
    const std::string s = c.livro(Max_Globais);
    if (s.size() < 4 || u16(s, 0) != 0x0809) return g; // a workbook stream begins with BOF
    g.valido = true;
    for (size_t o = 0; o + 4 <= s.size();) {
        const uint32_t tipo = u16(s, o), tamanho = u16(s, o + 2);
        if (o + 4 + tamanho > s.size()) break;
        if (tipo == 0x002F) g.senha = true;                       // FILEPASS
        if (tipo == 0x003D && tamanho >= 12) g.abaAtiva = int(u16(s, o + 4 + 10)); // WINDOW1: itabCur
        if (tipo == 0x000A && o > 0) break;                       // EOF of the globals
        o += 4 + tamanho;
    }
    return g;
}

std::string extraiXls(const std::string& caminho) {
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
    std::string().swap(bytes);
    if (g.senha) return std::string(1, ComSenha);

    Pasta p;
    // A failed open may still hand back a half-made workbook: the guard closes it too.
    // FreeXL does not always say that an allocation failed; the allocator's errno does.
    errno = 0;
    const int aberto = freexl_open(caminho.c_str(), &p.h);
    if (aberto != FREEXL_OK)
        return std::string(1, aberto == FREEXL_INSUFFICIENT_MEMORY || errno == ENOMEM ? Grande : Invalida);
    // When an allocation fails deep in its reading, FreeXL 1.0 ends with "success" and no workbook.
    if (!p.h) return std::string(1, Grande);
    unsigned int info = 0;
    if (freexl_get_info(p.h, FREEXL_BIFF_PASSWORD, &info) == FREEXL_OK && info == FREEXL_BIFF_OBFUSCATED)
        return std::string(1, ComSenha);
    if (freexl_get_info(p.h, FREEXL_BIFF_SHEET_COUNT, &info) != FREEXL_OK || info < 1)
        return std::string(1, Invalida);
    const unsigned aba = g.abaAtiva >= 0 && unsigned(g.abaAtiva) < info ? unsigned(g.abaAtiva) : 0;
    if (freexl_select_active_worksheet(p.h, static_cast<unsigned short>(aba)) != FREEXL_OK &&
        freexl_select_active_worksheet(p.h, 0) != FREEXL_OK)
        return std::string(1, Invalida);
    unsigned int linhas = 0;
    unsigned short colunas = 0;
    if (freexl_worksheet_dimensions(p.h, &linhas, &colunas) != FREEXL_OK) return std::string(1, Invalida);
    if (linhas > unsigned(Max_Linhas) || colunas > Max_Colunas) return std::string(1, Grande);
    std::string out(1, Lida);
    qint64 preenchidas = 0;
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
            poeInt(out, l, 4);
            poeInt(out, c, 2);
            out += tipo;
            if (tipo == Inteiro) {
                poeInt(out, uint64_t(int64_t(v.value.int_value)), 8);
            } else if (tipo == Real) {
                uint64_t bits;
                std::memcpy(&bits, &v.value.double_value, 8);
                poeInt(out, bits, 8);
            } else {
                const size_t n = std::strlen(v.value.text_value);
                poeInt(out, n, 4);
                out.append(v.value.text_value, n);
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
        } else if (tipo == Real) {
            const uint64_t bits = leInt(dados, o, 8, ok);
            double v;
            std::memcpy(&v, &bits, 8);
            texto = formataNumero(v);
        } else if (tipo == Texto || tipo == Data) {
            const uint64_t n = leInt(dados, o, 4, ok);
            if (!ok || n > dados.size() - o || n > uint64_t(Max_Texto_Celula) * 4) {
                ok = false;
                break;
            }
            texto = QString::fromUtf8(dados.data() + o, qsizetype(n));
            o += size_t(n);
            if (tipo == Data) texto = formataDataIso(texto);
        } else {
            ok = false;
        }
        if (ok && !col.poe(l, c, texto)) break;
    }
    if (!ok) {
        r.erro = invalida;
        return r;
    }
    return col.tabela();
}

Leitura carregaXls(const QString& arquivo) {
    Leitura r;
    if (!QFile::exists(arquivo)) {
        r.erro = QStringLiteral("O arquivo não existe.");
        return r;
    }
    if (ehZip(arquivo)) return carregaXlsx(arquivo); // a newer workbook (or an .ods) under the old name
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
        platform::runIsolated([&caminho] { return extraiXls(caminho); }, limites);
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
