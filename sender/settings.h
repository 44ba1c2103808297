#pragma once
// "config_mail.ini": the eight-line SMTP account file beside `email`, and the protection of
// its password line.
#include <QString>
#include <QStringList>

namespace sender {

struct Configuracoes {
    QString smtp, mail, nome;
    bool autenticacao = false;
    QString usuario, senha;
    QString porta = QStringLiteral("25"); // the port field's text
    bool ssl = false;
};

// The eight lines as the dialog writes them: texts as typed, flags "S"/"N", password protected
// (an empty password stays an empty line). False with `error` when the password cannot be protected.
bool settingsLines(const Configuracoes& c, QStringList* lines, QString* error = nullptr);

// Line 6 for a password: "LSVAES1:" + base64(nonce | ciphertext | tag), AES-256-GCM under the
// per-user key. The key file is made on first use, readable by its owner only.
bool protectPassword(const QString& plain, QString* line, QString* error = nullptr);
// The password of a line 6; a line that is not ours or cannot be opened is the password in clear.
QString unprotectPassword(const QString& line);
// Where the per-user key lives; LISTAVO_KEY_DIR overrides the folder (tests).
QString keyFilePath();

} // namespace sender
