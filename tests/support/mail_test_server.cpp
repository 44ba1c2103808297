/*
 * Makes short-lived certificates with the openssl command and drives a Python SMTP server as a
 * child process. The certificate paths can go into the server options, which start() turns into
 * command-line arguments before it waits for the line that tells the port. What the server
 * received is read back from files in the spool folder, not from the process, so the readers still
 * answer after stop().
 */
#include "mail_test_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QProcessEnvironment>

namespace mailtest {

namespace {

// Runs inside `folder`, so the steps can name their files without a path. A timeout, a crash and a
// nonzero exit code all count as failure, with openssl's standard error in the message.
bool runOpenssl(const QStringList& args, const QString& folder, QString* error) {
    QProcess p;
    p.setWorkingDirectory(folder);
    p.start(QStringLiteral("openssl"), args);
    if (!p.waitForFinished(120000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        if (error)
            *error = QStringLiteral("openssl %1: %2")
                         .arg(args.join(' '), QString::fromLocal8Bit(p.readAllStandardError()));
        return false;
    }
    return true;
}

} // namespace

// `out` is filled only after every step has succeeded; on failure it keeps its earlier values,
// though some files may already be in the folder.
bool makeCertificates(const QString& folder, Certificates* out, QString* error, const QStringList& names) {
    QDir().mkpath(folder);
    const QString ext = folder + QStringLiteral("/server.ext");
    QFile f(ext);
    if (!f.open(QIODevice::WriteOnly)) {
        if (error) *error = f.errorString();
        return false;
    }
    f.write("basicConstraints=CA:FALSE\nkeyUsage=digitalSignature,keyEncipherment\n"
            "extendedKeyUsage=serverAuth\nsubjectAltName=" +
            names.join(',').toLatin1() + "\n");
    f.close();
    // The order matters: the last step signs server.csr from the second with ca.key and ca.pem
    // from the first. -nodes leaves the keys without a passphrase, so nothing waits for input.
    const QStringList steps[] = {
        {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem", "-days", "3",
         "-subj", "/CN=Listavo Test CA", "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
         "keyUsage=critical,keyCertSign,cRLSign"},
        {"req", "-newkey", "rsa:2048", "-nodes", "-keyout", "server.key", "-out", "server.csr", "-subj",
         "/CN=Listavo Test Server"},
        {"x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key", "-CAcreateserial", "-out",
         "server.pem", "-days", "3", "-extfile", "server.ext"},
    };
    for (const QStringList& step : steps)
        if (!runOpenssl(step, folder, error)) return false;
    out->caFile = folder + QStringLiteral("/ca.pem");
    out->certFile = folder + QStringLiteral("/server.pem");
    out->keyFile = folder + QStringLiteral("/server.key");
    return true;
}

QString SmtpServer::scriptPath() {
    const QString source = qEnvironmentVariable("LISTAVO_SOURCE");
    if (!source.isEmpty()) return source + QStringLiteral("/tests/support/smtp_server.py");
    return QStringLiteral(LISTAVO_SMTP_SERVER_SCRIPT);
}

// Stopping first allows the same object to be started again with other options. timeoutMs applies
// separately to launching the process and to waiting for its READY line.
bool SmtpServer::start(const QString& spoolDir, const Options& o, int timeoutMs) {
    stop();
    m_spool = spoolDir;
    QDir().mkpath(spoolDir);
    QStringList args{scriptPath(), QStringLiteral("--port"), QString::number(o.port),
                     QStringLiteral("--spool"), spoolDir};
    if (!o.tlsCert.isEmpty())
        args << QStringLiteral("--tls-cert") << o.tlsCert << QStringLiteral("--tls-key") << o.tlsKey;
    if (o.requireStartTls) args << QStringLiteral("--require-starttls");
    if (!o.auth.isEmpty()) args << QStringLiteral("--auth") << o.auth;
    for (const QString& a : o.refuse)
        args << QStringLiteral("--refuse") << a;
    for (const QString& a : o.refuseTemp)
        args << QStringLiteral("--refuse-temp") << a;
    if (o.stall) args << QStringLiteral("--stall");
    if (o.noEhloStartTls) args << QStringLiteral("--no-ehlo-starttls");
    if (o.refuseStartTls) args << QStringLiteral("--refuse-starttls");
    if (o.dsn) args << QStringLiteral("--dsn");
    if (o.noAuthLogin) args << QStringLiteral("--no-auth-login");
    if (o.implicitTls) args << QStringLiteral("--implicit-tls");
    if (o.rateLimit > 0) args << QStringLiteral("--rate-limit") << QString::number(o.rateLimit);
    if (o.noEightBitMime) args << QStringLiteral("--no-8bitmime");
    // Each answer becomes four arguments after --answer. No shell is involved, so a reply with
    // spaces, such as "450 4.2.1 try later", arrives as one argument.
    for (const Answer& a : o.answers)
        args << QStringLiteral("--answer") << a.stage << QString::number(a.skip) << QString::number(a.count)
             << a.reply;
    // Standard error stays apart so that its text cannot mix with the READY line on standard
    // output.
    m_process.setProcessChannelMode(QProcess::SeparateChannels);
    m_process.start(QStringLiteral("/usr/bin/python3"), args);
    if (!m_process.waitForStarted(timeoutMs)) {
        m_error = m_process.errorString();
        return false;
    }
    QElapsedTimer t;
    t.start();
    QByteArray out;
    while (t.elapsed() < timeoutMs) {
        // Lines already buffered are checked before waiting, because waitForReadyRead() reports
        // only new data. The short wait also lets the loop notice soon that the process has ended.
        if (m_process.canReadLine() || m_process.waitForReadyRead(200)) {
            while (m_process.canReadLine()) {
                const QByteArray line = m_process.readLine().trimmed();
                if (line.startsWith("READY ")) {
                    // "READY 40025" gives 40025, the text after the first six characters. This is
                    // how the real port becomes known when port 0 was asked for.
                    m_port = line.mid(6).toInt();
                    return m_port > 0;
                }
                // Other lines are kept for the error text in case READY does not come.
                out += line + '\n';
            }
        }
        if (m_process.state() == QProcess::NotRunning) break;
    }
    m_error = QString::fromLocal8Bit(out + m_process.readAllStandardError());
    stop();
    return false;
}

// The process is killed outright, then waited for so that m_process can be started again. Port 0
// afterwards means that no server is running; the spool path is kept.
void SmtpServer::stop() {
    if (m_process.state() != QProcess::NotRunning) {
        m_process.kill();
        m_process.waitForFinished(30000);
    }
    m_port = 0;
}

// Counts up from 1.json to the first missing number: with 1.json and 2.json present it gives 2.
// The disk is looked at on each call, so a test can repeat it while mail arrives.
int SmtpServer::messageCount() const {
    int n = 0;
    while (QFile::exists(QStringLiteral("%1/%2.json").arg(m_spool).arg(n + 1)))
        ++n;
    return n;
}

QByteArray SmtpServer::message(int n) const {
    QFile f(QStringLiteral("%1/%2.eml").arg(m_spool).arg(n));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A missing file and one that does not parse as a JSON object both give an empty object.
QJsonObject SmtpServer::envelope(int n) const {
    QFile f(QStringLiteral("%1/%2.json").arg(m_spool).arg(n));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QJsonDocument::fromJson(f.readAll()).object();
}

QByteArray SmtpServer::wireLog() const {
    QFile f(m_spool + QStringLiteral("/wire.log"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace mailtest
