// The mail pipeline end to end: the spool written by the spool writer, the runner window with its
// real report channel, the built `email` started once per recipient, and a real SMTP server.
#include "compose/nao_enviados.h"
#include "compose/spool.h"
#include "support/mail_test_server.h"
#include "platform/platform.h"
#include "runner/log_window.h"

#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

using runner::TFLog_Email;

namespace {

// Upper bound in milliseconds for a single wait, not a fixed delay: the QTRY macros keep polling
// with the event loop running and go on as soon as the condition holds. Only a failing test spends
// the full 90 seconds.
constexpr int LongWait = 90000;
// Class and title together name the window's channel. The same pair is used to listen in this
// process, to occupy the channel, and to ask whether the separate `log` program has its window
// open, so all three must stay identical.
const QString Classe = QStringLiteral("TFLog_Email");
const QString Titulo = QStringLiteral("Log");

// The editor's document, as the e-mail window would export it.
class Document : public spool::DocumentExporter {
public:
    // Writes a fixed two-line page with the given title and ignores the third argument. A write
    // error comes back through `error` and the false result, which reaches `prepare` by way of
    // `Salvar_Email`.
    bool exportHtml(const QString& path, const QString& title, const QString&, QString* error) override {
        return spool::writeLines(
            path,
            {"<html><head><title>" + title + "</title></head>", "<body><p>Olá, tudo bem?</p></body></html>"},
            error);
    }
    // The plain-text twin of the page above, with the same sentence; the integer argument has no
    // effect here.
    bool exportText(const QString& path, int, QString* error) override {
        return spool::writeLines(path, {"Olá, tudo bem?"}, error);
    }
};

// One spool folder with `email` and `log` in it, a private channel for the runner's window, a
// TLS-capable SMTP server on a free port and the account file that points `email` at it.
class Pipeline {
public:
    // Members are destroyed in reverse order of declaration: first the window, then the endpoint
    // it was attached to, then the server, and the two temporary folders last. Keep the folders at
    // the top, so that nothing above them still works with files that are already gone.
    QTemporaryDir root;
    QTemporaryDir runtime{QStringLiteral("/tmp/lsv-XXXXXX")}; // short: socket paths are limited
    QString spoolDir;
    QStringList paceLines; // lines 9 and 10 of the account file; none: an eight-line file
    QString mode;          // line 14, the security mode; empty: none (the old meaning)
    mailtest::SmtpServer server;
    std::unique_ptr<platform::WindowEndpoint> endpoint;
    std::unique_ptr<TFLog_Email> window;

    // Call this before `openWindow`, which needs `spoolDir` and the environment set here. On
    // failure it returns false with the reason in `why`. `options` is taken by value because the
    // certificate paths are filled in below; a test sets only the behaviour it wants from the
    // server.
    bool prepare(const QStringList& recipients, mailtest::ServerOptions options = {}) {
        if (!root.isValid() || !runtime.isValid()) return fail("no temporary folder");
        // The window's channel and every sender started from here meet in this folder only.
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
        // File names are appended to this path directly, as in `spoolDir + p`, so it has to end
        // with its own separator.
        spoolDir = spool::spoolFolder(root.path());
        spool::CreatePath(spoolDir);
        // Folder of the built programs. When the variable is not set the string is empty, QDir
        // then means the working directory, and a missing program shows up as the "cannot copy"
        // failure below.
        const QString bin = qEnvironmentVariable("LISTAVO_BIN");
        for (const QString& p : {spool::ProgramaEmail, spool::ProgramaLog})
            if (!QFile::copy(QDir(bin).filePath(p), spoolDir + p))
                return fail("cannot copy " + p + " from " + bin);

        mailtest::Certificates certs;
        QString error;
        if (!mailtest::makeCertificates(root.filePath("certs"), &certs, &error)) return fail(error);
        // OpenSSL takes its trusted authorities from this variable. It is set in this process so
        // that each `email` started later inherits it and can verify the certificate made just
        // above for the test server.
        qputenv("SSL_CERT_FILE", QFile::encodeName(certs.caFile));
        options.tlsCert = certs.certFile;
        options.tlsKey = certs.keyFile;
        // The server has to be running before the account is written, because its port is known
        // only then and goes into the seventh line.
        if (!server.start(root.filePath("received"), options)) return fail(server.errorText());

        // Server, sender, name, login (no), user, password, port, STARTTLS (yes).
        QStringList account{"127.0.0.1", "remetente@listavo.test",       "Listavo", "N", "",
                            "",          QString::number(server.port()), "S"};
        account += paceLines;
        if (!mode.isEmpty()) {
            while (account.size() < 13)
                account << (account.size() < 10 ? "0" : "");
            account << mode;
        }
        if (!spool::writeLines(spoolDir + spool::ConfigMail, account, &error)) return fail(error);
        Document document;
        spool::Mensagem m;
        m.destinatarios = recipients;
        m.assunto = QStringLiteral("Teste de envio");
        // The spool is written by the program's own writer, not by hand, so a change in its format
        // is exercised on both sides: the writer here, and the runner and `email` that read it.
        if (!spool::Salvar_Email(spoolDir, m, document, &error)) return fail(error);
        return true;
    }

    // The runner window of this process, listening on the real channel.
    bool openWindow() {
        // Listening comes before the window is made: if the channel is taken, the method returns
        // with `window` still null and no sender started. The other helpers dereference `window`,
        // so a test must check this result before using them.
        endpoint = std::make_unique<platform::WindowEndpoint>(Classe, Titulo);
        if (!endpoint->listen()) return fail("the window channel is taken");
        window = std::make_unique<TFLog_Email>(spoolDir, runner::emailStarter(spoolDir));
        // As `log` runs: each next sender loaded while the one before sends.
        runner::startAhead(window->run(), spoolDir);
        runner::attachEndpoint(*endpoint, *window);
        window->show();
        return true;
    }

    // The labels are found by object name. An unknown name gives a null pointer and a crash, not a
    // failed comparison, so a label renamed in the window must be renamed in these tests as well.
    QString text(const char* name) const { return window->findChild<QLabel*>(name)->text(); }
    QColor color(const char* name) const {
        return window->findChild<QLabel*>(name)->palette().color(QPalette::WindowText);
    }
    // Blank lines are dropped, so an empty log gives an empty list and the sizes compared in the
    // tests count only lines with text.
    QStringList memo(const char* name) const {
        return window->findChild<QPlainTextEdit*>(name)->toPlainText().split('\n', Qt::SkipEmptyParts);
    }
    // The recipients as the server accepted them, in the order of its messages, which are numbered
    // from 1. This is the independent check on what the window claims in `LbCerto` and
    // `EdSucesso`; an address delivered twice would appear twice and break the comparison.
    QStringList delivered() const {
        QStringList to;
        for (int n = 1; n <= server.messageCount(); ++n)
            for (const auto& r : server.envelope(n).value("rcpt_tos").toArray())
                to << r.toString();
        return to;
    }
    // One arrival time per message, in seconds and in message order, for measuring the gap between
    // two senders.
    QList<double> receivedAt() const {
        QList<double> at;
        for (int n = 1; n <= server.messageCount(); ++n)
            at << server.envelope(n).value("received_at").toDouble();
        return at;
    }
    QPushButton* button(const char* name) const { return window->findChild<QPushButton*>(name); }
    QString why;

private:
    // Returns false whatever the text, so that a step can store its reason and leave in one
    // statement: `return fail(...)`. Tests print `why` only when `prepare` or `openWindow`
    // returned false.
    bool fail(const QString& text) {
        why = text;
        return false;
    }
};

} // namespace

// Qt Test runs the private slots as tests, once per row where a `_data` slot of the same name
// exists. Each test builds its own `Pipeline`, so the process environment is what they share. Most
// drive the window inside this process; the `logProgram...` and `logWithoutItsChannel...` tests
// start the real `log` program instead.
class TestRunnerEndToEnd : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test and each data row. A failed check returns from a test at
    // once and skips its own clean-up, and `hungServerTimesOutAndLateReportIsMatched` leaves its
    // two variables set, so the shortened times have to be removed here before the next test
    // starts.
    void init() {
        qunsetenv("LISTAVO_LOG_TIMEOUT_MS");
        qunsetenv("LISTAVO_LOG_PAUSA_MS");
        qunsetenv("LISTAVO_LOG_ADIAMENTO_MS");
        qunsetenv("LISTAVO_EMAIL_DEADLINE_MS");
    }

    void threeRecipientsDelivered() {
        Pipeline p;
        const QStringList to{"ana@listavo.test", "bruno@listavo.test", "carla@listavo.test"};
        QVERIFY2(p.prepare(to), qPrintable(p.why));
        QVERIFY2(p.openWindow(), qPrintable(p.why));
        // The wait also runs the event loop, without which neither the senders' reports nor the
        // window's timers would be handled. The final text is the signal that the counters and
        // logs below can be compared.
        QTRY_COMPARE_WITH_TIMEOUT(p.text("LbParcial"), QString("Fim do envio de e-mails"), LongWait);
        QCOMPARE(p.color("LbParcial"), QColor(0, 0x80, 0));
        QCOMPARE(p.text("LbTotal"), QString("3"));
        QCOMPARE(p.text("LbCerto"), QString("3"));
        QCOMPARE(p.text("LbErrado"), QString("0"));
        // Compares order as well as content: the senders run one after another, so the success log
        // and the server must both show the list's own order.
        QCOMPARE(p.memo("EdSucesso"), to);
        QVERIFY(p.memo("EdErro").isEmpty());
        QCOMPARE(p.delivered(), to);
    }

    void emptyLineRefusedAndBlank() {
        Pipeline p;
        mailtest::ServerOptions options;
        // `refuse` makes the server turn this address down for good, while the other two lines of
        // the list test what happens to odd input.
        options.refuse << "recusado@listavo.test";
        // The last line reaches `email` cut at its blank: only the first word is the address.
        QVERIFY2(p.prepare({"", "recusado@listavo.test", "dora@listavo.test segunda"}, options),
                 qPrintable(p.why));
        QVERIFY2(p.openWindow(), qPrintable(p.why));
        QTRY_VERIFY2_WITH_TIMEOUT(p.text("LbParcial") == QString("Fim do envio de e-mails"),
                                  qPrintable(p.memo("EdErro").join(" | ") + " || " + p.text("LbParcial")),
                                  LongWait);
        // Three lines for two failures: the empty recipient leaves a single line, since there is
        // no address to name, and the refused one leaves its address followed by an "ERRO: " line
        // with the reason. That is why `LbErrado` below is 2 while the log holds 3 lines.
        const QStringList erro = p.memo("EdErro");
        QCOMPARE(erro.size(), 3);
        QCOMPARE(erro.at(0), QString("E-mail não informado."));
        QCOMPARE(erro.at(1), QString("recusado@listavo.test"));
        QVERIFY2(erro.at(2).startsWith("ERRO: "), qPrintable(erro.at(2)));
        QCOMPARE(p.text("LbErrado"), QString("2"));
        QCOMPARE(p.text("LbCerto"), QString("1"));
        QCOMPARE(p.memo("EdSucesso"), QStringList{"dora@listavo.test"});
        QCOMPARE(p.delivered(), QStringList{"dora@listavo.test"});
    }

    // A server answering 421 4.7.28 for a while: the whole run waits, says so, counts nobody as
    // failed, then goes on from that recipient.
    void rateLimitedServerPausesTheRun() {
        // Shortens the pause to 1.5 seconds, long enough for the polling below to see the waiting
        // text and short enough for the test to go on soon afterwards.
        qputenv("LISTAVO_LOG_PAUSA_MS", "1500");
        Pipeline p;
        mailtest::ServerOptions options;
        options.rateLimit = 2;
        const QStringList to{"ana@listavo.test", "bruno@listavo.test"};
        QVERIFY2(p.prepare(to, options), qPrintable(p.why));
        QVERIFY2(p.openWindow(), qPrintable(p.why));
        // The variable is removed as soon as the window exists, so the runner must have taken its
        // value by then. Reading it later, at the first pause, would bring back the normal waiting
        // time.
        qunsetenv("LISTAVO_LOG_PAUSA_MS");
        QTRY_VERIFY_WITH_TIMEOUT(p.text("LbParcial").contains("o servidor pediu uma pausa: 421 4.7.28"),
                                 LongWait);
        // The checks from here to the Cancel button do not run the event loop, so the pause cannot
        // end between them. A waiting call placed among them could let the run move on and make
        // them fail at random.
        QVERIFY2(p.text("LbParcial").startsWith("Aguardando até "), qPrintable(p.text("LbParcial")));
        QVERIFY(p.text("LbParcial").contains("e-mail de número 1"));
        QVERIFY(p.memo("EdErro").isEmpty());
        // The refused attempt may not count as a failure: the recipient is still number 1 in the
        // queue and is tried again when the pause ends.
        QCOMPARE(p.text("LbErrado"), QString("0"));
        QVERIFY(p.button("BtCancelar")->isVisible());
        QTRY_COMPARE_WITH_TIMEOUT(p.text("LbParcial"), QString("Fim do envio de e-mails"), LongWait);
        QCOMPARE(p.memo("EdSucesso"), to);
        QVERIFY(p.memo("EdErro").isEmpty());
        QCOMPARE(p.text("LbErrado"), QString("0"));
        QCOMPARE(p.delivered(), to);
    }

    // Replies as providers write them, one row each, at the stage they come: what the run does
    // with each (pause the run / try this recipient later / stop for the day / fail and offer the
    // address for the opt-out list), through the real `log` window and `email`.
    void providersReplies_data() {
        // `stage` is the point of the SMTP dialogue at which the reply comes. With `skip` 0 it
        // hits Ana, the first recipient; with 1 Ana passes and Bruno gets it. `{addr}` in a reply
        // stands for the address being refused, and `action` selects the branch of the test that
        // checks the outcome.
        QTest::addColumn<QString>("stage");
        QTest::addColumn<int>("skip"); // messages that pass before the reply comes
        QTest::addColumn<QString>("reply");
        QTest::addColumn<QString>("action");
        const QString pause("pause"), later("later"), stop("stop"), optOut("opt-out");
        QTest::newRow("Postfix message rate")
            << "mail" << 0 << "450 4.7.1 Error: too much mail from 127.0.0.1" << pause;
        QTest::newRow("Postfix connections")
            << "greeting" << 0 << "421 4.7.0 mail.example Error: too many connections from 127.0.0.1"
            << pause;
        QTest::newRow("Postfix recipients")
            << "rcpt" << 0 << "450 4.7.1 Error: too many recipients from 127.0.0.1" << pause;
        QTest::newRow("Gmail rate, on three lines")
            << "data" << 0
            << "421-4.7.28 [127.0.0.1] Our system has detected an unusual rate of\r\n"
               "421-4.7.28 unsolicited mail originating from your IP address. To protect our\r\n"
               "421 4.7.28 users from spam, mail sent from your IP address has been temporarily rate limited."
            << pause;
        QTest::newRow("Yahoo deferred")
            << "mail" << 0
            << "421 4.7.0 [TSS04] Messages from 127.0.0.1 temporarily deferred due to unexpected volume or "
               "user "
               "complaints - 4.16.55.1; see https://postmaster.yahooinc.com/error-codes"
            << pause;
        QTest::newRow("Microsoft reputation")
            << "rcpt" << 0
            << "451 4.7.650 The mail server [1.2.3.4] has been temporarily rate limited due to IP reputation."
            << pause;
        QTest::newRow("Microsoft busy")
            << "greeting" << 0 << "421 4.7.500 Server busy. Please try again later from [1.2.3.4]. (S77719)"
            << pause;
        QTest::newRow("greylisted") << "rcpt" << 0
                                    << "450 4.2.0 <{addr}>: Recipient address rejected: Greylisted, see "
                                       "http://postgrey.schweikert.ch/help/listavo.test.html"
                                    << later;
        QTest::newRow("Gmail recipient's rate")
            << "rcpt" << 0
            << "450 4.2.1 The user you are trying to contact is receiving mail at a rate that prevents "
               "additional "
               "messages from being delivered. Please resend your message at a later point."
            << later;
        QTest::newRow("Gmail daily limit") << "mail" << 1
                                           << "550 5.4.5 Daily user sending limit exceeded. For more "
                                              "information on Gmail sending limits go to "
                                              "https://support.google.com/a/answer/166852"
                                           << stop;
        QTest::newRow("Microsoft submission quota")
            << "data" << 1
            << "554 5.2.0 STOREDRV.Submission.Exception:SubmissionQuotaExceededException; Failed to process "
               "message "
               "due to a permanent exception with message [BeginDiagnosticData]"
            << stop;
        QTest::newRow("user unknown")
            << "rcpt" << 1
            << "550 5.1.1 <{addr}>: Recipient address rejected: User unknown in local recipient table"
            << optOut;
    }
    void providersReplies() {
        QFETCH(QString, stage);
        QFETCH(int, skip);
        QFETCH(QString, reply);
        QFETCH(QString, action);
        reply.replace("\\r\\n", "\r\n");
        // Both waits are cut to two seconds: the pause of the whole run and the delay before a
        // single recipient is tried again. As in the rate-limit test, they are removed once the
        // window has been opened.
        qputenv("LISTAVO_LOG_PAUSA_MS", "2000");
        qputenv("LISTAVO_LOG_ADIAMENTO_MS", "2000");
        Pipeline p;
        mailtest::ServerOptions options;
        // A single scripted reply per row. The expectations below depend on later attempts getting
        // through: in the pause, later and stop rows all three addresses are delivered in the end.
        options.answers << mailtest::Answer{stage, skip, 1, reply};
        const QStringList to{"ana@listavo.test", "bruno@listavo.test", "carla@listavo.test"};
        QVERIFY2(p.prepare(to, options), qPrintable(p.why));
        QVERIFY2(p.openWindow(), qPrintable(p.why));
        qunsetenv("LISTAVO_LOG_PAUSA_MS");
        qunsetenv("LISTAVO_LOG_ADIAMENTO_MS");
        // The window quotes only the first line of a reply. For the three-line Gmail row this is
        // the text up to "unusual rate of"; in a one-line reply `indexOf` gives -1 and the whole
        // text is used.
        const QString firstLine =
            reply.left(reply.indexOf("\r\n") > 0 ? reply.indexOf("\r\n") : reply.size());
        // Called inside the QTRY macros, which evaluate the message after the wait, so a failure
        // shows the logs and status as they were at the end, not at the start.
        auto trace = [&] {
            return p.memo("EdErro").join(" | ") + " || " + p.memo("EdSucesso").join(" | ") + " || " +
                   p.text("LbParcial");
        };

        if (action == "pause") {
            // The whole run waits, saying why, and the window keeps its width however long the reply.
            QTRY_VERIFY2_WITH_TIMEOUT(
                p.text("LbParcial").contains("o servidor pediu uma pausa: " + firstLine.left(30)),
                qPrintable(trace()), LongWait);
            QCOMPARE(p.text("LbErrado"), QString("0"));
            QVERIFY(p.memo("EdErro").isEmpty());
            const QRect screen = p.window->screen()->availableGeometry();
            QVERIFY2(screen.contains(p.window->frameGeometry()),
                     qPrintable(QString::number(p.window->width())));
            QCOMPARE(p.window->width(), 603);
            // The reply wraps, every line of it shown.
            auto* status = p.window->findChild<QLabel*>("LbParcial");
            // `heightForWidth` is the height the wrapped text needs at the label's present width;
            // a smaller label would cut off lines. It is polled because the layout adjusts in
            // later events, after the text has already changed.
            QTRY_VERIFY2(
                status->height() >= status->heightForWidth(status->width()),
                qPrintable(
                    QString("%1 < %2").arg(status->height()).arg(status->heightForWidth(status->width()))));
            auto* cancel = p.button("BtCancelar");
            QVERIFY(cancel->isVisible());
            // The button's corner is translated into window coordinates, to prove that the taller
            // status text has not pushed Cancel out of the window.
            QVERIFY(p.window->rect().contains(
                QRect(cancel->mapTo(p.window.get(), QPoint(0, 0)), cancel->size())));
            QTRY_COMPARE_WITH_TIMEOUT(p.text("LbParcial"), QString("Fim do envio de e-mails"), LongWait);
            // A pause keeps the place in the queue: Ana, whose message met the reply, still comes
            // first.
            QCOMPARE(p.delivered(), to);
            QCOMPARE(p.memo("EdSucesso"), to);
            QVERIFY(p.memo("EdErro").isEmpty());
            return;
        }
        if (action == "later") {
            // This recipient goes again after the others; nobody fails.
            QTRY_VERIFY2_WITH_TIMEOUT(p.text("LbParcial") == QString("Fim do envio de e-mails"),
                                      qPrintable(trace()), LongWait);
            // A deferral, unlike a pause, changes the order. Ana is refused at first, Bruno and
            // Carla go ahead, and Ana is delivered last. All three count as sent, because the
            // first refusal is not recorded as an error.
            QCOMPARE(p.delivered(),
                     (QStringList{"bruno@listavo.test", "carla@listavo.test", "ana@listavo.test"}));
            QCOMPARE(p.text("LbCerto"), QString("3"));
            QCOMPARE(p.text("LbErrado"), QString("0"));
            QVERIFY(p.memo("EdErro").isEmpty());
            return;
        }
        if (action == "stop") {
            // Ana went; the provider refused Bruno for the day: nothing more is sent, and Bruno and
            // Carla wait for "Reenviar falhas", counted as neither sent nor failed.
            const QString stopped("Envio interrompido: limite diário do provedor (2 não enviados)");
            QTRY_VERIFY2_WITH_TIMEOUT(p.text("LbParcial") == stopped, qPrintable(trace()), LongWait);
            QCOMPARE(p.color("LbParcial"), QColor(0xFF, 0, 0));
            QCOMPARE(p.delivered(), QStringList{"ana@listavo.test"});
            // The three counters share out the list: 1 sent, 0 failed and 2 held back make the 3
            // recipients. Bruno must appear only among the held back, although it was his message
            // that the provider refused.
            QCOMPARE(p.text("LbCerto"), QString("1"));
            QCOMPARE(p.text("LbErrado"), QString("0"));
            QCOMPARE(p.text("LbLimite"), QString("2"));
            QVERIFY(p.window->findChild<QLabel*>("LbLimite")->isVisible());
            QCOMPARE(p.text("lb5"), QString("Não enviados (limite diário do provedor):"));
            // `value(0)` gives an empty string when the log is empty, so a missing line ends as a
            // failed comparison with both texts shown instead of an out-of-range access.
            QCOMPARE(p.memo("EdErro").value(0), "Envio interrompido pelo provedor: " + firstLine);
            QCOMPARE(p.memo("EdErro").size(), 2);
            auto* reenviar = p.button("BtReenviar");
            QTRY_VERIFY(reenviar->isVisible() && reenviar->isEnabled());
            QTest::qWait(2000); // nothing else is started meanwhile
            QCOMPARE(p.server.messageCount(), 1);
            reenviar->click();
            // The click is handled before `click()` returns, so the list file can be read at once.
            // `to.mid(1)` is Bruno and Carla: Ana already has her message and must not get a
            // second one.
            QCOMPARE(spool::readLines(p.spoolDir + spool::ListaDeEnvio).value_or(QStringList{}), to.mid(1));
            QTRY_VERIFY2_WITH_TIMEOUT(p.text("LbParcial") == QString("Fim do envio de e-mails"),
                                      qPrintable(trace()), LongWait);
            QCOMPARE(p.delivered(), to);
            QVERIFY(!p.window->findChild<QLabel*>("LbLimite")->isVisible());
            return;
        }
        // A mailbox that does not exist: a failure, and the address is left for listavo to offer
        // for the opt-out list.
        QTRY_VERIFY2_WITH_TIMEOUT(p.text("LbParcial") == QString("Fim do envio de e-mails"),
                                  qPrintable(trace()), LongWait);
        // Reached only by the opt-out row: Ana passes, Bruno is refused for good, and the run
        // still goes on to Carla.
        QCOMPARE(p.delivered(), (QStringList{"ana@listavo.test", "carla@listavo.test"}));
        QCOMPARE(p.text("LbErrado"), QString("1"));
        QCOMPARE(p.text("LbPermanentes"), QString("Recusas permanentes: 1"));
        // Fills in the placeholder to get the text the server really sent to Bruno. The file holds
        // one line per refusal: the address, the character U+00A3 as separator, then the complete
        // reply. If the file cannot be read, `value_or` gives an empty list and the comparison
        // fails.
        const QString refused = QString(reply).replace("{addr}", "bruno@listavo.test");
        QCOMPARE(spool::readLines(p.spoolDir + spool::RecusasPermanentes).value_or(QStringList{}),
                 QStringList{"bruno@listavo.test" + QString(QChar(0x00A3)) + refused});
    }

    // TLS from the first byte on a port other than 465: the SSL/TLS mode delivers there; the
    // STARTTLS mode against it fails each recipient within the connection's time limit, saying
    // which mode to choose, and the run goes on.
    void securityModeOnAnyPort_data() {
        QTest::addColumn<QString>("mode");
        QTest::newRow("SSL/TLS") << "SSL/TLS";
        QTest::newRow("STARTTLS against a TLS-first port") << "STARTTLS";
    }
    void securityModeOnAnyPort() {
        QFETCH(QString, mode);
        Pipeline p;
        p.mode = mode;
        mailtest::ServerOptions options;
        options.implicitTls = true;
        const QStringList to{"ana@listavo.test", "bruno@listavo.test"};
        QVERIFY2(p.prepare(to, options), qPrintable(p.why));
        // On port 465 the port number alone could explain the use of TLS from the start. Any other
        // port makes sure that the configured mode decides.
        QVERIFY(p.server.port() != 465);
        QElapsedTimer t;
        t.start();
        QVERIFY2(p.openWindow(), qPrintable(p.why));
        QTRY_VERIFY2_WITH_TIMEOUT(p.text("LbParcial") == QString("Fim do envio de e-mails"),
                                  qPrintable(p.memo("EdErro").join(" | ") + " || " + p.text("LbParcial")),
                                  LongWait);
        if (mode == "SSL/TLS") {
            QCOMPARE(p.delivered(), to);
            QVERIFY(!p.server.wireLog().contains("CLEAR "));
            return;
        }
        // Each of the two recipients may use up the 25-second limit quoted below, 50 seconds in
        // all; 60 leaves ten for starting the programs. A sender that waited longer than its limit
        // would break this bound.
        QVERIFY2(t.elapsed() < 2 * 30000, qPrintable(QString::number(t.elapsed())));
        QVERIFY(p.delivered().isEmpty());
        QCOMPARE(p.text("LbErrado"), QString("2"));
        const QStringList erro = p.memo("EdErro");
        // Two lines per failed recipient, the address and then its reason, so index 1 is the
        // explanation for Ana.
        QCOMPARE(erro.size(), 4);
        QVERIFY2(
            erro.at(1).startsWith("ERRO: O servidor \"127.0.0.1\" não respondeu em 25 segundos na porta ") &&
                erro.at(1).contains("Escolha o modo de segurança SSL/TLS"),
            qPrintable(erro.at(1)));
    }

    void hungServerTimesOutAndLateReportIsMatched() {
        // The order of the two limits is the point of the test: the runner gives up on a sender
        // after 10 seconds, while the sender itself may hang on for 300. Ana's sender therefore
        // outlives her time-out and can still report, late, while Bruno's is the current one.
        qputenv("LISTAVO_LOG_TIMEOUT_MS", "10000");
        qputenv("LISTAVO_EMAIL_DEADLINE_MS", "300000");
        Pipeline p;
        mailtest::ServerOptions options;
        options.stall = true;
        QVERIFY2(p.prepare({"ana@listavo.test", "bruno@listavo.test"}, options), qPrintable(p.why));
        QVERIFY2(p.openWindow(), qPrintable(p.why));
        const QString timeoutLine("Timeout - Sem resposta do envio de e-mail para ana@listavo.test");
        QTRY_VERIFY2_WITH_TIMEOUT(p.memo("EdErro").contains(timeoutLine),
                                  qPrintable(p.memo("EdErro").join(" | ") + " || " +
                                             p.memo("EdSucesso").join(" | ") + " || " + p.text("LbParcial")),
                                  LongWait);
        // The run has moved on to Bruno although Ana's sender has not ended. Her report, when it
        // comes, must be matched by address and not taken for the answer of the recipient in
        // flight.
        QCOMPARE(p.text("LbParcial"), QString("Enviando e-mail de número 2"));
        QCOMPARE(p.window->run().inFlight(), QString("bruno@listavo.test"));
        // The hung server goes away: both senders now fail, the first one after its time-out.
        p.server.stop();
        QTRY_VERIFY2_WITH_TIMEOUT(p.text("LbParcial") == QString("Fim do envio de e-mails"),
                                  qPrintable(p.memo("EdErro").join(" | ") + " || " + p.text("LbParcial")),
                                  LongWait);
        // The two senders fail at the same moment; the late one's report may come second.
        QTRY_VERIFY2_WITH_TIMEOUT(p.memo("EdErro").contains("ana@listavo.test" + runner::lateMark()),
                                  qPrintable(p.memo("EdErro").join(" | ")), LongWait);
        const QStringList erro = p.memo("EdErro");
        QVERIFY2(erro.contains("bruno@listavo.test"), qPrintable(erro.join(" | ")));
        // Each recipient is one failure: the late report closed nothing and added no count.
        QCOMPARE(p.text("LbErrado"), QString("2"));
        QCOMPARE(p.text("LbCerto"), QString("0"));
        // Each sender also delivers its own "ERRO: " line, and these can arrive after the run has
        // ended. The error count is compared again afterwards, to show that they do not change it.
        QTRY_COMPARE_WITH_TIMEOUT(p.memo("EdErro").filter(QRegularExpression("^ERRO: ")).size(), 2, LongWait);
        QCOMPARE(p.text("LbErrado"), QString("2"));
    }

    void cancelDuringSecondOfFive() {
        Pipeline p;
        QStringList to;
        for (int i = 1; i <= 5; ++i)
            to << QString("n%1@listavo.test").arg(i);
        QVERIFY2(p.prepare(to), qPrintable(p.why));
        QVERIFY2(p.openWindow(), qPrintable(p.why));
        // The moment the first success is logged the second sender has just been started.
        auto* cancel = p.window->findChild<QPushButton*>("BtCancelar");
        // Clicking from inside the signal hits the exact moment wanted; waiting for the text and
        // clicking afterwards could come too late, with a third sender already started. The line
        // is compared with the bare address, which is how a success is logged.
        QObject::connect(&p.window->run(), &runner::QueueRun::lineAdded, cancel,
                         [&](runner::Log, const QString& l) {
                             if (l == to.first()) cancel->click();
                         });
        // Cancelling does not cut off the sender already at work: n2 is still delivered and
        // counted, so the total goes from 1 to 2, while n3 to n5 are never started. The status has
        // to stay at the cancelled text even after that last report.
        QTRY_COMPARE_WITH_TIMEOUT(p.text("LbCerto"), QString("2"), LongWait);
        QCOMPARE(p.text("LbParcial"), QString("Envio de e-mails cancelado."));
        QCOMPARE(p.color("LbParcial"), QColor(0xFF, 0, 0));
        QVERIFY(!cancel->isVisible());
        QCOMPARE(p.memo("EdSucesso"), to.mid(0, 2));
        // Give a third sender, were one started, ample time to deliver.
        QTest::qWait(3000);
        QCOMPARE(p.delivered(), to.mid(0, 2));
        QCOMPARE(p.text("LbCerto"), QString("2"));
    }

    void logProgramOpensOnlyWithOpen_data() {
        // The argument must be exactly "open": other case, extra letters, an empty argument or
        // none at all must end the program without a window.
        QTest::addColumn<QStringList>("args");
        QTest::addColumn<bool>("opens");
        QTest::newRow("open") << QStringList{"open"} << true;
        QTest::newRow("none") << QStringList{} << false;
        QTest::newRow("Open") << QStringList{"Open"} << false;
        QTest::newRow("OPEN") << QStringList{"OPEN"} << false;
        QTest::newRow("openx") << QStringList{"openx"} << false;
        QTest::newRow("empty") << QStringList{""} << false;
    }
    void logProgramOpensOnlyWithOpen() {
        QFETCH(QStringList, args);
        QFETCH(bool, opens);
        Pipeline p;
        // The list holds one real recipient, so a program that starts its run by mistake is caught
        // by the server's message count as well as by its window.
        QVERIFY2(p.prepare({"ana@listavo.test"}), qPrintable(p.why));
        QProcess log;
        log.start(p.spoolDir + spool::ProgramaLog, args);
        QVERIFY(log.waitForStarted());
        if (opens) {
            // Its window answers while it runs, and it stays until it is closed.
            QTRY_VERIFY_WITH_TIMEOUT(platform::windowExists(Classe, Titulo), LongWait);
            QTRY_COMPARE_WITH_TIMEOUT(p.server.messageCount(), 1, LongWait);
            QCOMPARE(log.state(), QProcess::Running);
            log.kill();
            QVERIFY(log.waitForFinished(30000));
            return;
        }
        // Asked while the program may still run: no window ever answers, and it ends by itself.
        bool windowSeen = false;
        // Waits at most 5 ms for the end and then asks again, so that even a window shown briefly
        // has a good chance of being noticed. Once one has been seen, `||` skips further questions
        // and the answer stays true.
        while (log.state() != QProcess::NotRunning && !log.waitForFinished(5))
            windowSeen = windowSeen || platform::windowExists(Classe, Titulo);
        QVERIFY(!windowSeen);
        QCOMPARE(log.exitStatus(), QProcess::NormalExit);
        QCOMPARE(log.exitCode(), 0);
        QCOMPARE(p.server.messageCount(), 0);
    }

    void logWithoutItsChannelSendsNothing() {
        Pipeline p;
        QVERIFY2(p.prepare({"ana@listavo.test", "bruno@listavo.test"}), qPrintable(p.why));
        // Someone else holds the channel of the "Log" window.
        platform::WindowEndpoint holder(Classe, Titulo);
        // The holder must be listening before `log` starts, otherwise the program would get the
        // channel itself and send both messages.
        QVERIFY(holder.listen());
        QStringList reports;
        // Reports go to whoever holds the channel, so a sender started by mistake would be noticed
        // here even if it delivered nothing.
        QObject::connect(&holder, &platform::WindowEndpoint::copyDataReceived,
                         [&](const QString& t) { reports << t; });
        QProcess log;
        log.start(p.spoolDir + spool::ProgramaLog, {"open"});
        QVERIFY(log.waitForStarted());
        QString said;
        QTRY_VERIFY_WITH_TIMEOUT(
            (said += QString::fromLocal8Bit(log.readAllStandardError())).contains(runner::TextoSemCanal),
            LongWait);
        QTest::qWait(3000); // a sender, were one started, has ample time to deliver and report
        QCOMPARE(p.server.messageCount(), 0);
        QVERIFY(reports.isEmpty());
        QCOMPARE(log.state(), QProcess::Running); // the window stays to say so
        log.kill();
        QVERIFY(log.waitForFinished(30000));
    }

    void resendFailuresKeepsPermanentRefusalsApart() {
        Pipeline p;
        // The first value is the number of seconds between two senders, kept at one here so that
        // the two runs stay short.
        p.paceLines = {"1", "0"};
        mailtest::ServerOptions options;
        options.refuse << "perm@listavo.test";
        // Refused twice: the first run's retry fails too; once: the retry delivers.
        options.refuseTemp << "temp2@listavo.test:2"
                           << "temp1@listavo.test:1";
        const QStringList to{"ok@listavo.test", "temp2@listavo.test", "perm@listavo.test",
                             "temp1@listavo.test"};
        QVERIFY2(p.prepare(to, options), qPrintable(p.why));
        QVERIFY2(p.openWindow(), qPrintable(p.why));
        QTRY_VERIFY2_WITH_TIMEOUT(p.text("LbParcial") == QString("Fim do envio de e-mails"),
                                  qPrintable(p.memo("EdErro").join(" | ") + " || " + p.text("LbParcial")),
                                  LongWait);
        // In the first run temp2 is refused twice, at its first attempt and at the retry; temp1 is
        // refused once and goes through at the retry; perm is refused for good. That leaves 2
        // sent, ok and temp1, and 2 failed, temp2 and perm.
        QCOMPARE(p.delivered(), (QStringList{"ok@listavo.test", "temp1@listavo.test"}));
        QCOMPARE(p.text("LbCerto"), QString("2"));
        QCOMPARE(p.text("LbErrado"), QString("2"));
        auto* reenviar = p.button("BtReenviar");
        auto* permanentes = p.window->findChild<QCheckBox*>("CkPermanentes");
        QTRY_VERIFY(reenviar->isVisible());
        QVERIFY(reenviar->isEnabled());
        QVERIFY(!p.button("BtCancelar")->isVisible());
        QVERIFY(permanentes->isVisible());
        QCOMPARE(permanentes->text(), QString("Reenviar também recusas permanentes"));
        QCOMPARE(p.text("LbPermanentes"), QString("Recusas permanentes: 1"));
        // Kept for comparison after the second run, which must add to this log without changing or
        // clearing what is already in it.
        const QStringList firstErrors = p.memo("EdErro");

        reenviar->click();
        // Two recipients failed but only one is sent again: the check box for permanent refusals
        // has not been ticked, so perm stays out of the new list.
        QCOMPARE(p.text("LbTotal"), QString("1"));
        QCOMPARE(spool::readLines(p.spoolDir + spool::ListaDeEnvio).value_or(QStringList{}),
                 QStringList{"temp2@listavo.test"});
        QTRY_VERIFY2_WITH_TIMEOUT(p.text("LbParcial") == QString("Fim do envio de e-mails"),
                                  qPrintable(p.memo("EdErro").join(" | ") + " || " + p.text("LbParcial")),
                                  LongWait);
        // The server keeps the messages of both runs, so all three addresses appear here, while
        // the window's counters start again with each run and show 1 sent, not 3.
        QCOMPARE(p.delivered(), (QStringList{"ok@listavo.test", "temp1@listavo.test", "temp2@listavo.test"}));
        QCOMPARE(p.text("LbCerto"), QString("1"));
        QCOMPARE(p.text("LbErrado"), QString("0"));
        // The earlier lines stay, a line marks the new run.
        const QStringList erro = p.memo("EdErro"), sucesso = p.memo("EdSucesso");
        QCOMPARE(erro.mid(0, firstErrors.size()), firstErrors);
        QCOMPARE(erro.size(), firstErrors.size() + 1);
        QVERIFY2(erro.last().contains("Nova execução"), qPrintable(erro.last()));
        // Four lines: ok and temp1 from the first run, the line marking the new run at index 2,
        // and temp2. The same marking line is written to both logs.
        QCOMPARE(sucesso.size(), 4);
        QCOMPARE(sucesso.at(2), erro.last());
        QCOMPARE(sucesso.last(), QString("temp2@listavo.test"));
        // The button follows the latest run, which had no failure; the permanent refusal of the
        // first run does not keep it visible.
        QVERIFY(!reenviar->isVisible());
    }

    void paceSpacesTheSendersAndCancelWhileWaiting() {
        Pipeline p;
        // Two seconds between senders, with the tenth line present but empty.
        p.paceLines = {"2", ""};
        const QStringList to{"a@listavo.test", "b@listavo.test", "c@listavo.test"};
        QVERIFY2(p.prepare(to), qPrintable(p.why));
        QVERIFY2(p.openWindow(), qPrintable(p.why));
        QTRY_COMPARE_WITH_TIMEOUT(p.text("LbParcial"), QString("Fim do envio de e-mails"), LongWait);
        QCOMPARE(p.delivered(), to);
        const QList<double> at = p.receivedAt();
        // Senders start two seconds apart; their own start-up varies by a fraction of that.
        for (int i = 1; i < at.size(); ++i)
            QVERIFY2(at[i] - at[i - 1] >= 1.5, qPrintable(QString::number(at[i] - at[i - 1])));

        // The first pipeline, with its window and channel, still exists at this point. The second
        // can listen under the same class and title only because its `prepare` points the runtime
        // folder to a new one of its own.
        Pipeline q;
        // An interval of a minute leaves ample time to find the run waiting between the first and
        // the second recipient.
        q.paceLines = {"60", "0"};
        QVERIFY2(q.prepare({"x@listavo.test", "y@listavo.test"}), qPrintable(q.why));
        QVERIFY2(q.openWindow(), qPrintable(q.why));
        QTRY_VERIFY_WITH_TIMEOUT(q.text("LbParcial").startsWith("Aguardando até "), LongWait);
        QVERIFY2(q.text("LbParcial").endsWith("para enviar o e-mail de número 2 (intervalo entre e-mails)"),
                 qPrintable(q.text("LbParcial")));
        QCOMPARE(q.server.messageCount(), 1);
        QVERIFY(q.button("BtCancelar")->isVisible());
        q.button("BtCancelar")->click();
        QCOMPARE(q.text("LbParcial"), QString("Envio de e-mails cancelado."));
        // Cancel has to end the wait itself and not just change the text, so this is asked right
        // after the click, before any further event is handled.
        QVERIFY(!q.window->run().pausing());
        QTest::qWait(2000);
        QCOMPARE(q.delivered(), QStringList{"x@listavo.test"});
    }

    void logProgramRunsTheList() {
        Pipeline p;
        const QStringList to{"ana@listavo.test", "bruno@listavo.test", "carla@listavo.test"};
        QVERIFY2(p.prepare(to), qPrintable(p.why));
        QProcess log;
        log.start(p.spoolDir + spool::ProgramaLog, {"open"});
        QVERIFY(log.waitForStarted());
        QTRY_VERIFY_WITH_TIMEOUT(platform::windowExists(Classe, Titulo), LongWait);
        // Here the runner's labels are out of reach, in another process, so progress is judged by
        // what the server has received.
        QTRY_COMPARE_WITH_TIMEOUT(p.server.messageCount(), 3, LongWait);
        QCOMPARE(p.delivered(), to);
        // The run is over; the window stays until it is closed.
        QCOMPARE(log.state(), QProcess::Running);
        QVERIFY(platform::windowExists(Classe, Titulo));
        // A termination signal closes it as its close box does: a normal end with code 0.
        log.terminate();
        // `terminate` asks the program to close, on Unix with SIGTERM, unlike the `kill` in the
        // tests above, which would never give a normal exit. Both status and code are checked,
        // because a code of 0 means nothing if the process has crashed.
        QVERIFY(log.waitForFinished(30000));
        QCOMPARE(log.exitStatus(), QProcess::NormalExit);
        QCOMPARE(log.exitCode(), 0);
        QVERIFY(!platform::windowExists(Classe, Titulo));
    }
};

// Creates the application object that the widgets need and runs the slots of the class. The `.moc`
// file is included after it because a class with Q_OBJECT defined in a .cpp file needs its
// generated code in the same translation unit.
QTEST_MAIN(TestRunnerEndToEnd)
#include "tst_runner_e2e.moc"
