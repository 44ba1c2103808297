#include "transfer/export/xls_writer.h"

#include <QHash>
#include <QtEndian>
#include <vector>

namespace exportacao {

namespace {

constexpr quint32 EndOfChain = 0xFFFFFFFE, FreeSect = 0xFFFFFFFF, FatSect = 0xFFFFFFFD, DifSect = 0xFFFFFFFC,
                  NoStream = 0xFFFFFFFF;
constexpr int Setor = 512;
// Largest data part of a BIFF8 record.
constexpr int MaxRegistro = 8224;

void u8(QByteArray& b, quint8 v) {
    b.append(char(v));
}
void u16(QByteArray& b, quint16 v) {
    char x[2];
    qToLittleEndian(v, x);
    b.append(x, 2);
}
void u32(QByteArray& b, quint32 v) {
    char x[4];
    qToLittleEndian(v, x);
    b.append(x, 4);
}
void registro(QByteArray& b, quint16 tipo, const QByteArray& dados) {
    u16(b, tipo);
    u16(b, quint16(dados.size()));
    b += dados;
}

bool latin1(const QString& s) {
    for (QChar c : s)
        if (c.unicode() > 0xFF) return false;
    return true;
}

// The characters of a string as BIFF8 stores them: one byte each when all fit in Latin-1
// ("compressed"), UTF-16LE otherwise.
void caracteres(QByteArray& b, const QString& s, bool compacto) {
    if (compacto) {
        for (QChar c : s)
            b.append(char(c.unicode()));
    } else {
        for (QChar c : s)
            u16(b, c.unicode());
    }
}

// The distinct cell texts in order of first use, held as their BIFF8 bytes (flag byte and
// characters) in one buffer, with an open-addressing index over them: no second copy as QString.
class Strings {
public:
    quint32 indice(const QString& s) {
        const bool compacto = latin1(s);
        m_tmp.clear();
        u8(m_tmp, compacto ? 0 : 1);
        caracteres(m_tmp, s, compacto);
        const quint32 h = quint32(qHash(m_tmp));
        if ((m_inicio.size() + 1) * 2 > m_slots.size()) cresce();
        const quint32 mask = quint32(m_slots.size() - 1);
        for (quint32 p = h & mask;; p = (p + 1) & mask) {
            const quint32 sl = m_slots[p];
            if (sl == 0) {
                const quint32 i = quint32(m_inicio.size());
                m_slots[p] = i + 1;
                m_inicio.push_back(quint32(m_bytes.size()));
                m_cch.push_back(quint16(s.size()));
                m_hash.push_back(h);
                m_bytes += m_tmp;
                return i;
            }
            const quint32 i = sl - 1;
            if (m_hash[i] == h && tamanho(i) == m_tmp.size() &&
                memcmp(m_bytes.constData() + m_inicio[i], m_tmp.constData(), m_tmp.size()) == 0)
                return i;
        }
    }
    quint32 unicos() const { return quint32(m_inicio.size()); }
    quint16 cch(quint32 i) const { return m_cch[i]; }
    qsizetype tamanho(quint32 i) const {
        const qsizetype fim = i + 1 < m_inicio.size() ? m_inicio[i + 1] : m_bytes.size();
        return fim - m_inicio[i];
    }
    const char* bytes(quint32 i) const { return m_bytes.constData() + m_inicio[i]; }

private:
    void cresce() {
        std::vector<quint32> novo(m_slots.empty() ? 1024 : m_slots.size() * 2, 0);
        const quint32 mask = quint32(novo.size() - 1);
        for (quint32 i = 0; i < m_inicio.size(); ++i) {
            quint32 p = m_hash[i] & mask;
            while (novo[p])
                p = (p + 1) & mask;
            novo[p] = i + 1;
        }
        m_slots.swap(novo);
    }
    QByteArray m_bytes, m_tmp;
    std::vector<quint32> m_inicio, m_hash, m_slots;
    std::vector<quint16> m_cch;
};

// SST and its CONTINUE records. A string's length and flag never split across records; its
// characters split on a character boundary, and the continued part starts with its own flag.
// `ext` receives, for the first string of every bucket of `porBalde`, its offset from the start
// of the returned bytes and from the start of its record.
QByteArray sst(const Strings& st, quint32 total, quint32 porBalde,
               std::vector<std::pair<quint32, quint16>>& ext) {
    QByteArray out;
    QByteArray dados;
    qsizetype inicioRegistro = 0; // offset in `out` of the current record's header
    bool primeiro = true;
    u32(dados, total);
    u32(dados, st.unicos());
    auto fecha = [&] {
        registro(out, primeiro ? 0x00FC : 0x003C, dados);
        primeiro = false;
        dados.clear();
        inicioRegistro = out.size();
    };
    for (quint32 i = 0; i < st.unicos(); ++i) {
        const char* b = st.bytes(i);
        const bool largo = b[0] != 0;
        const int porChar = largo ? 2 : 1;
        int restante = int(st.cch(i));
        const char* chars = b + 1;
        // A string that would run through three records starts a record of its own when two
        // then hold it: FreeXL (our own import's reader) reads no string over three records.
        const qsizetype bytes = 3 + qsizetype(restante) * porChar;
        const qsizetype emDois = (MaxRegistro - dados.size()) + (MaxRegistro - 1) - 2;
        if (dados.size() + 3 + (restante ? porChar : 0) > MaxRegistro ||
            (bytes > emDois && bytes <= 2 * MaxRegistro - 4))
            fecha();
        if (i % porBalde == 0)
            ext.emplace_back(quint32(inicioRegistro + 4 + dados.size()), quint16(4 + dados.size()));
        u16(dados, st.cch(i));
        u8(dados, largo ? 1 : 0);
        for (;;) {
            const int cabem = int((MaxRegistro - dados.size()) / porChar);
            const int n = qMin(cabem, restante);
            dados.append(chars, n * porChar);
            chars += n * porChar;
            restante -= n;
            if (!restante) break;
            fecha();
            u8(dados, largo ? 1 : 0);
        }
    }
    fecha();
    return out;
}

QByteArray bof(quint16 tipo) {
    QByteArray d;
    u16(d, 0x0600);
    u16(d, tipo);
    u16(d, 0x0DBB);
    u16(d, 0x07CC);
    u32(d, 0);
    u32(d, 0x06);
    return d;
}

QByteArray fonte() {
    QByteArray d;
    u16(d, 200); // 10 pt
    u16(d, 0);
    u16(d, 0x7FFF);
    u16(d, 400);
    u16(d, 0);
    u8(d, 0);
    u8(d, 0);
    u8(d, 0);
    u8(d, 0);
    const QString nome = QStringLiteral("Arial");
    u8(d, quint8(nome.size()));
    u8(d, 0);
    caracteres(d, nome, true);
    return d;
}

QByteArray xf(quint16 fonte, quint16 formato, bool estilo, quint8 atributos) {
    QByteArray d;
    u16(d, fonte);
    u16(d, formato);
    u16(d, estilo ? 0xFFF5 : 0x0001); // locked; a style has no parent, a cell's parent is XF 0
    u8(d, 0x20);                      // aligned to the bottom
    u8(d, 0);
    u8(d, 0);
    u8(d, atributos);
    u32(d, 0);
    u32(d, 0);
    u16(d, 0x20C0); // automatic pattern colours
    return d;
}

QByteArray globais(const QString& nomePlanilha, quint32& posBoundsheet) {
    QByteArray g;
    registro(g, 0x0809, bof(0x0005));
    QByteArray d;
    u16(d, 1200); // the strings are Unicode
    registro(g, 0x0042, d);
    d.clear();
    for (quint16 v : {0, 0, 0x4000, 0x2000, 0x0038, 0, 0, 1, 0x0258})
        u16(d, v);
    registro(g, 0x003D, d); // WINDOW1
    d.clear();
    u16(d, 0);
    registro(g, 0x0022, d); // DATEMODE 1900
    for (int i = 0; i < 4; ++i)
        registro(g, 0x0031, fonte());
    // The 15 style XFs every workbook carries, then the one cell XF (index 15): text format "@".
    registro(g, 0x00E0, xf(0, 0, true, 0));
    for (int i = 1; i < 15; ++i)
        registro(g, 0x00E0, xf(i < 3 ? 1 : i < 5 ? 2 : 0, 0, true, 0xF4));
    registro(g, 0x00E0, xf(0, 49, false, 0x04));
    d.clear();
    u16(d, 0x8000);
    u8(d, 0);
    u8(d, 0xFF);
    registro(g, 0x0293, d); // STYLE "Normal"
    d.clear();
    posBoundsheet = quint32(g.size() + 4);
    u32(d, 0); // the sheet's offset, set once the globals are whole
    u8(d, 0);
    u8(d, 0);
    const QString nome = nomePlanilha.left(31);
    const bool compacto = latin1(nome);
    u8(d, quint8(nome.size()));
    u8(d, compacto ? 0 : 1);
    caracteres(d, nome, compacto);
    registro(g, 0x0085, d);
    return g;
}

bool escreve(QIODevice& saida, const QByteArray& b) {
    return saida.write(b) == b.size();
}

// Writes the parts, one after the other, as the only stream, "Workbook", of a version 3
// compound file (the parts are not joined first: a large sheet is not copied once more).
bool compound(QIODevice& saida, const QVector<const QByteArray*>& partes) {
    qsizetype tamanhoStream = 0;
    for (const QByteArray* p : partes)
        tamanhoStream += p->size();
    const quint32 n = quint32((tamanhoStream + Setor - 1) / Setor);
    quint32 k = 1, d = 0;
    for (;;) {
        const quint32 total = n + 1 + k + d;
        const quint32 kk = (total + 127) / 128;
        const quint32 dd = kk > 109 ? (kk - 109 + 126) / 127 : 0;
        if (kk == k && dd == d) break;
        k = kk;
        d = dd;
    }
    const quint32 dir = n, fat0 = n + 1, dif0 = n + 1 + k;

    QByteArray h;
    h.append("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    h.append(16, '\0');
    u16(h, 0x003E);
    u16(h, 0x0003);
    u16(h, 0xFFFE);
    u16(h, 9);
    u16(h, 6);
    h.append(6, '\0');
    u32(h, 0);
    u32(h, k);
    u32(h, dir);
    u32(h, 0);
    u32(h, 4096);
    u32(h, EndOfChain);
    u32(h, 0);
    u32(h, d ? dif0 : EndOfChain);
    u32(h, d);
    for (quint32 i = 0; i < 109; ++i)
        u32(h, i < k ? fat0 + i : FreeSect);
    if (!escreve(saida, h)) return false;

    for (const QByteArray* p : partes)
        if (!escreve(saida, *p)) return false;
    const qsizetype resto = tamanhoStream % Setor;
    if (resto && !escreve(saida, QByteArray(Setor - resto, '\0'))) return false;

    QByteArray e;
    auto entrada = [&e](const QString& nome, quint8 tipo, quint32 filho, quint32 inicio, quint32 tamanho) {
        QByteArray x;
        for (QChar c : nome)
            u16(x, c.unicode());
        x.append(64 - x.size(), '\0');
        u16(x, nome.isEmpty() ? 0 : quint16((nome.size() + 1) * 2));
        u8(x, tipo);
        u8(x, tipo ? 1 : 0);
        u32(x, NoStream);
        u32(x, NoStream);
        u32(x, filho);
        x.append(36, '\0');
        u32(x, inicio);
        u32(x, tamanho);
        u32(x, 0);
        e += x;
    };
    entrada(QStringLiteral("Root Entry"), 5, 1, EndOfChain, 0);
    entrada(QStringLiteral("Workbook"), 2, NoStream, 0, quint32(tamanhoStream));
    entrada(QString(), 0, NoStream, 0, 0);
    entrada(QString(), 0, NoStream, 0, 0);
    if (!escreve(saida, e)) return false;

    QByteArray fat;
    fat.reserve(qsizetype(k) * Setor);
    for (quint32 s = 0; s < k * 128; ++s) {
        quint32 v = FreeSect;
        if (s < n)
            v = s + 1 < n ? s + 1 : EndOfChain;
        else if (s == dir)
            v = EndOfChain;
        else if (s >= fat0 && s < fat0 + k)
            v = FatSect;
        else if (s >= dif0 && s < dif0 + d)
            v = DifSect;
        u32(fat, v);
    }
    if (!escreve(saida, fat)) return false;

    QByteArray dif;
    for (quint32 j = 0; j < d; ++j) {
        for (quint32 i = 0; i < 127; ++i) {
            const quint32 f = 109 + j * 127 + i;
            u32(dif, f < k ? fat0 + f : FreeSect);
        }
        u32(dif, j + 1 < d ? dif0 + j + 1 : EndOfChain);
    }
    return dif.isEmpty() || escreve(saida, dif);
}

} // namespace

bool escreveXls(QIODevice& saida, const Tabela& tabela, const QString& nomePlanilha, QString* erro) {
    auto falha = [erro](const QString& texto) {
        if (erro) *erro = texto;
        return false;
    };
    const int linhas = tabela.linhas(), colunas = tabela.colunas();
    if (linhas > XlsMaxLinhas)
        return falha(
            QStringLiteral("A lista tem %1 registros; uma planilha do Excel (.xls) comporta no máximo "
                           "%2 linhas. Use o formato .xlsx ou o .csv, ou refine a pesquisa.")
                .arg(linhas)
                .arg(XlsMaxLinhas));
    if (colunas > XlsMaxColunas)
        return falha(
            QStringLiteral("Uma planilha do Excel (.xls) comporta no máximo %1 colunas.").arg(XlsMaxColunas));

    // The cells first: they decide the shared strings.
    Strings st;
    QByteArray celulas;
    quint32 total = 0;
    QStringList texto;
    for (int r = 0; r < linhas; ++r) {
        tabela.linha(r, texto);
        for (int c = 0; c < colunas && c < texto.size(); ++c) {
            const QString& s = texto[c];
            if (s.isEmpty()) continue;
            if (s.size() > XlsMaxCaracteres)
                return falha(
                    QStringLiteral("A linha %1 tem um texto de %2 caracteres; uma célula do Excel (.xls) "
                                   "comporta no máximo %3.")
                        .arg(r + 1)
                        .arg(s.size())
                        .arg(XlsMaxCaracteres));
            QByteArray d;
            u16(d, quint16(r));
            u16(d, quint16(c));
            u16(d, 15);
            u32(d, st.indice(s));
            registro(celulas, 0x00FD, d);
            ++total;
        }
    }

    quint32 posBoundsheet = 0;
    QByteArray w = globais(nomePlanilha, posBoundsheet);
    const quint32 porBalde = qMax<quint32>(8, (st.unicos() + 127) / 128);
    std::vector<std::pair<quint32, quint16>> ext;
    const qsizetype inicioSst = w.size();
    const QByteArray tabelaSst = sst(st, total, porBalde, ext);
    st = Strings(); // the SST records hold the strings now
    QByteArray fimGlobais, d;
    u16(d, quint16(porBalde));
    for (const auto& [pos, noRegistro] : ext) {
        u32(d, quint32(inicioSst + pos));
        u16(d, noRegistro);
        u16(d, 0);
    }
    registro(fimGlobais, 0x00FF, d); // EXTSST
    registro(fimGlobais, 0x000A, {});
    qToLittleEndian(quint32(w.size() + tabelaSst.size() + fimGlobais.size()), w.data() + posBoundsheet);

    QByteArray inicioPlanilha;
    registro(inicioPlanilha, 0x0809, bof(0x0010));
    d.clear();
    u32(d, 0);
    u32(d, quint32(linhas));
    u16(d, 0);
    u16(d, quint16(colunas));
    u16(d, 0);
    registro(inicioPlanilha, 0x0200, d); // DIMENSIONS
    QByteArray fim;
    d.clear();
    u16(d, 0x06B6);
    u16(d, 0);
    u16(d, 0);
    u32(d, 0x40);
    u16(d, 0);
    u16(d, 0);
    u32(d, 0);
    registro(fim, 0x023E, d); // WINDOW2
    registro(fim, 0x000A, {});
    // A stream under 4096 bytes would belong in the mini stream; zeros after EOF avoid that.
    const qsizetype tamanho =
        w.size() + tabelaSst.size() + fimGlobais.size() + inicioPlanilha.size() + celulas.size() + fim.size();
    if (tamanho < 4096) fim.append(4096 - tamanho, '\0');

    if (!compound(saida, {&w, &tabelaSst, &fimGlobais, &inicioPlanilha, &celulas, &fim}))
        return falha(QStringLiteral("Não foi possível gravar o arquivo."));
    return true;
}

} // namespace exportacao
