// The `email` program against a real SMTP server: message structure, STARTTLS, login, failures
// and the result report that reaches a receiver standing for the runner's window.
#include "compose/identificacao_text.h"
#include "support/mail_test_server.h"
#include "platform/platform.h"
#include "platform/process_state.h"
#include "runner/report.h"
#include "runner/report_text.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using mailtest::SmtpServer;

namespace {

const QString kPassword = QStringLiteral("s3nh@Secreta");

QByteArray cp1252(const QString& s) {
    QByteArray b;
    for (QChar c : s)
        b += char(c.unicode() == 0x20AC ? 0x80 : c.unicode()); // test texts are Latin-1 plus "€"
    return b;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY2(f.open(QIODevice::WriteOnly), qPrintable(path));
    f.write(bytes);
}

QByteArray lines(const QStringList& l) {
    QByteArray out;
    for (const QString& s : l)
        out += cp1252(s) + "\r\n";
    return out;
}

QByteArray fakeJpeg(char seed) {
    return QByteArray("\xFF\xD8\xFF\xE0", 4) + QByteArray(3000, seed) + "\xFF\xD9";
}

} // namespace

class TstSender : public QObject {
    Q_OBJECT

    QTemporaryDir* m_dir = nullptr;
    QString m_envio, m_runtime;
    mailtest::Certificates m_certs, m_wrongCerts;
    platform::WindowEndpoint* m_log = nullptr;
    QStringList m_reports;

    QString msgDir() const { return m_envio + "/email.d"; }

    void writeConfig(const QString& host, int port, bool auth, const QString& user, bool ssl,
                     const QString& name = QStringLiteral("José da Silva")) {
        writeFile(m_envio + "/config_mail.ini",
                  lines({host, "remetente@exemplo.com.br", name, auth ? "S" : "N", user, kPassword,
                         QString::number(port), ssl ? "S" : "N"}));
    }

    void writeMessage() {
        QDir(msgDir()).removeRecursively();
        QDir().mkpath(msgDir());
        writeFile(msgDir() + "/email.htm",
                  lines({"<html><body><p>Olá, ação e informação!</p>", "<img src=\"cid:email1.jpg\">",
                         "<img src=\"cid:email10.jpg\"><img src=\"email2.png\">", "</body></html>"}));
        writeFile(msgDir() + "/email.txt", lines({"Olá, ação e informação!", "Segunda linha."}));
        writeFile(msgDir() + "/assunto.ini", lines({"Promoção de março"}));
        writeFile(msgDir() + "/email1.jpg", fakeJpeg('a'));
        writeFile(msgDir() + "/email10.jpg", fakeJpeg('b'));
        writeFile(msgDir() + "/email2.png", QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(100, 'p'));
        writeFile(m_dir->path() + "/relatório.pdf", QByteArray("%PDF-1.4 ") + QByteArray(5000, 'r'));
        writeFile(m_dir->path() + "/planilha.xls", QByteArray(7000, '\x01'));
        writeFile(msgDir() + "/anexos.ini",
                  lines({m_dir->path() + "/relatório.pdf", m_dir->path() + "/planilha.xls"}));
    }

    QProcessEnvironment env() const {
        QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
        e.insert("SSL_CERT_FILE", m_certs.caFile);
        e.insert("XDG_RUNTIME_DIR", m_runtime);
        e.insert("LISTAVO_KEY_DIR", m_dir->path() + "/key");
        e.insert("QT_QPA_PLATFORM", "offscreen");
        return e;
    }

    // Runs `email` from the spool folder and returns the reports received while it ran.
    QStringList runEmail(const QStringList& args, const QProcessEnvironment& e = {}) {
        m_reports.clear();
        QProcess p;
        p.setProcessEnvironment(e.isEmpty() ? env() : e);
        QSignalSpy finished(&p, &QProcess::finished);
        p.start(m_envio + "/email", args);
        if (!p.waitForStarted(60000)) return {QStringLiteral("<did not start>")};
        [&] { QTRY_VERIFY_WITH_TIMEOUT(finished.count() == 1, 180000); }();
        QTest::qWait(50); // a report always arrives before the process ends; nothing may follow it
        return m_reports;
    }

    QJsonObject parse(const QByteArray& eml) {
        const QString file = m_dir->path() + "/received.eml";
        writeFile(file, eml);
        QProcess p;
        p.start("/usr/bin/python3",
                {qEnvironmentVariable("LISTAVO_SOURCE") + "/tests/sender/parse_mail.py", file});
        p.waitForFinished(60000);
        const QJsonDocument doc = QJsonDocument::fromJson(p.readAllStandardOutput());
        if (!doc.isObject()) qWarning() << p.readAllStandardError();
        return doc.object();
    }

    void startServer(SmtpServer& s, SmtpServer::Options o, const QString& name = "smtp") {
        if (o.tlsCert.isEmpty() && !o.noEhloStartTls && o.port != 25) {
            o.tlsCert = m_certs.certFile;
            o.tlsKey = m_certs.keyFile;
        }
        QVERIFY2(s.start(m_dir->path() + "/" + name + QString::number(++m_servers), o),
                 qPrintable(s.errorText()));
    }
    int m_servers = 0;

private slots:
    void initTestCase() {
        m_dir = new QTemporaryDir(QDir::tempPath() + "/tsnd-XXXXXX");
        QVERIFY(m_dir->isValid());
        m_runtime = m_dir->path() + "/run";
        QDir().mkpath(m_runtime);
        QFile::setPermissions(m_runtime, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        qputenv("XDG_RUNTIME_DIR", m_runtime.toLocal8Bit());
        QString err;
        QVERIFY2(mailtest::makeCertificates(m_dir->path() + "/certs", &m_certs, &err), qPrintable(err));
        QVERIFY2(
            mailtest::makeCertificates(m_dir->path() + "/wrong", &m_wrongCerts, &err, {"DNS:wrong.example"}),
            qPrintable(err));
        m_envio = m_dir->path() + "/envio";
        QDir().mkpath(m_envio);
        const QString built = qEnvironmentVariable("LISTAVO_BIN") + "/email";
        QVERIFY2(QFile::copy(built, m_envio + "/email"), qPrintable(built));
        QFile::setPermissions(m_envio + "/email", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // The windows module travels beside the program, as the spool holds it.
        const QString janelas = qEnvironmentVariable("LISTAVO_BIN") + "/libemail_janelas.so";
        QVERIFY2(QFile::copy(janelas, m_envio + "/libemail_janelas.so"), qPrintable(janelas));
        m_log = new platform::WindowEndpoint("TFLog_Email", "Log", this);
        QVERIFY(m_log->listen());
        connect(m_log, &platform::WindowEndpoint::copyDataReceived, this,
                [this](const QString& t) { m_reports << t; });
    }
    void cleanupTestCase() { delete m_dir; }
    void init() {
        writeMessage();
        QFile::remove(m_envio + "/config_mail.ini");
    }

    // The whole message as a reader's parser sees it.
    void fullMessage() {
        SmtpServer s;
        SmtpServer::Options o;
        o.auth = "usuario:" + kPassword;
        startServer(s, o);
        writeConfig("localhost", s.port(), true, "usuario", true);
        QCOMPARE(runEmail({"cliente@destino.com.br"}),
                 QStringList{report::success("cliente@destino.com.br")});
        QCOMPARE(s.messageCount(), 1);
        const QJsonObject envl = s.envelope(1);
        QCOMPARE(envl["mail_from"].toString(), "remetente@exemplo.com.br");
        QCOMPARE(envl["rcpt_tos"].toArray().toVariantList(), QVariantList{"cliente@destino.com.br"});
        QCOMPARE(envl["auth_user"].toString(), "usuario");

        const QByteArray raw = s.message(1);
        QVERIFY(!raw.toLower().contains("x-mailer"));
        QVERIFY(!raw.toLower().contains("x-library"));
        const QJsonObject m = parse(raw);
        const QJsonObject h = m["headers"].toObject();
        QCOMPARE(h["subject"].toString(), QStringLiteral("Promoção de março"));
        QCOMPARE(h["from_name"].toString(), QStringLiteral("José da Silva"));
        QCOMPARE(h["from_addr"].toString(), "remetente@exemplo.com.br");
        QVERIFY(h["date_ok"].toBool());
        QVERIFY(h["message_id"].toString().startsWith('<'));
        for (const QJsonValue& n : h["names"].toArray())
            QVERIFY2(!n.toString().contains("Mailer", Qt::CaseInsensitive) &&
                         !n.toString().contains("User-Agent", Qt::CaseInsensitive),
                     qPrintable(n.toString()));

        // multipart/mixed { alternative { text/plain, related { html, jpg, jpg } }, two attachments }
        QCOMPARE(m["type"].toString(), "multipart/mixed");
        QCOMPARE(m["defects"].toArray().size(), 0);
        const QJsonArray top = m["parts"].toArray();
        QCOMPARE(top.size(), 3);
        const QJsonObject alt = top[0].toObject();
        QCOMPARE(alt["type"].toString(), "multipart/alternative");
        const QJsonArray altParts = alt["parts"].toArray();
        QCOMPARE(altParts.size(), 2);
        const QJsonObject plain = altParts[0].toObject();
        QCOMPARE(plain["type"].toString(), "text/plain");
        QCOMPARE(plain["charset"].toString().toUpper(), "ISO-8859-1");
        QCOMPARE(plain["disposition"].toString(), "inline");
        QCOMPARE(plain["text"].toString(),
                 QStringLiteral("Olá, ação e informação!\r\nSegunda linha.\r\n").remove('\r'));
        const QJsonObject rel = altParts[1].toObject();
        QCOMPARE(rel["type"].toString(), "multipart/related");
        const QJsonArray relParts = rel["parts"].toArray();
        QCOMPARE(relParts.size(), 3); // the PNG is not carried
        const QJsonObject html = relParts[0].toObject();
        QCOMPARE(html["type"].toString(), "text/html");
        QCOMPARE(html["cte"].toString(), "quoted-printable");
        QCOMPARE(html["charset"].toString().toUpper(), "ISO-8859-1");
        QVERIFY(html["text"].toString().contains(QStringLiteral("<p>Olá, ação e informação!</p>")));
        const QString names[] = {"email1.jpg", "email10.jpg"}; // the tenth before the second
        const char seeds[] = {'a', 'b'};
        for (int i = 0; i < 2; ++i) {
            const QJsonObject pic = relParts[i + 1].toObject();
            QCOMPARE(pic["type"].toString(), "image/jpeg");
            QCOMPARE(pic["cte"].toString(), "base64");
            QCOMPARE(pic["disposition"].toString(), "inline");
            QCOMPARE(pic["filename"].toString(), names[i]);
            // An address (RFC 2392): the name, a part of this message's own, the sender's domain;
            // the HTML names the picture by it.
            const QString id = pic["content_id"].toString();
            QVERIFY2(QRegularExpression("^<" + QRegularExpression::escape(names[i]) +
                                        "\\.[0-9a-z]+@exemplo\\.com\\.br>$")
                         .match(id)
                         .hasMatch(),
                     qPrintable(id));
            QVERIFY2(html["text"].toString().contains("src=\"cid:" + id.mid(1).chopped(1) + "\""),
                     qPrintable(html["text"].toString()));
            QCOMPARE(pic["sha1"].toString(),
                     QCryptographicHash::hash(fakeJpeg(seeds[i]), QCryptographicHash::Sha1).toHex());
        }
        // The PDF says it is one; a ".xls" without a workbook's signature is not claimed to be one.
        const QString files[] = {QStringLiteral("relatório.pdf"), "planilha.xls"};
        const QString types[] = {"application/pdf", "application/octet-stream"};
        for (int i = 0; i < 2; ++i) {
            const QJsonObject a = top[i + 1].toObject();
            QCOMPARE(a["type"].toString(), types[i]);
            QCOMPARE(a["cte"].toString(), "base64");
            QCOMPARE(a["disposition"].toString(), "attachment");
            QCOMPARE(a["filename"].toString(), files[i]);
            QFile f(m_dir->path() + "/" + files[i]);
            QVERIFY(f.open(QIODevice::ReadOnly));
            QCOMPARE(a["sha1"].toString(),
                     QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1).toHex());
        }
    }

    // Without attachments the message is the alternative itself; text beyond Latin-1 says UTF-8.
    void alternativeAndUtf8() {
        SmtpServer s;
        startServer(s, {});
        writeFile(
            m_envio + "/config_mail.ini",
            "\xEF\xBB\xBF" +
                QStringLiteral("localhost\r\nremetente@exemplo.com.br\r\nZoë Ω\r\nN\r\n\r\n\r\n%1\r\nS\r\n")
                    .arg(s.port())
                    .toUtf8());
        QFile::remove(msgDir() + "/anexos.ini");
        writeFile(msgDir() + "/email.txt",
                  QByteArray("\xEF\xBB\xBF") + QStringLiteral("Preço: 10 € — ok ✓\r\n").toUtf8());
        writeFile(msgDir() + "/assunto.ini",
                  QByteArray("\xEF\xBB\xBF") + QStringLiteral("Olá ✓ ").toUtf8() + "\r\n");
        QCOMPARE(runEmail({"a@b.com"}), QStringList{report::success("a@b.com")});
        const QJsonObject m = parse(s.message(1));
        QCOMPARE(m["type"].toString(), "multipart/alternative");
        QCOMPARE(m["headers"].toObject()["subject"].toString(), QStringLiteral("Olá ✓ "));
        QCOMPARE(m["headers"].toObject()["from_name"].toString(), QStringLiteral("Zoë Ω"));
        const QJsonObject plain = m["parts"].toArray()[0].toObject();
        QCOMPARE(plain["charset"].toString().toUpper(), "UTF-8");
        QCOMPARE(plain["text"].toString(), QStringLiteral("Preço: 10 € — ok ✓\n"));
    }

    void headersFoldedAndPictureNamesSafe_data() {
        QTest::addColumn<QString>("subject");
        QTest::addColumn<QString>("name");
        QTest::newRow("long subject with blanks")
            << QString("Convite para a reuniao anual ").repeated(8).trimmed() << QString("Jose");
        QTest::newRow("one word over 998")
            << QString("x").repeated(1200) << QString("Nome muito comprido ").repeated(6).trimmed();
        QTest::newRow("long accented") << QString("Promoção de março com ação ").repeated(10).trimmed()
                                       << QString("José da Conceição Ribeiro ").repeated(4).trimmed();
    }
    void headersFoldedAndPictureNamesSafe() {
        QFETCH(QString, subject);
        QFETCH(QString, name);
        SmtpServer s;
        startServer(s, {});
        writeConfig("localhost", s.port(), false, "", true, name);
        writeFile(msgDir() + "/assunto.ini", QByteArray("\xEF\xBB\xBF") + subject.toUtf8() + "\r\n");
        QFile::remove(msgDir() + "/anexos.ini");
        const QString evil = "foto\r\nX-Injetado: sim\r\n.jpg";
        writeFile(msgDir() + "/" + evil, fakeJpeg('c'));
        QCOMPARE(runEmail({"a@b.com"}), QStringList{report::success("a@b.com")});
        QFile::remove(msgDir() + "/" + evil);
        const QByteArray raw = s.message(1);
        // Header lines (of the message and of every part) within 78, every line within 998.
        bool inHeader = true;
        for (const QByteArray& line : raw.split('\n')) {
            const QByteArray l = line.endsWith('\r') ? line.chopped(1) : line;
            QVERIFY2(l.size() <= 998, l.left(80).constData());
            if (inHeader) QVERIFY2(l.size() <= 78, l.constData());
            if (l.isEmpty()) inHeader = false;
            if (l.startsWith("--=_Part_")) inHeader = true;
        }
        const QJsonObject m = parse(raw);
        const QJsonObject h = m["headers"].toObject();
        QCOMPARE(h["subject"].toString(), subject);
        // Python's address parser keeps the folding blank between two encoded words, which
        // RFC 2047 readers drop; the words and their order are what counts here.
        QCOMPARE(h["from_name"].toString().simplified(), name);
        QVERIFY(!raw.contains("\nX-Injetado"));
        const QJsonObject rel = m["parts"].toArray()[1].toObject();
        QCOMPARE(rel["type"].toString(), "multipart/related");
        QVERIFY(raw.contains("multipart/related; type=\"text/html\";\r\n boundary="));
        QJsonArray ids;
        for (const auto& p : rel["parts"].toArray())
            if (p.toObject()["type"].toString() == "image/jpeg")
                ids << p.toObject()["content_id"].toString().trimmed();
        QVERIFY2(ids.first().toString().startsWith("<email1.jpg."), qPrintable(ids.first().toString()));
        QVERIFY2(ids.last().toString().startsWith("<foto%0D%0AX-Injetado:%20sim%0D%0A.jpg."),
                 qPrintable(ids.last().toString()));
        for (const auto& p : rel["parts"].toArray())
            QCOMPARE(p.toObject()["defects"].toArray().size(), 0);
    }

    void authentication_data() {
        QTest::addColumn<bool>("flag");
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("expected");
        QTest::addColumn<bool>("loginOffered");
        QTest::newRow("flag and user") << true << QString("usuario") << QString("usuario") << true;
        QTest::newRow("flag, empty user") << true << QString() << QString() << true;
        QTest::newRow("no flag") << false << QString("usuario") << QString() << true;
        QTest::newRow("server without LOGIN") << true << QString("usuario") << QString() << false;
    }
    void authentication() {
        QFETCH(bool, flag);
        QFETCH(QString, user);
        QFETCH(QString, expected);
        QFETCH(bool, loginOffered);
        SmtpServer s;
        SmtpServer::Options o;
        o.auth = "usuario:" + kPassword;
        o.noAuthLogin = !loginOffered;
        startServer(s, o);
        writeConfig("localhost", s.port(), flag, user, true);
        QCOMPARE(runEmail({"x@y.com"}), QStringList{report::success("x@y.com")});
        QCOMPARE(s.envelope(1)["auth_user"].toString(), expected);
        QCOMPARE(s.wireLog().contains("AUTH"), !expected.isEmpty());
    }

    // A refused login says so in Portuguese, the server's own reply after it.
    void wrongPasswordIsServersReply() {
        SmtpServer s;
        SmtpServer::Options o;
        o.auth = "usuario:outra";
        startServer(s, o);
        writeConfig("localhost", s.port(), true, "usuario", true);
        const QStringList r = runEmail({"x@y.com"});
        QCOMPARE(r.size(), 1);
        QVERIFY2(r[0].startsWith("x@y.com" + QString(report::Separador) +
                                 "ERRO: O servidor SMTP recusou o usuário ou a senha."),
                 qPrintable(r[0]));
        QVERIFY2(r[0].endsWith("(535 5.7.8 Authentication credentials invalid)"), qPrintable(r[0]));
        QCOMPARE(s.messageCount(), 0);
    }

    // SSL off: port 25 whatever line 7 says, no TLS.
    void withoutSslGoesToPort25() {
        SmtpServer s;
        SmtpServer::Options o;
        o.port = 25;
        o.noEhloStartTls = true;
        bool started = false;
        for (int i = 0; i < 60 && !started; ++i) { // another test may hold port 25 for a moment
            started = s.start(m_dir->path() + "/p25-" + QString::number(i), o);
            if (!started) QTest::qWait(1000);
        }
        QVERIFY2(started, qPrintable(s.errorText()));
        writeConfig("localhost", 587, false, "", false);
        QCOMPARE(runEmail({"x@y.com"}), QStringList{report::success("x@y.com")});
        QCOMPARE(s.messageCount(), 1);
        QVERIFY(!s.wireLog().contains("TLS "));
    }

    // With SSL on, nothing goes in clear when TLS cannot be had.
    // With SSL on, nothing goes in clear when TLS cannot be had; the report says why in Portuguese.
    void tlsFailureSendsNothing_data() {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("said"); // the start of the reason
        QTest::newRow("STARTTLS refused") << 0 << "O servidor \"localhost\" recusou o STARTTLS na porta ";
        QTest::newRow("STARTTLS not offered")
            << 1 << "O servidor \"localhost\" não oferece STARTTLS na porta ";
        QTest::newRow("certificate for another host")
            << 2 << "O certificado do servidor não é para o nome \"localhost\"; a conexão foi interrompida";
        QTest::newRow("certificate of an authority not trusted")
            << 3 << "O certificado do servidor \"localhost\" não é de uma autoridade certificadora em que";
    }
    void tlsFailureSendsNothing() {
        QFETCH(int, mode);
        QFETCH(QString, said);
        SmtpServer s;
        SmtpServer::Options o;
        o.auth = "usuario:" + kPassword;
        o.refuseStartTls = mode == 0;
        o.noEhloStartTls = mode == 1;
        if (mode == 2) {
            o.tlsCert = m_wrongCerts.certFile;
            o.tlsKey = m_wrongCerts.keyFile;
        }
        startServer(s, o);
        writeConfig("localhost", s.port(), true, "usuario", true);
        QProcessEnvironment e = env();
        if (mode >= 2) e.insert("SSL_CERT_FILE", m_wrongCerts.caFile);
        const QStringList r = runEmail({"x@y.com"}, e);
        QCOMPARE(r.size(), 1);
        QVERIFY2(r[0].startsWith("x@y.com" + QString(report::Separador) + "ERRO: " + said), qPrintable(r[0]));
        // The library's own words follow, for whoever looks into it.
        QVERIFY2(r[0].endsWith(")") && r[0].contains(" ("), qPrintable(r[0]));
        QCOMPARE(s.messageCount(), 0);
        const QByteArray wire = s.wireLog();
        QVERIFY2(!wire.contains("AUTH") && !wire.contains("MAIL") && !wire.contains("mail FROM"),
                 wire.constData());
        QVERIFY(!wire.contains(kPassword.toUtf8().toBase64()) && !wire.contains(kPassword.toUtf8()));
        QVERIFY(!wire.contains("TLS ")); // nothing went through an encrypted session either
    }

    // Line 14's security mode on any port. A server that speaks the other mode fails the run
    // within the connection's time limit, and the report says which mode to choose.
    void securityModes_data() {
        QTest::addColumn<QString>("mode"); // line 14; line 8 says "S" all the same
        QTest::addColumn<int>("server"); // 0: plain with STARTTLS, 1: TLS from the first byte, 2: plain only
        QTest::addColumn<QString>("said"); // empty: delivered; else what the failure says
        QTest::newRow("SSL/TLS on a port other than 465") << "SSL/TLS" << 1 << "";
        QTest::newRow("STARTTLS") << "STARTTLS" << 0 << "";
        QTest::newRow("Nenhuma on the port of line 7, over line 8") << "Nenhuma" << 2 << "";
        QTest::newRow("mode in small letters") << " ssl/tls " << 1 << "";
        QTest::newRow("STARTTLS against a TLS-first port")
            << "STARTTLS" << 1 << "Escolha o modo de segurança SSL/TLS (porta usual 465).";
        QTest::newRow("SSL/TLS against a plain port")
            << "SSL/TLS" << 0 << "Escolha o modo de segurança STARTTLS (porta usual 587).";
    }
    void securityModes() {
        QFETCH(QString, mode);
        QFETCH(int, server);
        QFETCH(QString, said);
        SmtpServer s;
        SmtpServer::Options o;
        o.implicitTls = server == 1;
        o.noEhloStartTls = server == 2;
        if (server == 1) {
            o.tlsCert = m_certs.certFile;
            o.tlsKey = m_certs.keyFile;
        }
        startServer(s, o);
        QVERIFY(s.port() != 465 && s.port() != 25);
        writeFile(m_envio + "/config_mail.ini",
                  lines({"localhost", "remetente@exemplo.com.br", "Remetente", "N", "", "",
                         QString::number(s.port()), "S", "0", "0", "N", "N", "", mode}));
        QElapsedTimer t;
        t.start();
        const QStringList r = runEmail({"x@y.com"});
        const qint64 elapsed = t.elapsed();
        QCOMPARE(r.size(), 1);
        const QByteArray wire = s.wireLog();
        if (said.isEmpty()) {
            QCOMPARE(r[0], report::success("x@y.com"));
            QCOMPARE(s.messageCount(), 1);
            if (server == 1) QVERIFY2(!wire.contains("CLEAR "), wire.constData());
            if (server == 0)
                QVERIFY2(wire.contains("TLS MAIL FROM") && !wire.contains("CLEAR MAIL"), wire.constData());
            if (server == 2) QVERIFY2(!wire.contains("TLS "), wire.constData());
            return;
        }
        QVERIFY2(r[0].startsWith("x@y.com" + QString(report::Separador) + "ERRO: "), qPrintable(r[0]));
        QVERIFY2(r[0].contains(said), qPrintable(r[0]));
        QVERIFY2(elapsed < 30000, qPrintable(QString::number(elapsed)));
        QCOMPARE(s.messageCount(), 0);
        QVERIFY2(!wire.contains("MAIL"), wire.constData());
    }

    // 8-bit text goes as it is where the server takes it (BODY=8BITMIME), else quoted-printable;
    // the reader gets the same text either way.
    void eightBitText_data() {
        QTest::addColumn<bool>("offered");
        QTest::newRow("8BITMIME offered") << true;
        QTest::newRow("8BITMIME not offered") << false;
    }
    void eightBitText() {
        QFETCH(bool, offered);
        SmtpServer s;
        SmtpServer::Options o;
        o.noEightBitMime = !offered;
        startServer(s, o);
        writeConfig("localhost", s.port(), false, "", true);
        QCOMPARE(runEmail({"x@y.com"}), QStringList{report::success("x@y.com")});
        const QStringList options = s.envelope(1)["mail_options"].toVariant().toStringList();
        QCOMPARE(options.contains("BODY=8BITMIME"), offered);
        const QJsonObject plain =
            parse(s.message(1))["parts"].toArray()[0].toObject()["parts"].toArray()[0].toObject();
        QCOMPARE(plain["type"].toString(), "text/plain");
        QCOMPARE(plain["cte"].toString(), offered ? QString("8bit") : QString("quoted-printable"));
        QCOMPARE(plain["text"].toString(), QStringLiteral("Olá, ação e informação!\nSegunda linha.\n"));
        if (!offered) {
            for (const char c : s.message(1))
                QVERIFY2(static_cast<unsigned char>(c) < 0x80,
                         "an 8-bit byte went to a server that did not take it");
        }
    }

    // EHLO names this machine by its full domain name, or by the address it connects from when it
    // has none (the name `hostname -f` gives, checked as a user of the machine would).
    void greetsWithDomainOrAddressLiteral() {
        SmtpServer s;
        startServer(s, {});
        writeConfig("localhost", s.port(), false, "", true);
        QCOMPARE(runEmail({"x@y.com"}), QStringList{report::success("x@y.com")});
        QProcess hostname;
        hostname.start("hostname", {"-f"});
        QVERIFY(hostname.waitForFinished(30000));
        const QString fqdn = QString::fromLocal8Bit(hostname.readAllStandardOutput()).trimmed();
        const bool hasDomain =
            fqdn.contains('.') && !fqdn.startsWith("localhost") && !fqdn.endsWith(".localdomain");
        const QJsonObject envl = s.envelope(1);
        const QString expected = hasDomain ? fqdn : "[" + envl["peer"].toString() + "]";
        QCOMPARE(envl["ehlo"].toString(), expected);
    }

    void refusedRecipient() {
        SmtpServer s;
        SmtpServer::Options o;
        o.refuse = {"nao@existe.com"};
        startServer(s, o);
        writeConfig("localhost", s.port(), false, "", true);
        QCOMPARE(runEmail({"nao@existe.com"}),
                 QStringList{report::failure("nao@existe.com",
                                             "550 5.1.1 <nao@existe.com>: Recipient address rejected")});
        QCOMPARE(s.messageCount(), 0);
    }

    // Started ahead of its turn, `email` waits: nothing is sent or reported until it is let go;
    // dropped, it ends without either.
    void heldUntilItsTurn() {
        SmtpServer s;
        startServer(s, {});
        writeConfig("localhost", s.port(), false, "", true);
        m_reports.clear();
        // The senders' environment as runEmail gives it.
        QByteArrayList ambiente;
        const QProcessEnvironment e = env();
        for (const QString& k : e.keys())
            ambiente << (k + '=' + e.value(k)).toLocal8Bit();
        platform::HeldProcess dropped, held;
        QVERIFY(dropped.start(m_envio + "/email", {"fica@destino.com"}, ambiente, report::AmbienteVez));
        QVERIFY(held.start(m_envio + "/email", {"vai@destino.com"}, ambiente, report::AmbienteVez));
        const qint64 pidDropped = dropped.pid();
        QTest::qWait(1000);
        QCOMPARE(s.messageCount(), 0);
        QVERIFY(m_reports.isEmpty());
        QVERIFY(platform::processRunning(pidDropped));
        dropped.drop();
        QTRY_VERIFY_WITH_TIMEOUT(!platform::processRunning(pidDropped), 30000);
        QVERIFY(held.release() > 0);
        QTRY_COMPARE_WITH_TIMEOUT(m_reports, QStringList{report::success("vai@destino.com")}, 60000);
        QCOMPARE(s.messageCount(), 1);
        QCOMPARE(s.envelope(1)["rcpt_tos"].toArray().toVariantList(), QVariantList{"vai@destino.com"});
    }

    void failures_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected"); // exact report, or a prefix when it ends with "…"
        const QString sep = QString(report::Separador);
        QTest::newRow("no message folder")
            << 0 << "ERRO: Não foi possível localizar a pasta que contem os arquivos do e-mail redigido.";
        QTest::newRow("no email.htm") << 1 << "x@y.com" + sep + "ERRO: …";
        QTest::newRow("missing attachment") << 2 << "x@y.com" + sep + "ERRO: …";
        QTest::newRow("nobody listening")
            << 3
            << "x@y.com" + sep +
                   "ERRO: Não foi possível conectar-se ao servidor SMTP. O servidor \"localhost\" "
                   "recusou a conexão na porta …";
        QTest::newRow("settings with seven lines") << 4 << "x@y.com" + sep + "ERRO: …";
        QTest::newRow("port not a number") << 5 << "x@y.com" + sep + "ERRO: …";
        QTest::newRow("host not found")
            << 6
            << "x@y.com" + sep +
                   "ERRO: Não foi possível conectar-se ao servidor SMTP. O nome \"nao-existe.invalid\" "
                   "não foi encontrado…";
    }
    void failures() {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        SmtpServer s;
        startServer(s, {});
        writeConfig("localhost", s.port(), false, "", true);
        if (kind == 0) QDir(msgDir()).removeRecursively();
        if (kind == 1) QFile::remove(msgDir() + "/email.htm");
        if (kind == 2) QFile::remove(m_dir->path() + "/planilha.xls");
        if (kind == 3) s.stop();
        if (kind == 4)
            writeFile(m_envio + "/config_mail.ini",
                      lines({"localhost", "a@b.com", "", "N", "", "", QString::number(s.port())}));
        if (kind == 5)
            writeFile(m_envio + "/config_mail.ini",
                      lines({"localhost", "a@b.com", "", "N", "", "", "25x", "S"}));
        if (kind == 6) writeConfig("nao-existe.invalid", s.port(), false, "", true);
        const QStringList r = runEmail({"x@y.com"});
        QCOMPARE(r.size(), 1);
        if (expected.endsWith(QChar(0x2026))) {
            QVERIFY2(r[0].startsWith(expected.chopped(1)) && r[0].size() > expected.size() + 3,
                     qPrintable(r[0]));
            if (kind == 2) QVERIFY2(r[0].contains("planilha.xls"), qPrintable(r[0]));
        } else {
            QCOMPARE(r[0], expected);
        }
        QCOMPARE(s.messageCount(), 0);
    }

    // A recipient that cannot stand between angle brackets changes no SMTP command.
    void unusableRecipient_data() {
        QTest::addColumn<QString>("recipient");
        QTest::newRow("angle brackets") << "a@b.com>x";
        QTest::newRow("opening bracket") << "<a@b.com";
        QTest::newRow("control character") << "a@b.com\x01";
    }
    void unusableRecipient() {
        QFETCH(QString, recipient);
        SmtpServer s;
        startServer(s, {});
        writeConfig("localhost", s.port(), false, "", true);
        const QStringList r = runEmail({recipient});
        QCOMPARE(r.size(), 1);
        QVERIFY2(r[0].startsWith(recipient + report::Separador + "ERRO: "), qPrintable(r[0]));
        QVERIFY(!s.wireLog().contains("RCPT") && !s.wireLog().contains("rcpt"));
        QCOMPARE(s.messageCount(), 0);
    }

    void commandLine() {
        SmtpServer s;
        startServer(s, {});
        writeConfig("localhost", s.port(), false, "", true);
        // No argument: ends at once, reports nothing.
        QCOMPARE(runEmail({}), QStringList{});
        // "Config" is an address like any other.
        QCOMPARE(runEmail({"Config"}), QStringList{report::success("Config")});
        QCOMPARE(s.envelope(1)["rcpt_tos"].toArray().toVariantList(), QVariantList{"Config"});
    }

    // The deadline ends a run stuck on a server that never answers, without a report.
    void deadline() {
        SmtpServer s;
        SmtpServer::Options o;
        o.stall = true;
        startServer(s, o);
        writeConfig("localhost", s.port(), false, "", true);
        QProcessEnvironment e = env();
        e.insert("LISTAVO_EMAIL_DEADLINE_MS", "3000");
        QElapsedTimer t;
        t.start();
        QCOMPARE(runEmail({"x@y.com"}, e), QStringList{});
        QVERIFY(t.elapsed() >= 2500);
        // The settings dialog left open ends the same way, saving nothing.
        QFile::remove(m_envio + "/config_mail.ini");
        QCOMPARE(runEmail({"config"}, e), QStringList{});
        QVERIFY(!QFile::exists(m_envio + "/config_mail.ini"));
        // So does a sending run whose settings are missing, with its dialog open: no report.
        QCOMPARE(runEmail({"x@y.com"}, e), QStringList{});
    }

    // The windows come from a module beside the program; without it a run whose settings are
    // missing reports so at once instead of waiting for a dialog that cannot be shown.
    // Each recipient's values replace the fields of subject, text and HTML; hostile values stay
    // text in every part and add no header.
    void fieldsPerRecipient_data() {
        QTest::addColumn<QString>("valor");
        QTest::addColumn<QString>("esperado"); // in the subject and the text, with "cliente" fallback
        QTest::addColumn<QString>("html");     // the HTML part's text around the value
        const QString longo = QString(2000, QLatin1Char('x'));
        QTest::newRow("plain") << "Maria"
                               << "Maria"
                               << "Maria";
        QTest::newRow("empty: fallback") << ""
                                         << "cliente"
                                         << "cliente";
        QTest::newRow("blanks only: fallback") << "   "
                                               << "cliente"
                                               << "cliente";
        QTest::newRow("CR LF and a header") << "Ana\r\nBcc: intruso@mal.com"
                                            << "Ana Bcc: intruso@mal.com"
                                            << "Ana<br>Bcc: intruso@mal.com";
        QTest::newRow("markup") << "<script>alert(1)</script>"
                                << "<script>alert(1)</script>"
                                << "&lt;script&gt;alert(1)&lt;/script&gt;";
        QTest::newRow("quotes") << "O'Neil \"Zé\""
                                << "O'Neil \"Zé\""
                                << "O&#39;Neil &quot;Z&#233;&quot;";
        QTest::newRow("2000 characters") << longo << longo << longo;
        QTest::newRow("beyond Windows-1252")
            << QStringLiteral("Łukasz 日本 ✓") << QStringLiteral("Łukasz 日本 ✓")
            << "&#321;ukasz &#26085;&#26412; &#10003;";
        QTest::newRow("a boundary-like line") << "--=_Part_x\r\n."
                                              << "--=_Part_x ."
                                              << "--=_Part_x<br>.";
    }
    void fieldsPerRecipient() {
        QFETCH(QString, valor);
        QFETCH(QString, esperado);
        QFETCH(QString, html);
        SmtpServer s;
        startServer(s, {});
        writeConfig("localhost", s.port(), false, "", true);
        QFile::remove(msgDir() + "/anexos.ini");
        const QString nome = "\x01nome|cliente\x02", cargo = "\x01"
                                                             "cargo\x02";
        const QByteArray bom("\xEF\xBB\xBF");
        writeFile(msgDir() + "/assunto.ini", bom + ("Olá " + nome + "!" + cargo + "\r\n").toUtf8());
        writeFile(msgDir() + "/email.txt", bom + ("Prezado " + nome + ",\r\n[" + cargo + "]\r\n").toUtf8());
        writeFile(
            msgDir() + "/email.htm",
            ("<html><body><p>Prezado <b>" + nome + "</b>[" + cargo + "]</p></body></html>\r\n").toUtf8());
        // Row 2 is the recipient's; row 1 holds another contact of the same address.
        writeFile(
            m_envio + "/campos_de_envio.ini",
            bom + "LISTAVO-CAMPOS 1\tnome\tcargo\r\n" + "a@b.com\toutro\tx\r\n" +
                ("a@b.com\t" + QString(valor).replace("\r", "\\r").replace("\n", "\\n") + "\t\r\n").toUtf8());
        QProcessEnvironment e = env();
        e.insert("LISTAVO_CAMPOS_LINHA", "2");
        QCOMPARE(runEmail({"a@b.com"}, e), QStringList{report::success("a@b.com")});
        const QByteArray raw = s.message(1);
        QVERIFY(!raw.contains("\x01") && !raw.contains("\x02"));
        const QJsonObject m = parse(raw);
        QCOMPARE(m["defects"].toArray().size(), 0);
        const QJsonObject h = m["headers"].toObject();
        QCOMPARE(h["subject"].toString(), "Olá " + esperado + "!");
        QVERIFY(!h["names"].toVariant().toStringList().contains("Bcc", Qt::CaseInsensitive));
        QCOMPARE(m["type"].toString(), "multipart/alternative");
        const QJsonArray parts = m["parts"].toArray();
        QCOMPARE(parts.size(), 2);
        QString texto = esperado;
        if (valor.contains("\r\n")) texto = QString(valor).replace("\r\n", "\n");
        QCOMPARE(parts[0].toObject()["text"].toString(), "Prezado " + texto + ",\n[]\n");
        const QJsonObject rel = parts[1].toObject();
        const QString corpo = rel["parts"].toArray()[0].toObject()["text"].toString();
        QVERIFY2(corpo.contains("<p>Prezado <b>" + html + "</b>[]</p>"), qPrintable(corpo.left(300)));
        QCOMPARE(s.envelope(1)["rcpt_tos"].toArray().toVariantList(), QVariantList{"a@b.com"});
    }

    // Each row of a send carries its own Message-ID (the one its file records beside its line)
    // and token in the List-Unsubscribe subject; with a server that offers DSN the envelope names
    // the row (ENVID) and the recipient as given (ORCPT). A resend finds the row by its address;
    // the test send, outside any send's list, carries neither.
    void eachRowIdentified_data() {
        QTest::addColumn<bool>("dsn");
        QTest::addColumn<QString>("linha"); // LISTAVO_CAMPOS_LINHA; empty: a resend
        QTest::addColumn<bool>("teste");
        QTest::addColumn<long>("esperada"); // the row whose identifiers it carries; 0: none
        QTest::newRow("row given, DSN offered") << true << "3" << false << 3L;
        QTest::newRow("row given, no DSN") << false << "3" << false << 3L;
        QTest::newRow("resend: the address's first row") << true << "" << false << 2L;
        QTest::newRow("test send") << true << "1" << true << 0L;
    }
    void eachRowIdentified() {
        QFETCH(bool, dsn);
        QFETCH(QString, linha);
        QFETCH(bool, teste);
        QFETCH(long, esperada);
        SmtpServer s;
        SmtpServer::Options o;
        o.dsn = dsn;
        startServer(s, o);
        writeFile(m_envio + "/config_mail.ini",
                  lines({"localhost", "remetente@exemplo.com.br", "Loja", "N", "", "",
                         QString::number(s.port()), "S", "0", "0", "S"}));
        QFile::remove(msgDir() + "/anexos.ini");
        namespace ident = spool::identificacao;
        ident::Envio envio = ident::novo("2025-03-04T10:00:00", "Boletim");
        QByteArray arquivo = "\xEF\xBB\xBF" + QByteArray::fromStdString(ident::cabecalho(envio)) + "\r\n";
        const char* lista[] = {"outro@b.com", "a@b.com", "a@b.com"};
        for (long n = 1; n <= 3; ++n)
            arquivo += QByteArray::fromStdString(
                           ident::linhaDoArquivo(lista[n - 1], envio, n, "remetente@exemplo.com.br")) +
                       "\r\n";
        writeFile(m_envio + "/" + ident::Arquivo, arquivo);
        QProcessEnvironment e = env();
        if (linha.isEmpty())
            e.remove("LISTAVO_CAMPOS_LINHA");
        else
            e.insert("LISTAVO_CAMPOS_LINHA", linha);
        if (teste) e.insert("LISTAVO_ENVIO_TESTE", "1");
        QCOMPARE(runEmail({"a@b.com"}, e), QStringList{report::success("a@b.com")});
        QFile::remove(m_envio + "/" + ident::Arquivo);
        const QJsonObject h = parse(s.message(1))["headers"].toObject();
        const QString mid = h["message_id"].toString();
        const QString lu = h["list_unsubscribe"].toString().trimmed(); // folded before its bracket when long
        const QJsonObject env = s.envelope(1);
        if (esperada == 0) {
            QVERIFY(!mid.contains(QString::fromStdString(envio.id)));
            QVERIFY2(lu.endsWith("?subject=SAIR>"), qPrintable(lu));
            QVERIFY(env["dsn_mail"].toArray().contains(QJsonValue("RET=HDRS")) || !dsn);
            return;
        }
        // The Message-ID the file records for that row, beside its line.
        const std::optional<ident::Linha> registrada =
            ident::leLinha(arquivo.split('\n')[int(esperada)].trimmed().toStdString());
        QVERIFY(registrada);
        QCOMPARE(mid, QString::fromStdString(registrada->messageId));
        QCOMPARE(lu, "<mailto:remetente@exemplo.com.br?subject=SAIR%20" +
                         QString::fromStdString(registrada->token) + ">");
        const QStringList dsnMail = env["dsn_mail"].toVariant().toStringList(),
                          dsnRcpt = env["dsn_rcpt"].toVariant().toStringList();
        if (dsn) {
            QCOMPARE(dsnMail, (QStringList{"RET=HDRS", "ENVID=" + QString::fromStdString(
                                                                      ident::idMensagem(envio, esperada))}));
            QCOMPARE(dsnRcpt, (QStringList{"NOTIFY=FAILURE,DELAY", "ORCPT=rfc822;a@b.com"}));
        } else {
            QVERIFY(dsnMail.isEmpty() && dsnRcpt.isEmpty());
        }
    }

    // Without a row for the recipient (or without the file) fields are empty or their fallback;
    // an old spool, without fields, is sent as it is.
    void fieldsWithoutValues_data() {
        QTest::addColumn<bool>("comArquivo");
        QTest::addColumn<bool>("comCampos");
        QTest::newRow("values for someone else") << true << true;
        QTest::newRow("no values file") << false << true;
        QTest::newRow("old spool") << false << false;
    }
    void fieldsWithoutValues() {
        QFETCH(bool, comArquivo);
        QFETCH(bool, comCampos);
        SmtpServer s;
        startServer(s, {});
        writeConfig("localhost", s.port(), false, "", true);
        QFile::remove(m_envio + "/campos_de_envio.ini");
        if (comArquivo)
            writeFile(m_envio + "/campos_de_envio.ini", "LISTAVO-CAMPOS 1\tnome\r\noutro@b.com\tJoana\r\n");
        if (comCampos) writeFile(msgDir() + "/assunto.ini", "Oi \x01nome|amigo\x02, \x01nome\x02.\r\n");
        QCOMPARE(runEmail({"a@b.com"}), QStringList{report::success("a@b.com")});
        const QJsonObject m = parse(s.message(1));
        QCOMPARE(m["headers"].toObject()["subject"].toString(),
                 comCampos ? QStringLiteral("Oi amigo, .") : QStringLiteral("Promoção de março"));
        if (!comCampos)
            QVERIFY(m["parts"]
                        .toArray()[0]
                        .toObject()["parts"]
                        .toArray()[0]
                        .toObject()["text"]
                        .toString()
                        .startsWith(QStringLiteral("Olá, ação e informação!")));
    }

    // With SSL on, port 465 is TLS from the first byte, with the same certificate checks.
    void implicitTlsOn465_data() {
        QTest::addColumn<bool>("certoCerto");
        QTest::newRow("private CA") << true;
        QTest::newRow("certificate for another host") << false;
    }
    void implicitTlsOn465() {
        QFETCH(bool, certoCerto);
        SmtpServer s;
        SmtpServer::Options o;
        o.port = 465;
        o.implicitTls = true;
        o.auth = "usuario:" + kPassword;
        o.tlsCert = certoCerto ? m_certs.certFile : m_wrongCerts.certFile;
        o.tlsKey = certoCerto ? m_certs.keyFile : m_wrongCerts.keyFile;
        startServer(s, o);
        writeConfig("localhost", 465, true, "usuario", true);
        QProcessEnvironment e = env();
        if (!certoCerto) e.insert("SSL_CERT_FILE", m_wrongCerts.caFile);
        const QStringList r = runEmail({"a@b.com"}, e);
        QCOMPARE(r.size(), 1);
        if (certoCerto) {
            QCOMPARE(r[0], report::success("a@b.com"));
            QCOMPARE(s.messageCount(), 1);
            QCOMPARE(s.envelope(1)["auth_user"].toString(), "usuario");
            QVERIFY(!s.wireLog().contains("CLEAR "));
        } else {
            QVERIFY2(r[0].startsWith("a@b.com" + QString(report::Separador) + "ERRO: "), qPrintable(r[0]));
            QCOMPARE(s.messageCount(), 0);
            QVERIFY(!s.wireLog().contains("AUTH"));
        }
    }

    // A server that says it is rate limited gets a report of its own, not a failure.
    void rateLimitedIsReportedApart() {
        SmtpServer s;
        SmtpServer::Options o;
        o.rateLimit = 1;
        startServer(s, o);
        writeConfig("localhost", s.port(), false, "", true);
        const QStringList r = runEmail({"a@b.com"});
        QCOMPARE(r.size(), 1);
        QVERIFY2(r[0].startsWith("a@b.com" + QString(report::Separador) + "ESPERA: 421 4.7.28 "),
                 qPrintable(r[0]));
        QCOMPARE(s.messageCount(), 0);
        QCOMPARE(runEmail({"a@b.com"}), QStringList{report::success("a@b.com")});
    }

    void withoutTheWindowsModule() {
        const QString modulo = m_envio + "/libemail_janelas.so";
        QVERIFY(QFile::rename(modulo, modulo + ".fora"));
        QProcessEnvironment e = env();
        e.insert("LISTAVO_EMAIL_DEADLINE_MS", "20000");
        QElapsedTimer t;
        t.start();
        const QStringList r = runEmail({"x@y.com"}, e);
        const QStringList config = runEmail({"config"}, e);
        const qint64 elapsed = t.elapsed();
        QVERIFY(QFile::rename(modulo + ".fora", modulo));
        QCOMPARE(r, QStringList{report::failureWithoutRecipient(
                        QStringLiteral("Configurações do servidor SMTP não encontradas."))});
        QCOMPARE(config, QStringList{});
        QVERIFY2(elapsed < 15000, "a run waited for a dialog that cannot be shown");
    }
};

QTEST_GUILESS_MAIN(TstSender)
#include "tst_sender.moc"
