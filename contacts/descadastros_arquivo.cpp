#include "contacts/descadastros_arquivo.h"
#include "data/modules/descadastros.h"
#include "data/texto_delimitado.h"

#include <QSet>

namespace descadastro {

namespace {

// The fields of a line as the import page splits them: a quoted field keeps its separators.
QStringList campos(const QString& linha, QChar sep) {
    QStringList out = delimitado::divideLinha(linha, sep);
    for (QString& c : out)
        c = c.trimmed();
    return out;
}

bool pareceEndereco(const QString& s) {
    if (!s.contains(QLatin1Char('@')) || s.startsWith(QLatin1Char('@')) || s.endsWith(QLatin1Char('@')))
        return false;
    for (QChar c : s)
        if (c.isSpace() || c.category() == QChar::Other_Control) return false;
    return s.size() <= TamanhoEmail;
}

} // namespace

QStringList enderecosDoArquivo(const QByteArray& bytes) {
    QString texto = delimitado::decodifica(bytes);
    texto.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    const QStringList linhas = texto.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    int coluna = -1;
    QChar sep;
    int inicio = 0;
    if (!linhas.isEmpty()) {
        for (QChar s : {QLatin1Char(';'), QLatin1Char('\t'), QLatin1Char(',')}) {
            const QStringList titulos = campos(linhas.first(), s);
            for (int i = 0; i < titulos.size() && coluna < 0; ++i) {
                const QString t = titulos[i].toLower().remove(QLatin1Char('-'));
                if (t == QLatin1String("email")) coluna = i;
            }
            if (coluna >= 0) {
                sep = s;
                inicio = 1;
                break;
            }
        }
    }
    QStringList out;
    QSet<QString> vistos;
    for (int i = inicio; i < linhas.size(); ++i) {
        const QString e = normaliza(coluna >= 0 ? campos(linhas[i], sep).value(coluna) : linhas[i]);
        if (!pareceEndereco(e) || vistos.contains(e)) continue;
        vistos << e;
        out << e;
    }
    return out;
}

} // namespace descadastro
