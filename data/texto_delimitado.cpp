#include "data/texto_delimitado.h"

#include "data/cp1252.h"

#include <QStringDecoder>

namespace delimitado {

QString decodifica(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) {
        QStringDecoder d(QStringDecoder::Utf16LE);
        return d.decode(bytes.mid(2));
    }
    if (bytes.startsWith("\xFE\xFF")) {
        QStringDecoder d(QStringDecoder::Utf16BE);
        return d.decode(bytes.mid(2));
    }
    bool ascii = true;
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80) {
            ascii = false;
            break;
        }
    if (!ascii) {
        QStringDecoder d(QStringDecoder::Utf8);
        QString texto = d.decode(bytes);
        if (!d.hasError()) return texto;
    }
    return cp1252::decode(bytes);
}

namespace {

// Lines a quoted field may span.
constexpr qsizetype Max_Linhas_Campo = 100;

// Splits `s` at `sep` outside quoted fields; `posicoes` receives where each splitting separator
// stands. A null separator never splits.
QStringList varre(const QString& s, QChar sep, QList<int>* posicoes, bool* aberto = nullptr) {
    QStringList campos;
    if (aberto) *aberto = false;
    const qsizetype n = s.size();
    qsizetype i = 0;
    const QChar aspas = QLatin1Char('"');
    for (;;) {
        QString campo;
        const qsizetype inicio = i;
        bool citado = false;
        if (i < n && s[i] == aspas) {
            citado = true;
            ++i;
            bool fechado = false;
            while (i < n) {
                if (s[i] == aspas) {
                    if (i + 1 < n && s[i + 1] == aspas) {
                        campo += aspas;
                        i += 2;
                        continue;
                    }
                    ++i;
                    fechado = true;
                    break;
                }
                campo += s[i++];
            }
            if (!fechado && aberto) *aberto = true;
        }
        while (i < n && (sep.isNull() || s[i] != sep)) {
            if (s[i] == aspas && i + 1 < n && s[i + 1] == aspas) {
                campo += aspas;
                i += 2;
                continue;
            }
            campo += s[i++];
        }
        const bool ultimo = i >= n;
        if (ultimo && !citado) {
            // The last field loses a closing quote that opens nothing.
            const QStringView bruto = QStringView(s).mid(inicio);
            if (bruto.endsWith(aspas) && !bruto.endsWith(QLatin1String("\"\"")) && campo.endsWith(aspas))
                campo.chop(1);
        }
        campos << campo;
        if (ultimo) break;
        if (posicoes) posicoes->append(int(i));
        ++i;
    }
    return campos;
}

struct Contagem {
    int simples = 0;  // every splitting separator
    int isolados = 0; // those with no separator right beside them
};

Contagem conta(const QString& linha, QChar sep) {
    QList<int> p;
    varre(linha, sep, &p);
    Contagem c;
    c.simples = int(p.size());
    for (int k = 0; k < p.size(); ++k) {
        const bool antes = k > 0 && p[k - 1] == p[k] - 1;
        const bool depois = k + 1 < p.size() && p[k + 1] == p[k] + 1;
        if (!antes && !depois) ++c.isolados;
    }
    return c;
}

// Where a line leaves the quoting, read from a state: at a field's start, inside a quoted field,
// or in the unquoted rest of a field (where quotes are text). This is varre()'s reading, so a
// record's lines can be followed one at a time instead of splitting the joined text again.
enum class Estado { Inicio, Citado, Resto };
Estado estadoAoFim(QStringView linha, QChar sep, Estado e) {
    const QChar aspas = QLatin1Char('"');
    const qsizetype n = linha.size();
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = linha[i];
        switch (e) {
        case Estado::Inicio:
            e = c == aspas ? Estado::Citado : (!sep.isNull() && c == sep) ? Estado::Inicio : Estado::Resto;
            break;
        case Estado::Citado:
            if (c == aspas) {
                if (i + 1 < n && linha[i + 1] == aspas)
                    ++i;
                else
                    e = Estado::Resto;
            }
            break;
        case Estado::Resto:
            if (!sep.isNull() && c == sep) e = Estado::Inicio;
            break;
        }
    }
    return e;
}

} // namespace

QChar escolheSeparador(const QString& linha1, const QString& linha2) {
    Contagem a[5], b[5];
    for (int k = 0; k < 5; ++k) {
        a[k] = conta(linha1, Candidatos[k]);
        b[k] = conta(linha2, Candidatos[k]);
    }
    auto iguais = [&](auto campo) -> int {
        int melhor = -1, maior = 0;
        for (int k = 0; k < 5; ++k) {
            const int x = a[k].*campo, y = b[k].*campo;
            if (x > 0 && x == y && x > maior) {
                maior = x;
                melhor = k;
            }
        }
        return melhor;
    };
    int k = iguais(&Contagem::isolados);
    if (k < 0) k = iguais(&Contagem::simples);
    if (k < 0) {
        int maior = 0;
        for (int j = 0; j < 5; ++j) {
            const int x = std::max(a[j].simples, b[j].simples);
            if (x > maior) {
                maior = x;
                k = j;
            }
        }
    }
    return k < 0 ? QChar() : Candidatos[k];
}

QStringList divideLinha(const QString& linha, QChar separador) {
    return varre(linha, separador, nullptr);
}

QStringList divideLinhas(const QString& texto) {
    QStringList linhas;
    const qsizetype n = texto.size();
    qsizetype inicio = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const QChar c = texto[i];
        if (c != QLatin1Char('\n') && c != QLatin1Char('\r')) continue;
        linhas << texto.mid(inicio, i - inicio);
        if (c == QLatin1Char('\r') && i + 1 < n && texto[i + 1] == QLatin1Char('\n')) ++i;
        inicio = i + 1;
    }
    if (inicio < n) linhas << texto.mid(inicio);
    return linhas;
}

QChar separadorDeclarado(const QString& linha) {
    if (linha.size() < 5 || !linha.startsWith(QLatin1String("sep="), Qt::CaseInsensitive)) return QChar();
    const QChar sep = linha[4];
    if (sep == QLatin1Char('"') || (sep.isSpace() && sep != QLatin1Char('\t'))) return QChar();
    for (qsizetype i = 5; i < linha.size(); ++i)
        if (linha[i] != sep && !linha[i].isSpace()) return QChar();
    return sep;
}

bool registros(const QString& texto, qsizetype maxLinhas, const std::function<bool(QStringList&)>& porRegistro,
               QString* erro, QChar* separador) {
    QStringList linhas = divideLinhas(texto);
    if (linhas.size() > maxLinhas) {
        if (erro) *erro = QStringLiteral("O arquivo tem mais de %1 linhas.").arg(maxLinhas);
        return false;
    }
    if (linhas.isEmpty()) return true;
    qsizetype primeira = 0;
    QChar sep = separadorDeclarado(linhas[0]);
    if (!sep.isNull())
        primeira = 1;
    else
        sep = escolheSeparador(linhas[0], linhas.size() > 1 ? linhas[1] : QString());
    if (separador) *separador = sep;
    // For each line, the first line from it on that closes a quoted field left open before it
    // (-1: none); worked out once, when a line first leaves a field open, so that every line is
    // read a fixed number of times however many quotes never close.
    QList<qsizetype> fecha;
    auto preparaFecha = [&] {
        fecha.resize(linhas.size() + 1);
        fecha[linhas.size()] = -1;
        for (qsizetype j = linhas.size() - 1; j >= 0; --j) {
            const bool fechaAqui = linhas[j].contains(QLatin1Char('"')) &&
                                   estadoAoFim(linhas[j], sep, Estado::Citado) != Estado::Citado;
            fecha[j] = fechaAqui ? j : fecha[j + 1];
        }
    };
    for (qsizetype i = primeira; i < linhas.size(); ++i) {
        bool aberto = false;
        QStringList campos = varre(linhas[i], sep, nullptr, &aberto);
        if (aberto) {
            // A quoted field with line breaks (a note written by a spreadsheet) goes on in the next
            // lines. When its quote never closes within a few lines, the line stands alone.
            if (fecha.isEmpty()) preparaFecha();
            const qsizetype j = fecha[i + 1];
            if (j > i && j - i <= Max_Linhas_Campo) {
                QString registro = linhas[i];
                for (qsizetype k = i + 1; k <= j; ++k) {
                    registro += QLatin1Char('\n') + linhas[k];
                    linhas[k] = QString();
                }
                campos = varre(registro, sep, nullptr);
                i = j;
            }
        }
        linhas[i] = QString(); // the line's text is no longer needed; keep the peak low on large files
        if (!porRegistro(campos)) break;
    }
    return true;
}

} // namespace delimitado
