#include "contacts/descadastros_arquivo.h"
#include "data/modules/descadastros.h"

#include <QSet>
#include <QStringDecoder>

namespace descadastro {

namespace {

QString decodifica(const QByteArray& bytes) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString texto = utf8.decode(bytes);
    if (!utf8.hasError()) return texto;
    QStringDecoder cp1252("windows-1252");
    return cp1252.isValid() ? QString(cp1252.decode(bytes)) : QString::fromLatin1(bytes);
}

QStringList campos(const QString& linha, QChar sep) {
    QStringList out;
    for (QString c : linha.split(sep)) {
        c = c.trimmed();
        if (c.size() >= 2 && c.startsWith(QLatin1Char('"')) && c.endsWith(QLatin1Char('"')))
            c = c.mid(1, c.size() - 2).replace(QStringLiteral("\"\""), QStringLiteral("\""));
        out << c.trimmed();
    }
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
    QString texto = decodifica(bytes);
    if (texto.startsWith(QChar(0xFEFF))) texto.remove(0, 1);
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
