#pragma once
// Building the one MIME message of a sending run.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace sender {

struct Mensagem {
    QString remetente;     // sender address (settings line 2)
    QString nomeRemetente; // sender display name (line 3)
    QString destinatario;  // the recipient, as received
    QString assunto;       // subject
    QStringList texto;     // plain-text body lines
    QStringList html;      // HTML body lines
    QStringList figuras;   // full paths of the inline JPEG pictures, in order
    QStringList anexos;    // full paths of the attachments, in order
};

// The whole message, CR LF line ends. False with `error` (the failure's text) when a picture
// or attachment cannot be read.
bool buildMessage(const Mensagem& m, QByteArray* out, QString* error);

// An address that can stand between angle brackets in an SMTP command: not empty, no control
// characters, no angle brackets.
bool isUsableAddress(const QString& address);

// Helpers, exposed for tests.
// Header text folded to lines of at most 78 characters where possible (never over 998): ASCII at
// its blanks, anything else (or an ASCII word too long to fold) as RFC 2047 encoded words.
QByteArray encodeHeaderText(const QString& text, int firstLineUsed);
// A picture's Content-ID (without the angle brackets): the name, with every byte that could not
// stand there written as %XX.
QByteArray contentId(const QString& name);
QByteArray quotedPrintable(const QByteArray& bytes); // CR LF lines in, CR LF out

} // namespace sender
