#include "transfer/export/texto_writers.h"

#include "data/cp1252.h"
#include "transfer/export/export_format.h"

namespace exportacao {

namespace {

// Writes in blocks so that a large list does not turn into one write per cell.
class Bloco {
public:
    explicit Bloco(QIODevice& d) : m_d(d) { m_buf.reserve(Limite + 4096); }
    bool escreve(const QByteArray& b) {
        m_buf += b;
        return m_buf.size() < Limite || descarrega();
    }
    bool descarrega() {
        const bool ok = m_buf.isEmpty() || m_d.write(m_buf) == m_buf.size();
        m_buf.clear();
        return ok;
    }

private:
    static constexpr qsizetype Limite = 64 * 1024;
    QIODevice& m_d;
    QByteArray m_buf;
};

enum class Resultado { Ok, ErroEscrita, PrecisaUtf8 };

Resultado delimitado(QIODevice& saida, const Tabela& tabela, QChar delim, bool utf8) {
    Bloco bloco(saida);
    if (utf8 && !bloco.escreve(QByteArray("\xEF\xBB\xBF"))) return Resultado::ErroEscrita;
    QStringList celulas;
    QString linha;
    QByteArray bytes;
    for (int i = 0; i < tabela.linhas(); ++i) {
        tabela.linha(i, celulas);
        linha.clear();
        for (int c = 0; c < celulas.size(); ++c) {
            if (c) linha += delim;
            linha += celulaDelimitada(celulas[c], delim);
        }
        linha += QLatin1String("\r\n");
        if (utf8)
            bytes = linha.toUtf8();
        else if (!cp1252::encode(linha, bytes))
            return Resultado::PrecisaUtf8;
        if (!bloco.escreve(bytes)) return Resultado::ErroEscrita;
    }
    return bloco.descarrega() ? Resultado::Ok : Resultado::ErroEscrita;
}

} // namespace

bool escreveDelimitado(QIODevice& saida, const Tabela& tabela, QChar delim, Codificacao* usada) {
    const qint64 inicio = saida.pos();
    Resultado r = delimitado(saida, tabela, delim, false);
    if (usada) *usada = Codificacao::Windows1252;
    if (r == Resultado::PrecisaUtf8) {
        // The UTF-8 text of the same lines is never shorter than their Windows-1252 bytes, so
        // writing it over them from the start leaves nothing of the first attempt behind.
        if (!saida.seek(inicio)) return false;
        r = delimitado(saida, tabela, delim, true);
        if (usada) *usada = Codificacao::Utf8ComBom;
    }
    return r == Resultado::Ok;
}

QString textoHtml(const QString& texto) {
    QString r;
    r.reserve(texto.size() + 16);
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const QChar c = texto[i];
        switch (c.unicode()) {
        case '&':
            r += QLatin1String("&amp;");
            break;
        case '<':
            r += QLatin1String("&lt;");
            break;
        case '>':
            r += QLatin1String("&gt;");
            break;
        case '"':
            r += QLatin1String("&quot;");
            break;
        case '\'':
            r += QLatin1String("&#39;");
            break;
        case '\r':
            if (i + 1 < texto.size() && texto[i + 1] == QLatin1Char('\n')) ++i;
            r += QLatin1String("<br>");
            break;
        case '\n':
            r += QLatin1String("<br>");
            break;
        default:
            r += c;
        }
    }
    return r;
}

bool escreveHtml(QIODevice& saida, const Tabela& tabela) {
    Bloco bloco(saida);
    bool ok = bloco.escreve(
        QByteArrayLiteral("<!DOCTYPE html>\r\n<html lang=\"pt-BR\">\r\n<head>\r\n<meta charset=\"utf-8\">\r\n"
                          "<title>Contatos</title>\r\n<style>table{border-collapse:collapse}"
                          "td{border:1px solid #999;padding:2px "
                          "6px;vertical-align:top}</style>\r\n</head>\r\n<body>\r\n<table>\r\n"));
    QStringList celulas;
    QString linha;
    for (int i = 0; ok && i < tabela.linhas(); ++i) {
        tabela.linha(i, celulas);
        linha = QStringLiteral("<tr>");
        for (const QString& c : celulas)
            linha += QStringLiteral("<td>") + textoHtml(c) + QStringLiteral("</td>");
        linha += QStringLiteral("</tr>\r\n");
        ok = bloco.escreve(linha.toUtf8());
    }
    ok = ok && bloco.escreve(QByteArrayLiteral("</table>\r\n</body>\r\n</html>\r\n"));
    return ok && bloco.descarrega();
}

QByteArray textoRtf(const QString& texto) {
    QByteArray r;
    r.reserve(texto.size() + 16);
    for (qsizetype i = 0; i < texto.size(); ++i) {
        const char16_t c = texto[i].unicode();
        if (c == '\\' || c == '{' || c == '}') {
            r += '\\';
            r += char(c);
        } else if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < texto.size() && texto[i + 1] == QLatin1Char('\n')) ++i;
            r += "\\line ";
        } else if (c == '\t') {
            r += "\\tab ";
        } else if (c < 0x20) {
            // Other control characters have no place in a document's text.
        } else if (c < 0x80) {
            r += char(c);
        } else {
            // \uN takes a signed 16-bit number; "?" is what a reader without Unicode shows.
            r += "\\u" + QByteArray::number(int(qint16(c))) + '?';
        }
    }
    return r;
}

bool escreveRtf(QIODevice& saida, const Tabela& tabela) {
    Bloco bloco(saida);
    bool ok = bloco.escreve(QByteArrayLiteral(
        "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1{\\fonttbl{\\f0\\fswiss Arial;}}\r\n"
        "\\paperw11906\\paperh16838\\margl850\\margr850\\margt850\\margb850\\f0\\fs18\r\n"));
    const int colunas = qMax(1, tabela.colunas());
    // The printable width of A4 with 1.5 cm margins, shared evenly.
    const int largura = (11906 - 2 * 850) / colunas;
    QByteArray definicao = "\\trowd\\trgaph70\\trleft0";
    for (int c = 1; c <= colunas; ++c)
        definicao += "\\clbrdrt\\brdrs\\brdrw10\\clbrdrl\\brdrs\\brdrw10\\clbrdrb\\brdrs\\brdrw10"
                     "\\clbrdrr\\brdrs\\brdrw10\\cellx" +
                     QByteArray::number(largura * c);
    definicao += "\r\n";
    QStringList celulas;
    QByteArray linha;
    for (int i = 0; ok && i < tabela.linhas(); ++i) {
        tabela.linha(i, celulas);
        linha = definicao;
        for (const QString& c : celulas)
            linha += "\\pard\\intbl " + textoRtf(c) + "\\cell\r\n";
        linha += "\\row\r\n";
        ok = bloco.escreve(linha);
    }
    ok = ok && bloco.escreve(QByteArrayLiteral("\\pard\\par\r\n}\r\n"));
    return ok && bloco.descarrega();
}

} // namespace exportacao
