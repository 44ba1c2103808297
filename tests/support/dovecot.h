#pragma once
// A real Dovecot (IMAP and POP3, plain, STARTTLS and TLS from the first byte) on 127.0.0.1 for one
// test, with its configuration, state, logs and mailboxes in a temporary folder: the system's
// Dovecot configuration and services are never read or touched. Messages are put straight into a
// user's Maildir, as a delivery would; their flags are read back from the file names.
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace mailtest {

class Dovecot {
public:
    Dovecot() = default;
    ~Dovecot() { stop(); }
    Dovecot(const Dovecot&) = delete;
    Dovecot& operator=(const Dovecot&) = delete;

    // Starts it with these users (each "name:password") and the server certificate; false with
    // errorText() when it does not come up.
    bool start(const QStringList& users, const QString& certFile, const QString& keyFile);
    void stop();
    QString errorText() const { return m_error; }

    int imapPort() const { return m_ports[0]; }
    int imapsPort() const { return m_ports[1]; }
    int pop3Port() const { return m_ports[2]; }
    int pop3sPort() const { return m_ports[3]; }

    // Delivers `message` (CR LF lines) to `user`'s INBOX; returns the file's base name.
    QString deliver(const QString& user, const QByteArray& message);
    // Every message of the user's INBOX: base name -> its flags ("S" for \Seen, "" for none).
    QMap<QString, QString> messages(const QString& user) const;

private:
    QString maildir(const QString& user) const;
    QTemporaryDir m_dir;
    QProcess m_process;
    QString m_error;
    int m_ports[4] = {0, 0, 0, 0};
    int m_count = 0;
};

} // namespace mailtest
