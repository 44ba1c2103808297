#include "compose/nao_enviados.h"

namespace spool {

namespace {
const QChar Marca(0x00A7);     // "§", the report's success marker
const QChar Separador(0x00A3); // "£", the report's separator
} // namespace

QString motivoNaoEndereco(const QString& line) {
    const QString naoEndereco = QStringLiteral("Não é um endereço de e-mail.");
    if (line.startsWith(Marca) || line.contains(Separador))
        // The reason names the separator without holding it: it is the separator of the file too.
        return QStringLiteral("Não é um endereço de e-mail (\"§\" no início ou sinal de libra no endereço).");
    const qsizetype at = line.lastIndexOf(QLatin1Char('@'));
    if (at <= 0 || at == line.size() - 1) return naoEndereco;
    for (QChar c : line)
        if (c.isSpace() || c.category() == QChar::Other_Control) return naoEndereco;
    if (line.left(at).toUtf8().size() > MaxParteLocal || line.mid(at + 1).toUtf8().size() > MaxDominio)
        return QStringLiteral("Endereço longo demais para o SMTP (mais de %1 caracteres antes do \"@\" ou de "
                              "%2 depois).")
            .arg(MaxParteLocal)
            .arg(MaxDominio);
    return {};
}

QString linhaMarcada(const QString& endereco, const QString& texto) {
    QString e = endereco;
    for (QChar& c : e)
        if (c.category() == QChar::Other_Control || c == QChar::LineSeparator || c == QChar::ParagraphSeparator)
            c = QLatin1Char('?');
    QString t = texto.simplified();
    t.replace(Separador, QLatin1Char(' '));
    return e + Separador + t;
}

Marcado leLinhaMarcada(const QString& line) {
    const qsizetype sep = line.lastIndexOf(Separador);
    if (sep < 0) return {line, QString()};
    return {line.left(sep), line.mid(sep + 1)};
}

} // namespace spool
