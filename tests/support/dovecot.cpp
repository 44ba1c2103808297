/*
 * Runs a private Dovecot process out of a temporary folder and plays the delivery agent for it.
 * start() writes the password file, the mailboxes and the configuration, then polls the four ports
 * until they all accept; stop() ends the process, also when the start fails. deliver() and
 * messages() work on the mailbox files directly, without speaking to the server. The path built by
 * maildir() has to match the mail_location line of the configuration, or the two sides would look
 * at different mailboxes.
 */
#include "dovecot.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace mailtest {

namespace {

// The output is trimmed because callers use it whole: "0\n" from id -u has to equal "0". The exit
// code is not looked at, and a program that cannot start gives an empty string.
QString run(const QString& program, const QStringList& args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(10000);
    return QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed();
}

// Port 0 makes the system pick an unused port. The listener closes when the function returns,
// which is what lets Dovecot bind the number afterwards.
int freePort() {
    QTcpServer s;
    s.listen(QHostAddress::LocalHost, 0);
    return s.serverPort();
}

// Only the TCP connection is tried, for at most 200 ms; no greeting is read and no TLS is
// negotiated, so the same check serves all four ports.
bool answers(int port) {
    QTcpSocket s;
    s.connectToHost(QHostAddress::LocalHost, quint16(port));
    return s.waitForConnected(200);
}

} // namespace

bool Dovecot::start(const QStringList& users, const QString& certFile, const QString& keyFile) {
    const QString dovecot = QStringLiteral("/usr/sbin/dovecot");
    if (!QFile::exists(dovecot)) {
        m_error = QStringLiteral("dovecot is not installed (scripts/deps.sh test installs it)");
        return false;
    }
    const QString base = m_dir.path();
    for (const char* d : {"run", "state", "home"})
        QDir(base).mkpath(QString::fromLatin1(d));
    // As root the services and the mail run as Dovecot's own unprivileged users; otherwise as
    // the user running the test.
    const bool root = run(QStringLiteral("id"), {QStringLiteral("-u")}) == QLatin1String("0");
    const QString me = run(QStringLiteral("id"), {QStringLiteral("-un")});
    const QString group = run(QStringLiteral("id"), {QStringLiteral("-gn")});
    const QString mailUser = root ? QStringLiteral("nobody") : me;
    const QString mailGroup = root ? QStringLiteral("nogroup") : group;
    QFile passwd(base + QStringLiteral("/passwd"));
    passwd.open(QIODevice::WriteOnly);
    for (const QString& u : users) {
        // Each entry is cut at its first colon: "ana:x1" becomes the line "ana:{PLAIN}x1", and the
        // name alone chooses the mailbox folder.
        passwd.write((u.section(QLatin1Char(':'), 0, 0) + QStringLiteral(":{PLAIN}") +
                      u.section(QLatin1Char(':'), 1) + QStringLiteral("\n"))
                         .toUtf8());
        // The mail process writes there (moves new/ to cur/ and sets flags).
        const QString md = maildir(u.section(QLatin1Char(':'), 0, 0));
        // deliver() writes into tmp and renames into new without creating folders, so they must
        // exist before the first message.
        for (const char* sub : {"new", "cur", "tmp"})
            QDir().mkpath(md + QLatin1Char('/') + QLatin1String(sub));
    }
    passwd.close();
    // The order is fixed by the accessors in the header and by the arguments below: IMAP, IMAPS,
    // POP3, POP3S.
    for (int& p : m_ports)
        p = freePort();
    // The first arg() call fills %1 to %8 together; each later call fills the lowest marker left,
    // so %9 to %12 take the ports in array order. "%u" has no digit and stays for Dovecot to
    // expand.
    const QString conf =
        QStringLiteral("base_dir = %1/run\n"
                       "state_dir = %1/state\n"
                       "instance_name = listavo-test\n"
                       "log_path = %1/dovecot.log\n"
                       "protocols = imap pop3\n"
                       "listen = 127.0.0.1\n"
                       "ssl = yes\n"
                       "ssl_cert = <%2\n"
                       "ssl_key = <%3\n"
                       "ssl_dh = </usr/share/dovecot/dh.pem\n"
                       "ssl_min_protocol = TLSv1.2\n"
                       "disable_plaintext_auth = no\n"
                       "auth_mechanisms = plain login\n"
                       "default_internal_user = %4\n"
                       "default_login_user = %5\n"
                       "default_internal_group = %6\n"
                       "first_valid_uid = 1\n"
                       "userdb {\n  driver = static\n  args = uid=%7 gid=%8 home=%1/home/%u\n}\n"
                       "service imap-login {\n  inet_listener imap {\n    port = %9\n  }\n"
                       "  inet_listener imaps {\n    port = %10\n    ssl = yes\n  }\n}\n"
                       "service pop3-login {\n  inet_listener pop3 {\n    port = %11\n  }\n"
                       "  inet_listener pop3s {\n    port = %12\n    ssl = yes\n  }\n}\n"
                       "service anvil {\n  chroot =\n}\n"
                       "service stats {\n  unix_listener stats-writer {\n    mode = 0666\n  }\n}\n")
            .arg(base, certFile, keyFile, root ? QStringLiteral("dovecot") : me,
                 root ? QStringLiteral("dovenull") : me, root ? QStringLiteral("dovecot") : group, mailUser,
                 mailGroup)
            .arg(m_ports[0])
            .arg(m_ports[1])
            .arg(m_ports[2])
            .arg(m_ports[3]) +
        // Dovecot's own variables, kept out of the placeholders above.
        QStringLiteral("mail_location = maildir:") + base + QStringLiteral("/home/%u/Maildir\n") +
        QStringLiteral("pop3_uidl_format = %08Xu%08Xv\n") +
        QStringLiteral("passdb {\n  driver = passwd-file\n  args = scheme=PLAIN username_format=%u ") + base +
        QStringLiteral("/passwd\n}\n");
    QFile f(base + QStringLiteral("/dovecot.conf"));
    f.open(QIODevice::WriteOnly);
    f.write(conf.toUtf8());
    f.close();
    if (root) {
        // The login and mail processes read the key, the certificate and write the mailboxes.
        run(QStringLiteral("chmod"),
            {QStringLiteral("-R"), QStringLiteral("a+rwX"), base, QFileInfo(certFile).absolutePath()});
    }
    m_process.setProcessChannelMode(QProcess::MergedChannels);
    // -F keeps Dovecot in the foreground, so m_process is the server itself. If it went to the
    // background, the state check below would take the parent's exit for a failed start.
    m_process.start(dovecot, {QStringLiteral("-F"), QStringLiteral("-c"), f.fileName()});
    QElapsedTimer t;
    t.start();
    // Success needs all four ports to accept in the same pass, since a test may use any of them
    // next. A process that has already ended stops the wait early instead of using up the 20
    // seconds.
    while (t.elapsed() < 20000) {
        if (m_process.state() == QProcess::NotRunning) break;
        if (answers(m_ports[0]) && answers(m_ports[1]) && answers(m_ports[2]) && answers(m_ports[3]))
            return true;
        QThread::msleep(50);
    }
    // The reason for a failure may be in the process output or in the file named by log_path, so
    // the error text joins both.
    QFile log(base + QStringLiteral("/dovecot.log"));
    log.open(QIODevice::ReadOnly);
    m_error = QStringLiteral("dovecot did not start: ") + QString::fromLocal8Bit(m_process.readAll()) +
              QString::fromLocal8Bit(log.readAll());
    stop();
    return false;
}

// terminate() lets Dovecot shut down its own child processes; kill() follows only after ten
// seconds. Without a running process this does nothing, so the destructor can call it after a
// failed start or an earlier stop.
void Dovecot::stop() {
    if (m_process.state() == QProcess::NotRunning) return;
    m_process.terminate();
    if (!m_process.waitForFinished(10000)) {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
}

QString Dovecot::maildir(const QString& user) const {
    return m_dir.path() + QStringLiteral("/home/") + user + QStringLiteral("/Maildir");
}

// The counter makes each name unique within this object: the first message is
// "1741000001.M1P1.listavo-test", the second "1741000002.M2P1.listavo-test".
QString Dovecot::deliver(const QString& user, const QByteArray& message) {
    const QString nome = QStringLiteral("%1.M%2P1.listavo-test").arg(1741000000 + ++m_count).arg(m_count);
    const QString tmp = maildir(user) + QStringLiteral("/tmp/") + nome;
    QFile f(tmp);
    f.open(QIODevice::WriteOnly);
    f.write(message);
    f.close();
    // When the test runs as root, the mail process is another user and still has to read and move
    // this file. The mode is set before the rename, so the message is accessible as soon as it
    // appears.
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup |
                     QFile::ReadOther | QFile::WriteOther);
    // Renaming a finished file from tmp into new keeps the server from seeing a half-written
    // message.
    QFile::rename(tmp, maildir(user) + QStringLiteral("/new/") + nome);
    return nome;
}

// The keys match what deliver() returned, even after the server has moved a file and added flags
// to its name. new is listed before cur: a message moved in between is found in both, and the
// later insert keeps the entry with its flags.
QMap<QString, QString> Dovecot::messages(const QString& user) const {
    QMap<QString, QString> out;
    for (const char* sub : {"new", "cur"})
        for (const QString& n :
             QDir(maildir(user) + QLatin1Char('/') + QLatin1String(sub)).entryList(QDir::Files)) {
            // "1741000001.M1P1.listavo-test:2,S" splits into the base name and "S"; the 3 skips
            // the marker ":2,". A name without the marker gets empty flags.
            const qsizetype info = n.indexOf(QStringLiteral(":2,"));
            out.insert(info < 0 ? n : n.left(info), info < 0 ? QString() : n.mid(info + 3));
        }
    return out;
}

} // namespace mailtest
