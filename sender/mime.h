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
QByteArray encodeHeaderText(const QString& text, int firstLineUsed); // RFC 2047 when needed
QByteArray quotedPrintable(const QByteArray& bytes);                 // CR LF lines in, CR LF out

} // namespace sender
