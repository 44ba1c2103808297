// bench_sender [count] [other-email]: sends `count` (200) messages of the spool's typical size (a
// page of HTML, two pictures) to a local server, one `email` process per message as the runner
// does, and the same message with the curl command-line tool once per process; with and without
// STARTTLS. The programs take turns message by message, so a machine whose load changes during the
// run weighs on both alike. Reported per mode: the ratio (curl's time per message over email's:
// 1.00 = as fast as curl) first, then wall and CPU time per message. With `other-email` (say, an
// earlier build) that program is measured in the same turns too, for a before/after.
// Built into bin/ beside `email`. The plain run needs port 25 (SSL off always uses it).
#include "tests/support/mail_test_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {

void write(const QString& path, const QByteArray& b) {
    QFile f(path);
    f.open(QIODevice::WriteOnly);
    f.write(b);
}

QByteArray randomBytes(int n) {
    QByteArray b(n, '\0');
    for (char& c : b)
        c = char(QRandomGenerator::global()->bounded(256));
    return b;
}

struct Measure {
    QString program;
    QStringList args;
    qint64 wallNs = 0;
    double cpuMs = 0;
    int runs = 0;
    bool failed = false;
};

double childrenCpuMs() {
    rusage u{};
    getrusage(RUSAGE_CHILDREN, &u);
    return (u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1000.0 +
           (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1000.0;
}

void runOnce(Measure& m, const QProcessEnvironment& env) {
    if (m.failed) return;
    QElapsedTimer t;
    const double cpu0 = childrenCpuMs();
    t.start();
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(m.program, m.args);
    if (!p.waitForFinished(120000) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(m.program), p.readAllStandardError().constData());
        m.failed = true;
        return;
    }
    m.wallNs += t.nsecsElapsed();
    m.cpuMs += childrenCpuMs() - cpu0;
    ++m.runs;
}

double msPerMessage(const Measure& m) {
    return m.runs ? m.wallNs / 1e6 / m.runs : 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 200;
    const QString other = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString();
    QTemporaryDir dir(QDir::tempPath() + "/bsnd-XXXXXX");
    const QString envio = dir.path() + "/envio", msg = envio + "/email.d";
    QDir().mkpath(msg);
    const QString bin = QCoreApplication::applicationDirPath() + "/email";
    if (!QFile::copy(bin, envio + "/email")) {
        std::fprintf(stderr, "no built email at %s\n", qPrintable(bin));
        return 1;
    }
    QFile::setPermissions(envio + "/email", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The other build runs from a spool folder of its own with the same message.
    const QString envio2 = dir.path() + "/envio2";
    QByteArray html = "<html><body>\r\n";
    for (int i = 0; i < 40; ++i)
        html += "<p>Par\xE1grafo " + QByteArray::number(i) +
                ": informa\xE7\xF5"
                "es sobre a promo\xE7\xE3o do m\xEAs.</p>\r\n";
    html += "<img src=\"cid:email1.jpg\"><img src=\"cid:email2.jpg\">\r\n</body></html>\r\n";
    write(msg + "/email.htm", html);
    write(msg + "/email.txt", "Informa\xE7\xF5"
                              "es sobre a promo\xE7\xE3o.\r\n");
    write(msg + "/assunto.ini", "Promo\xE7\xE3o\r\n");
    write(msg + "/email1.jpg", randomBytes(40000));
    write(msg + "/email2.jpg", randomBytes(25000));
    mailtest::Certificates certs;
    QString err;
    if (!mailtest::makeCertificates(dir.path() + "/certs", &certs, &err)) {
        std::fprintf(stderr, "%s\n", qPrintable(err));
        return 1;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("SSL_CERT_FILE", certs.caFile);
    env.insert("QT_QPA_PLATFORM", "offscreen");
    const QString runtime = dir.path() + "/run";
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    env.insert("XDG_RUNTIME_DIR", runtime);

    std::printf("%d messages per run\n", count);
    for (bool tls : {false, true}) {
        mailtest::SmtpServer server;
        mailtest::SmtpServer::Options o;
        if (tls) {
            o.tlsCert = certs.certFile;
            o.tlsKey = certs.keyFile;
        } else {
            o.port = 25; // SSL off always sends to port 25
        }
        if (!server.start(dir.path() + (tls ? "/tls" : "/plain"), o)) {
            std::fprintf(stderr, "server: %s\n", qPrintable(server.errorText()));
            return 1;
        }
        write(envio + "/config_mail.ini", "127.0.0.1\r\nremetente@exemplo.com\r\nBench\r\nN\r\n\r\n\r\n" +
                                              QByteArray::number(server.port()) +
                                              (tls ? "\r\nS\r\n" : "\r\nN\r\n"));
        if (!other.isEmpty()) {
            QDir().mkpath(envio2);
            QFile::remove(envio2 + "/email");
            QFile::remove(envio2 + "/email.d");
            QFile::copy(other, envio2 + "/email");
            QFile::setPermissions(envio2 + "/email", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
            QFile::link(msg, envio2 + "/email.d");
            QFile::remove(envio2 + "/config_mail.ini");
            QFile::copy(envio + "/config_mail.ini", envio2 + "/config_mail.ini");
        }
        // One message first, for curl to send the very same bytes.
        Measure ours{envio + "/email", {"dest@exemplo.com"}};
        runOnce(ours, env);
        ours = Measure{envio + "/email", {"dest@exemplo.com"}};
        const QByteArray eml = server.message(1);
        write(dir.path() + "/msg.eml", eml);
        QStringList curlArgs{"-s",
                             "--url",
                             QStringLiteral("smtp://127.0.0.1:%1").arg(server.port()),
                             "--mail-from",
                             "remetente@exemplo.com",
                             "--mail-rcpt",
                             "dest@exemplo.com",
                             "--upload-file",
                             dir.path() + "/msg.eml"};
        if (tls)
            curlArgs << "--ssl-reqd"
                     << "--cacert" << certs.caFile;
        Measure curl{"curl", curlArgs};
        Measure before{envio2 + "/email", {"dest@exemplo.com"}};
        for (int i = 0; i < count; ++i) {
            runOnce(ours, env);
            runOnce(curl, env);
            if (!other.isEmpty()) runOnce(before, env);
        }
        if (ours.failed || curl.failed || before.failed) return 1;
        const double oursMs = msPerMessage(ours), curlMs = msPerMessage(curl);
        std::printf(
            "%-10s ratio %.2f (goal >= 0.85) | email %.1f ms/msg (cpu %.1f) | curl %.1f ms/msg (cpu %.1f) | "
            "%lld bytes\n",
            tls ? "STARTTLS" : "plain (25)", oursMs > 0 ? curlMs / oursMs : 0.0, oursMs,
            ours.cpuMs / ours.runs, curlMs, curl.cpuMs / curl.runs, (long long)eml.size());
        if (!other.isEmpty()) {
            const double b = msPerMessage(before);
            std::printf("%-10s ratio %.2f for %s | %.1f ms/msg (cpu %.1f)\n", "", b > 0 ? curlMs / b : 0.0,
                        qPrintable(other), b, before.cpuMs / before.runs);
        }
        std::fflush(stdout);
    }
    return 0;
}
