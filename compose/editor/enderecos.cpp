/*
 * Sorts text into mail recipients and links. Whether a line may be a recipient is left wholly to
 * the spool's own test, so both sides share one rule. For typed text, linkBefore cuts out the word
 * and linkTarget completes its scheme, giving a target that isOpenableLink can judge.
 */
#include "compose/editor/enderecos.h"
#include "compose/nao_enviados.h"

#include <QRegularExpression>
#include <QUrl>

namespace compose {

bool isRecipientAddress(const QString& line) {
    return spool::motivoNaoEndereco(line).isEmpty();
}

QStringList recipientLines(const QStringList& lines) {
    QStringList out;
    for (const QString& l : lines)
        if (l.isEmpty() || isRecipientAddress(l)) out << l;
    return out;
}

QStringList nonEmpty(const QStringList& addresses) {
    QStringList out;
    for (const QString& a : addresses)
        if (!a.isEmpty()) out << a;
    return out;
}

QString mailtoLink(const QStringList& addresses) {
    QStringList encoded;
    // A comma inside an address is encoded too, so "a,b@c" becomes "a%2Cb@c" and only the joining
    // commas separate recipients. An empty list gives a bare "mailto:", which isOpenableLink
    // refuses.
    for (const QString& a : addresses)
        encoded << QString::fromLatin1(QUrl::toPercentEncoding(a, QByteArrayLiteral("@")));
    return QStringLiteral("mailto:") + encoded.join(QLatin1Char(','));
}

bool isOpenableLink(const QString& target) {
    const QUrl url(target.trimmed());
    if (!url.isValid()) return false;
    const QString scheme = url.scheme().toLower();
    // A mail link has no host, so its path, the address part, must be filled instead.
    if (scheme == QLatin1String("mailto")) return !url.path().isEmpty();
    return (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

QString linkBefore(const QString& text, int position, int* start) {
    int b = position;
    while (b > 0 && !text.at(b - 1).isSpace())
        --b;
    QString word = text.mid(b, position - b);
    // Punctuation that closes a sentence is not part of the address.
    while (!word.isEmpty() && QStringLiteral(".,;:!?)\"'").contains(word.back()))
        word.chop(1);
    static const QRegularExpression web(QStringLiteral("^(?:https?://|www\\.)[^\\s<>\"]+$"),
                                        QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression mail(
        QStringLiteral("^(?:mailto:)?[A-Za-z0-9._%+-]+@[A-Za-z0-9-]+(?:\\.[A-Za-z0-9-]+)+$"),
        QRegularExpression::CaseInsensitiveOption);
    if (word.size() < 5 || !(web.match(word).hasMatch() || mail.match(word).hasMatch())) return {};
    if (start) *start = b;
    return word;
}

QString linkTarget(const QString& address) {
    if (address.startsWith(QLatin1String("www."), Qt::CaseInsensitive))
        return QStringLiteral("http://") + address;
    // The "://" test comes before "@" so that a web address containing "@" is not turned into a
    // mail link.
    if (!address.contains(QLatin1String("://")) &&
        !address.startsWith(QLatin1String("mailto:"), Qt::CaseInsensitive) &&
        address.contains(QLatin1Char('@')))
        return QStringLiteral("mailto:") + address;
    return address;
}

} // namespace compose
