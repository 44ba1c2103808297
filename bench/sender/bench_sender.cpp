// bench_sender [count]: sends `count` (200) messages of the spool's typical size (a page of HTML,
// two pictures) to a local server, one `email` process per message as the runner does, then the
// same message with the curl command-line tool once per process; with and without STARTTLS.
// Built into bin/ beside `email`. The plain run needs port 25 (SSL off always uses it).
#include "mail/mail_test_server.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <cstdio>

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

double runMany(int count, const QString& program, const QStringList& args, const QProcessEnvironment& env) {
    QElapsedTimer t;
    t.start();
    for (int i = 0; i < count; ++i) {
        QProcess p;
        p.setProcessEnvironment(env);
        p.start(program, args);
        if (!p.waitForFinished(120000) || p.exitCode() != 0) {
            std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                         p.readAllStandardError().constData());
            return 0;
        }
    }
    return count * 1000.0 / double(t.elapsed());
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int count = argc > 1 ? QByteArray(argv[1]).toInt() : 200;
    QTemporaryDir dir(QDir::tempPath() + "/bsnd-XXXXXX");
    const QString envio = dir.path() + "/envio", msg = envio + "/email.d";
    QDir().mkpath(msg);
    const QString bin = QCoreApplication::applicationDirPath() + "/email";
    if (!QFile::copy(bin, envio + "/email")) {
        std::fprintf(stderr, "no built email at %s\n", qPrintable(bin));
        return 1;
    }
    QFile::setPermissions(envio + "/email", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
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
        const double ours = runMany(count, envio + "/email", {"dest@exemplo.com"}, env);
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
        const double curl = runMany(count, "curl", curlArgs, env);
        std::printf(
            "%-14s message %lld bytes: email %.1f msg/s, curl %.1f msg/s, ratio %.2f (goal >= 0.70)\n",
            tls ? "STARTTLS" : "plain (25)", (long long)eml.size(), ours, curl, curl > 0 ? ours / curl : 0.0);
        std::fflush(stdout);
    }
    return 0;
}
