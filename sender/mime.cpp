#include "sender/mime.h"

#include "compose/spool.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSysInfo>

#include <algorithm>

namespace sender {

namespace {

const QByteArray CRLF = "\r\n";

bool isAscii(const QString& s) {
    for (QChar c : s)
        if (c.unicode() > 0x7E || (c.unicode() < 0x20 && c != QLatin1Char('\t'))) return false;
    return true;
}

bool fitsLatin1(const QString& s) {
    for (QChar c : s)
        if (c.unicode() > 0xFF) return false;
    return true;
}

// The text parts go out as ISO-8859-1 when every character fits, as UTF-8 otherwise, and say so.
struct Charset {
    QByteArray name;
    QByteArray bytes;
};
Charset encodeBody(const QString& text) {
    if (fitsLatin1(text)) return {"ISO-8859-1", text.toLatin1()};
    return {"UTF-8", text.toUtf8()};
}

QByteArray boundary() {
    QByteArray b = "=_Part_";
    for (int i = 0; i < 3; ++i)
        b += QByteArray::number(QRandomGenerator::system()->generate64(), 36);
    return b;
}

QByteArray base64Lines(const QByteArray& data) {
    const QByteArray b64 = data.toBase64();
    QByteArray out;
    out.reserve(b64.size() + b64.size() / 76 * 2 + 2);
    for (qsizetype i = 0; i < b64.size(); i += 76) {
        out.append(b64.constData() + i, std::min<qsizetype>(76, b64.size() - i));
        out += CRLF;
    }
    return out;
}

// A file name as a quoted MIME parameter: plain when it is printable ASCII, else an encoded word
// (which mail readers widely accept for names) together with the standard extended form.
QByteArray nameParameter(const QByteArray& key, const QString& name) {
    if (isAscii(name) && !name.contains(QLatin1Char('"')) && !name.contains(QLatin1Char('\\')))
        return key + "=\"" + name.toLatin1() + "\"";
    QByteArray pct = name.toUtf8().toPercentEncoding("!#$&+-.^_`|~");
    return key + "*=UTF-8''" + pct;
}

QByteArray messageId(const QString& from) {
    QString domain = from.section(QLatin1Char('@'), -1);
    bool ok = from.contains(QLatin1Char('@')) && !domain.isEmpty();
    for (QChar c : domain)
        if (!(c.isLetterOrNumber() && c.unicode() < 0x80) && c != QLatin1Char('.') && c != QLatin1Char('-'))
            ok = false;
    if (!ok) domain = QStringLiteral("localhost");
    QByteArray id;
    for (int i = 0; i < 2; ++i)
        id += QByteArray::number(QRandomGenerator::system()->generate64(), 16);
    return "<" + id + "." + QByteArray::number(QDateTime::currentMSecsSinceEpoch()) + "@" +
           domain.toLatin1() + ">";
}

} // namespace

bool isUsableAddress(const QString& address) {
    if (address.isEmpty()) return false;
    for (QChar c : address) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7F || (u >= 0x80 && u < 0xA0) || u == '<' || u == '>') return false;
    }
    return true;
}

namespace {

constexpr int LineLimit = 78;  // where header lines are folded
constexpr int HardLimit = 998; // no line of a message may be longer

// Encoded words of at most 75 characters, split between characters, one per line, so that no
// line (the first with its `firstLineUsed` characters before it) exceeds 78 characters.
QByteArray encodedWords(const QString& text, int firstLineUsed) {
    QByteArray spool1252;
    const bool cp1252 = spool::toWindows1252(text, &spool1252);
    const QByteArray prefix = cp1252 ? "=?windows-1252?B?" : "=?UTF-8?B?";
    const auto room = [&](int used) {
        return std::max(1, (std::min(75, LineLimit - used) - int(prefix.size()) - 2) / 4) * 3;
    };
    int maxBytes = room(firstLineUsed);
    QByteArray out;
    QByteArray chunk;
    qsizetype afterBlank = 0; // where the chunk may be cut just after a blank
    auto put = [&](const QByteArray& bytes) {
        if (!out.isEmpty()) out += "\r\n ";
        out += prefix + bytes.toBase64() + "?=";
        maxBytes = room(1);
    };
    auto flush = [&] {
        if (!chunk.isEmpty()) put(chunk);
        chunk.clear();
        afterBlank = 0;
    };
    for (qsizetype i = 0; i < text.size(); ++i) {
        QString ch = text.mid(i, 1);
        if (text.at(i).isHighSurrogate() && i + 1 < text.size()) ch = text.mid(i++, 2);
        QByteArray bytes;
        if (cp1252)
            spool::toWindows1252(ch, &bytes);
        else
            bytes = ch.toUtf8();
        if (chunk.size() + bytes.size() > maxBytes) {
            // Cut after the last blank when there is one, so that words stay whole.
            if (afterBlank > 0) {
                put(chunk.left(afterBlank));
                chunk = chunk.mid(afterBlank);
                afterBlank = 0;
            } else {
                flush();
            }
        }
        chunk += bytes;
        if (ch == QLatin1String(" ")) afterBlank = chunk.size();
    }
    flush();
    return out;
}

// Plain text folded at its blanks so lines stay within 78 characters where a blank allows it;
// empty when some word would still make a line longer than 998.
QByteArray foldAtBlanks(const QByteArray& text, int firstLineUsed) {
    const QList<QByteArray> words = text.split(' ');
    QByteArray out = words.first();
    int line = firstLineUsed + int(words.first().size());
    int longest = line;
    for (qsizetype i = 1; i < words.size(); ++i) {
        const QByteArray piece = " " + words[i];
        // Never fold before a blank that nothing follows on its line: a line of only blanks.
        if (line + piece.size() > LineLimit && !words[i].isEmpty() && line > 1) {
            out += "\r\n";
            line = 0;
        }
        out += piece;
        line += int(piece.size());
        longest = std::max(longest, line);
    }
    return longest > HardLimit ? QByteArray() : out;
}

} // namespace

QByteArray encodeHeaderText(const QString& text, int firstLineUsed) {
    if (isAscii(text)) {
        const QByteArray folded = foldAtBlanks(text.toLatin1(), firstLineUsed);
        if (!folded.isEmpty() || text.isEmpty()) return folded;
    }
    return encodedWords(text, firstLineUsed);
}

QByteArray contentId(const QString& name) {
    // The name as it is when it can stand in the header; anything that could end the header or
    // break the identifier (control characters, blanks, brackets, quotes, non-ASCII) as %XX.
    const QByteArray utf8 = name.toUtf8();
    QByteArray out;
    for (const char ch : utf8) {
        const auto c = static_cast<unsigned char>(ch);
        if (c > 0x20 && c < 0x7F && c != '<' && c != '>' && c != '"' && c != '\\' && c != '%' && c != '(' &&
            c != ')')
            out += char(c);
        else
            out += '%' + QByteArray::number(c, 16).toUpper().rightJustified(2, '0');
    }
    return out;
}

QByteArray quotedPrintable(const QByteArray& bytes) {
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    out.reserve(bytes.size() + bytes.size() / 4 + 16);
    qsizetype start = 0;
    const qsizetype n = bytes.size();
    while (start < n) {
        qsizetype end = bytes.indexOf('\n', start);
        const bool lastLine = end < 0;
        if (lastLine) end = n;
        qsizetype stop = end;
        if (stop > start && bytes[stop - 1] == '\r') --stop;
        int col = 0;
        for (qsizetype i = start; i < stop; ++i) {
            const auto c = static_cast<unsigned char>(bytes[i]);
            const bool last = i == stop - 1;
            const bool plain = (c >= 33 && c <= 126 && c != '=') || ((c == ' ' || c == '\t') && !last);
            const int width = plain ? 1 : 3;
            if (col + width > 75) {
                out += "=\r\n";
                col = 0;
            }
            if (plain) {
                out += char(c);
            } else {
                out += '=';
                out += hex[c >> 4];
                out += hex[c & 15];
            }
            col += width;
        }
        out += "\r\n";
        start = end + 1;
        if (lastLine) break;
    }
    return out;
}

bool buildMessage(const Mensagem& m, QByteArray* out, QString* error) {
    QByteArray msg;
    // Headers. No header names the sending software.
    QByteArray from;
    const QByteArray address = "<" + m.remetente.toUtf8() + ">";
    if (m.nomeRemetente.isEmpty()) {
        from = address;
    } else {
        QByteArray name;
        // An ASCII name as a quoted string, folded at its blanks; any other as encoded words.
        if (isAscii(m.nomeRemetente))
            name = foldAtBlanks(
                "\"" + m.nomeRemetente.toLatin1().replace('\\', "\\\\").replace('"', "\\\"") + "\"", 6);
        if (name.isEmpty()) name = encodedWords(m.nomeRemetente, 6);
        const qsizetype lastLine = name.size() - (name.lastIndexOf('\n') + 1) + (name.contains('\n') ? 0 : 6);
        from = name + (lastLine + 1 + address.size() > LineLimit ? "\r\n " : " ") + address;
    }
    msg += "From: " + from + CRLF;
    msg += "To: <" + m.destinatario.toUtf8() + ">" + CRLF;
    msg += "Subject: " + encodeHeaderText(m.assunto, 9) + CRLF;
    msg += "Date: " + QDateTime::currentDateTime().toString(Qt::RFC2822Date).toLatin1() + CRLF;
    msg += "Message-ID: " + messageId(m.remetente) + CRLF;
    msg += "MIME-Version: 1.0" + CRLF;

    const QByteArray alt = boundary(), rel = boundary();
    QByteArray body;
    // 1: plain text.
    QString text;
    for (const QString& l : m.texto)
        text += l + QStringLiteral("\r\n");
    const Charset plain = encodeBody(text);
    bool longLine = false;
    for (const QByteArray& l : plain.bytes.split('\n'))
        if (l.size() > 998) longLine = true;
    body += "--" + alt + CRLF;
    body += "Content-Type: text/plain; charset=" + plain.name + CRLF;
    if (longLine) {
        body += "Content-Transfer-Encoding: quoted-printable" + CRLF;
        body += "Content-Disposition: inline" + CRLF + CRLF + quotedPrintable(plain.bytes) + CRLF;
    } else {
        body +=
            "Content-Transfer-Encoding: " +
            QByteArray(isAscii(text.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'))) ? "7bit" : "8bit") +
            CRLF;
        body += "Content-Disposition: inline" + CRLF + CRLF + plain.bytes + CRLF;
    }
    // 2: the related container with the HTML and its pictures.
    body += "--" + alt + CRLF;
    body += "Content-Type: multipart/related; type=\"text/html\";\r\n boundary=\"" + rel + "\"" + CRLF + CRLF;
    QString htmlText;
    for (const QString& l : m.html)
        htmlText += l + QStringLiteral("\r\n");
    const Charset html = encodeBody(htmlText);
    body += "--" + rel + CRLF;
    body += "Content-Type: text/html; charset=" + html.name + CRLF;
    body += "Content-Transfer-Encoding: quoted-printable" + CRLF;
    body += "Content-Disposition: inline" + CRLF + CRLF + quotedPrintable(html.bytes) + CRLF;
    for (const QString& path : m.figuras) {
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("%1: %2").arg(path, f.errorString());
            return false;
        }
        const QString name = QFileInfo(path).fileName();
        body += "--" + rel + CRLF;
        body += "Content-Type: image/jpeg;\r\n " + nameParameter("name", name) + CRLF;
        body += "Content-Transfer-Encoding: base64" + CRLF;
        body += "Content-Disposition: inline;\r\n " + nameParameter("filename", name) + CRLF;
        body += "Content-ID: <" + contentId(name) + ">" + CRLF + CRLF;
        body += base64Lines(f.readAll()) + CRLF;
    }
    body += "--" + rel + "--" + CRLF;
    body += CRLF + "--" + alt + "--" + CRLF;

    if (m.anexos.isEmpty()) {
        msg += "Content-Type: multipart/alternative;\r\n boundary=\"" + alt + "\"" + CRLF + CRLF + body;
    } else {
        // The attachments sit beside the alternatives, not among them, so readers list them.
        const QByteArray mixed = boundary();
        msg += "Content-Type: multipart/mixed;\r\n boundary=\"" + mixed + "\"" + CRLF + CRLF;
        msg += "--" + mixed + CRLF;
        msg += "Content-Type: multipart/alternative;\r\n boundary=\"" + alt + "\"" + CRLF + CRLF + body;
        for (const QString& path : m.anexos) {
            QFile f(path);
            if (!f.open(QIODevice::ReadOnly)) {
                *error = QStringLiteral("%1: %2").arg(path, f.errorString());
                return false;
            }
            const QByteArray data = f.readAll();
            if (f.error() != QFileDevice::NoError) {
                *error = QStringLiteral("%1: %2").arg(path, f.errorString());
                return false;
            }
            const QString name = QFileInfo(path).fileName();
            msg += "--" + mixed + CRLF;
            msg += "Content-Type: application/octet-stream;\r\n " + nameParameter("name", name) + CRLF;
            msg += "Content-Transfer-Encoding: base64" + CRLF;
            msg += "Content-Disposition: attachment;\r\n " + nameParameter("filename", name) + CRLF + CRLF;
            msg += base64Lines(data) + CRLF;
        }
        msg += "--" + mixed + "--" + CRLF;
    }
    *out = msg;
    return true;
}

} // namespace sender
