#pragma once
// Test support for everything that talks SMTP: a real server (tests/support/smtp_server.py on
// aiosmtpd) run as a child process, and a private certificate authority made with openssl.
#include <QByteArray>
#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace mailtest {

struct Certificates {
    QString caFile;   // the test CA; hand it to the client through SSL_CERT_FILE
    QString certFile; // the server's certificate, signed by the CA
    QString keyFile;  // the server's private key
};

// Makes a CA and a server certificate signed by it in `folder`. `names` are the subject
// alternative names (e.g. "DNS:localhost", "IP:127.0.0.1"). False with `error` set on failure.
bool makeCertificates(const QString& folder, Certificates* out, QString* error,
                      const QStringList& names = {QStringLiteral("DNS:localhost"),
                                                  QStringLiteral("IP:127.0.0.1")});

// A reply the server gives at one stage of the conversation, as a provider writes it.
struct Answer {
    QString stage; // "greeting", "mail", "rcpt" or "data" (the reply to the message's end)
    int skip = 0;  // occurrences of the stage that pass first
    int count = 0; // how many are answered so after those (0: every one)
    QString reply; // "{addr}" stands for the recipient
};

struct ServerOptions {
    int port = 0; // 0: a free port
    QString tlsCert, tlsKey;
    bool requireStartTls = false;
    QString auth;           // "USER:PASS"
    QStringList refuse;     // answered 550
    QStringList refuseTemp; // "ADDR" (always) or "ADDR:N" (the first N times): answered 451 4.3.0
    bool stall = false;
    bool noEhloStartTls = false;
    bool refuseStartTls = false;
    bool noAuthLogin = false;
    bool implicitTls = false; // TLS from the first byte (SMTPS), with tlsCert and tlsKey
    int rateLimit = 0;        // the first N recipients answered "421 4.7.28" (rate limited)
    bool noEightBitMime = false; // 8BITMIME kept out of the EHLO answer
    bool dsn = false;            // DSN offered; its parameters kept in the envelope (dsn_mail, dsn_rcpt)
    QList<Answer> answers;
};

class SmtpServer {
public:
    using Options = ServerOptions;

    SmtpServer() = default;
    SmtpServer(const SmtpServer&) = delete;
    SmtpServer& operator=(const SmtpServer&) = delete;
    ~SmtpServer() { stop(); }

    // Starts the server storing into `spoolDir` and waits for its READY line.
    bool start(const QString& spoolDir, const Options& options = {}, int timeoutMs = 30000);
    void stop();
    int port() const { return m_port; }
    QString spool() const { return m_spool; }
    QString errorText() const { return m_error; }

    // Messages are numbered from 1 in arrival order; a message counts once its envelope exists.
    int messageCount() const;
    QByteArray message(int n) const;
    QJsonObject envelope(int n) const;
    // Every line the clients sent, each prefixed "CLEAR " or "TLS ".
    QByteArray wireLog() const;

    // The script's path: $LISTAVO_SOURCE/tests/support/smtp_server.py, else the one built in.
    static QString scriptPath();

private:
    QProcess m_process;
    QString m_spool, m_error;
    int m_port = 0;
};

} // namespace mailtest
