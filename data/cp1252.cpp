#include "data/cp1252.h"

#include "data/cp1252_core.h"

#include <QSaveFile>
#include <QStringDecoder>

namespace cp1252 {

QString decode(const QByteArray& bytes) {
    QString s;
    s.resize(bytes.size());
    QChar* out = s.data();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        out[i] = QChar(char16_t(codePoint(b)));
    }
    return s;
}

bool encode(const QString& text, QByteArray& out, qsizetype* badIndex) {
    out.resize(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const int b = byteFor(text[i].unicode());
        if (b < 0) {
            if (badIndex) *badIndex = i;
            out.truncate(i);
            return false;
        }
        out[i] = static_cast<char>(b);
    }
    return true;
}

bool canEncode(const QString& text) {
    for (QChar c : text)
        if (byteFor(c.unicode()) < 0) return false;
    return true;
}

QByteArray encodeFile(const QString& text) {
    QByteArray bytes;
    // Windows-1252 text that begins like a byte-order mark ("ï»¿", "ÿþ", "þÿ") would be read back
    // as UTF-8 or UTF-16.
    if (encode(text, bytes) && !bytes.startsWith("\xEF\xBB\xBF") && !bytes.startsWith("\xFF\xFE") &&
        !bytes.startsWith("\xFE\xFF"))
        return bytes;
    return QByteArray("\xEF\xBB\xBF") + text.toUtf8();
}

QString decodeFile(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    if (bytes.startsWith("\xFF\xFE")) return QStringDecoder(QStringDecoder::Utf16LE).decode(bytes.mid(2));
    if (bytes.startsWith("\xFE\xFF")) return QStringDecoder(QStringDecoder::Utf16BE).decode(bytes.mid(2));
    return decode(bytes);
}

bool writeLines(const QString& path, const QStringList& lines, QString* reason) {
    QString text;
    for (const QString& line : lines)
        text += line + QStringLiteral("\r\n");
    const QByteArray bytes = encodeFile(text);
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
        if (reason) *reason = f.errorString();
        return false;
    }
    return true;
}

} // namespace cp1252
