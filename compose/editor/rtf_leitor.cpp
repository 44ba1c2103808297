#include "compose/editor/rtf_leitor.h"

#include "compose/spool.h"

#include <QList>
#include <QTextBlockFormat>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextDocumentFragment>

#include <cctype>

namespace compose {

namespace {

constexpr qsizetype MaximoBytes = 32 * 1024 * 1024;
constexpr int MaximoProfundidade = 256;

// Destinations whose content is not text of the document.
const QList<QByteArray> Ignorados{
    "fonttbl", "colortbl", "stylesheet", "info", "pict", "object", "header", "headerl", "headerr", "headerf",
    "footer", "footerl", "footerr", "footerf", "footnote", "listtable", "listoverridetable", "generator",
    "themedata", "colorschememapping", "datastore", "latentstyles", "rsidtbl", "xmlnstbl", "mmathPr",
    "fldinst", "filetbl", "revtbl", "pgdsctbl", "bkmkstart", "bkmkend", "field", "nonshppict", "shppict"};

struct Estado {
    bool ignora = false;
    bool negrito = false, italico = false, sublinhado = false, tachado = false;
    int pular = 1; // \ucN: characters that stand in for each \uN
};

} // namespace

bool pareceRtf(const QByteArray& dados) {
    return dados.startsWith("{\\rtf");
}

bool insereRtf(QTextCursor& cursor, const QByteArray& dados, QString* erro) {
    const auto falha = [erro](const QString& t) {
        if (erro) *erro = t;
        return false;
    };
    if (!pareceRtf(dados)) return falha(QStringLiteral("O arquivo não é um documento RTF."));
    if (dados.size() > MaximoBytes) return falha(QStringLiteral("O documento RTF é grande demais (mais de 32 MB)."));

    // Read into a document of its own first: a refused file leaves the editor untouched.
    QTextDocument lido;
    QTextCursor c(&lido);
    QList<Estado> pilha{Estado{}};
    QString texto;
    int pularAgora = 0; // fallback characters still to skip after a \uN
    Qt::Alignment alinhamento = Qt::AlignLeft;

    const auto descarrega = [&] {
        if (texto.isEmpty()) return;
        const Estado& e = pilha.last();
        QTextCharFormat f;
        f.setFontWeight(e.negrito ? QFont::Bold : QFont::Normal);
        f.setFontItalic(e.italico);
        f.setFontUnderline(e.sublinhado);
        f.setFontStrikeOut(e.tachado);
        c.insertText(texto, f);
        texto.clear();
    };
    const auto paragrafo = [&] {
        descarrega();
        QTextBlockFormat b = c.blockFormat();
        b.setAlignment(alinhamento);
        c.setBlockFormat(b);
        c.insertBlock();
    };
    const auto poe = [&](const QString& s) {
        if (pilha.last().ignora) return;
        if (pularAgora > 0) {
            --pularAgora;
            return;
        }
        texto += s;
    };

    const qsizetype n = dados.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char ch = dados[i];
        if (ch == '{') {
            if (pilha.size() >= MaximoProfundidade)
                return falha(QStringLiteral("O documento RTF tem grupos aninhados demais."));
            descarrega();
            pilha.append(pilha.last());
            // "{\*\dest ...}": a destination the reader may skip.
            if (i + 2 < n && dados[i + 1] == '\\' && dados[i + 2] == '*') pilha.last().ignora = true;
            continue;
        }
        if (ch == '}') {
            descarrega();
            if (pilha.size() > 1) pilha.removeLast();
            continue;
        }
        if (ch == '\r' || ch == '\n') continue;
        if (ch != '\\') {
            poe(spool::fromWindows1252(QByteArray(1, ch)));
            continue;
        }
        // A control: \'hh, a control symbol, or a control word with an optional number.
        if (i + 1 >= n) break;
        const char s = dados[i + 1];
        if (s == '\'') {
            if (i + 3 < n) {
                bool ok = false;
                const int v = dados.mid(i + 2, 2).toInt(&ok, 16);
                if (ok) poe(spool::fromWindows1252(QByteArray(1, char(v))));
            }
            i += 3;
            continue;
        }
        if (!std::isalpha(static_cast<unsigned char>(s))) {
            ++i;
            if (s == '\\' || s == '{' || s == '}') poe(QString(QLatin1Char(s)));
            else if (s == '~') poe(QString(QChar(0xA0)));
            else if (s == '_') poe(QString(QChar(0x2011)));
            else if (s == '\r' || s == '\n') { if (!pilha.last().ignora) paragrafo(); }
            continue;
        }
        qsizetype j = i + 1;
        while (j < n && std::isalpha(static_cast<unsigned char>(dados[j])))
            ++j;
        const QByteArray palavra = dados.mid(i + 1, j - i - 1);
        bool temNumero = false;
        int numero = 0;
        qsizetype k = j;
        if (k < n && (dados[k] == '-' || std::isdigit(static_cast<unsigned char>(dados[k])))) {
            ++k;
            while (k < n && k - j < 10 && std::isdigit(static_cast<unsigned char>(dados[k])))
                ++k;
            numero = dados.mid(j, k - j).toInt(&temNumero);
        }
        if (k < n && dados[k] == ' ') ++k; // the delimiting blank belongs to the word
        i = k - 1;

        Estado& e = pilha.last();
        const bool liga = !temNumero || numero != 0;
        if (Ignorados.contains(palavra)) {
            descarrega();
            e.ignora = true;
        } else if (palavra == "par" || palavra == "sect") {
            if (!e.ignora) paragrafo();
        } else if (palavra == "line") {
            poe(QString(QChar::LineSeparator));
        } else if (palavra == "tab") {
            poe(QStringLiteral("\t"));
        } else if (palavra == "u" && temNumero) {
            poe(QString(QChar(char16_t(numero < 0 ? numero + 65536 : numero))));
            pularAgora = e.pular;
            continue;
        } else if (palavra == "uc" && temNumero) {
            e.pular = qBound(0, numero, 10);
        } else if (palavra == "b") {
            descarrega();
            e.negrito = liga;
        } else if (palavra == "i") {
            descarrega();
            e.italico = liga;
        } else if (palavra == "ul") {
            descarrega();
            e.sublinhado = liga;
        } else if (palavra == "ulnone") {
            descarrega();
            e.sublinhado = false;
        } else if (palavra == "strike") {
            descarrega();
            e.tachado = liga;
        } else if (palavra == "plain") {
            descarrega();
            e.negrito = e.italico = e.sublinhado = e.tachado = false;
        } else if (palavra == "pard") {
            alinhamento = Qt::AlignLeft;
        } else if (palavra == "qc") {
            alinhamento = Qt::AlignHCenter;
        } else if (palavra == "qr") {
            alinhamento = Qt::AlignRight | Qt::AlignAbsolute;
        } else if (palavra == "qj") {
            alinhamento = Qt::AlignJustify;
        } else if (palavra == "ql") {
            alinhamento = Qt::AlignLeft;
        } else if (palavra == "emdash") {
            poe(QString(QChar(0x2014)));
        } else if (palavra == "endash") {
            poe(QString(QChar(0x2013)));
        } else if (palavra == "bullet") {
            poe(QString(QChar(0x2022)));
        } else if (palavra == "lquote" || palavra == "rquote") {
            poe(QString(QChar(palavra == "lquote" ? 0x2018 : 0x2019)));
        } else if (palavra == "ldblquote" || palavra == "rdblquote") {
            poe(QString(QChar(palavra == "ldblquote" ? 0x201C : 0x201D)));
        }
        pularAgora = 0;
    }
    descarrega();
    QTextBlockFormat b = c.blockFormat();
    b.setAlignment(alinhamento);
    c.setBlockFormat(b);
    // The last \par ends the text; it makes no empty paragraph of its own.
    if (lido.blockCount() > 1 && lido.lastBlock().text().isEmpty()) {
        QTextCursor fim(&lido);
        fim.movePosition(QTextCursor::End);
        fim.deletePreviousChar();
    }
    cursor.insertFragment(QTextDocumentFragment(&lido));
    return true;
}

} // namespace compose
