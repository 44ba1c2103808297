// The run over a recipient list: what is started, logged, counted and shown, report by report.
#include "runner/queue_run.h"

#include <QDateTime>
#include <QSet>
#include <QTest>

using runner::Cor;
using runner::Log;
using runner::QueueRun;

namespace {

// Built from the code point, so the value does not depend on how the compiler reads the encoding
// of the source. In front of an address it makes the report a success.
const QString Sec = QString(QChar(0x00A7)); // "§"
// Stands between the address and the reason in a failed report, so "a@x£ERRO: x" reads as
// recipient a@x with the reason "ERRO: x".
const QString Lib = QString(QChar(0x00A3)); // "£"

// A run whose senders are recorded instead of started, and whose logs are collected.
struct Fixture {
    // One entry per launch, holding the arguments of that sender. A retry adds another entry, so
    // the size counts launches and not recipients.
    QList<QStringList> started;
    // Filled from the lineAdded signal. One failure can add several entries to failed, so its size
    // is not the number of failures; erro() is.
    QStringList sent, failed;
    // The lambda captures this, so the fixture has to stay at the address where it was built.
    QueueRun run{[this](const QStringList& args, int) {
        started << args;
        // The size after the append serves as process id: the first sender gets 1, the second 2.
        // The alive check below is asked about these same ids.
        return qint64(started.size());
    }};
    QSet<qint64> ended; // sender ids (1, 2, ... in start order) whose process has ended
    // The default of ten minutes keeps the time limit out of tests that answer by hand. Tests
    // about time-outs pass 50 or 100 ms instead.
    explicit Fixture(int timeoutMs = 600000) {
        run.setTimeoutMs(timeoutMs);
        // A sender counts as alive until a test puts its id into ended, so a sender given up after
        // a time-out can still be the source of a late report.
        run.setAliveCheck([this](qint64 pid) { return !ended.contains(pid); });
        QObject::connect(&run, &QueueRun::lineAdded, [this](Log log, const QString& line) {
            (log == Log::Sucesso ? sent : failed) << line;
        });
    }
    QString ok(const QString& a) const { return Sec + a; }
    // Builds the text a sender would report: fail("a@x", "tarde") gives "a@x£ERRO: tarde".
    QString fail(const QString& a, const QString& r) const { return a + Lib + "ERRO: " + r; }
};

} // namespace

// Qt Test calls each private slot as a test and runs it once per row of the slot with the same
// name plus _data. Each call builds its own run, so rows share nothing but the process
// environment, which the tests that change it have to clear again.
class TestQueueRun : public QObject {
    Q_OBJECT
private slots:
    void threeSuccesses() {
        Fixture f;
        f.run.start({"a@x", "b@x", "c@x"});
        // One sender at a time: b@x and c@x wait until the report of a@x arrives.
        QCOMPARE(f.started, (QList<QStringList>{{"a@x"}}));
        QCOMPARE(f.run.status(), QString("Enviando e-mail de número 1"));
        QVERIFY(f.run.cancelAvailable());
        QVERIFY(f.run.waiting());
        // The next sender is started inside this call. No event loop runs here, so the checks that
        // follow would fail if the start were queued.
        f.run.WMCopyData(f.ok("a@x"));
        QCOMPARE(f.started.size(), 2);
        QCOMPARE(f.run.status(), QString("Enviando e-mail de número 2"));
        f.run.WMCopyData(f.ok("b@x"));
        f.run.WMCopyData(f.ok("c@x"));
        QCOMPARE(f.started, (QList<QStringList>{{"a@x"}, {"b@x"}, {"c@x"}}));
        QCOMPARE(f.sent, (QStringList{"a@x", "b@x", "c@x"}));
        QVERIFY(f.failed.isEmpty());
        QCOMPARE(f.run.total(), 3);
        QCOMPARE(f.run.certo(), 3);
        QCOMPARE(f.run.erro(), 0);
        QCOMPARE(f.run.status(), QString("Fim do envio de e-mails"));
        QCOMPARE(f.run.statusCor(), Cor::Verde);
        // Cancel is offered while there is something left to stop; the last report takes it away
        // together with the wait.
        QVERIFY(!f.run.cancelAvailable());
        QVERIFY(!f.run.waiting());
    }

    // The column lines holds what the not-sent list must show: the report cut at each separator,
    // one entry per piece.
    void failures_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QStringList>("lines");
        const QString a = "a@x";
        QTest::newRow("for the recipient") << a + Lib + "ERRO: recusado" << QStringList{a, "ERRO: recusado"};
        // "a@x£ERRO: x£y" has two separators and so gives three entries. The reason is not put
        // together again for display.
        QTest::newRow("£ inside the reason")
            << a + Lib + "ERRO: x" + Lib + "y" << QStringList{a, "ERRO: x", "y"};
        QTest::newRow("without recipient")
            << "ERRO: Configurações do servidor SMTP não encontradas."
            << QStringList{"ERRO: Configurações do servidor SMTP não encontradas."};
        // An empty report still closes the recipient in progress as a failure and adds one empty
        // entry. Without that the run would stand still until the time limit.
        QTest::newRow("empty text") << "" << QStringList{""};
    }
    void failures() {
        QFETCH(QString, report);
        QFETCH(QStringList, lines);
        Fixture f;
        f.run.start({"a@x", "b@x"});
        // Two of the rows name no recipient. They are charged to a@x, because its sender is the
        // sole one that can have spoken.
        f.run.WMCopyData(report);
        QCOMPARE(f.failed, lines);
        QCOMPARE(f.run.erro(), 1);
        QCOMPARE(f.run.certo(), 0);
        QCOMPARE(f.started.size(), 2); // the run goes on
        QCOMPARE(f.run.inFlight(), QString("b@x"));
    }

    // Blank lines start no sender, but each one is counted as an error and keeps its position in
    // the numbering.
    void emptyAndBlankLines() {
        Fixture f;
        f.run.start({"", "a@x", "   "});
        // The leading empty line is dealt with inside start(), before a@x is launched. That is why
        // a@x is shown as number 2.
        QCOMPARE(f.failed, QStringList{"E-mail não informado."});
        QCOMPARE(f.started, (QList<QStringList>{{"a@x"}}));
        QCOMPARE(f.run.status(), QString("Enviando e-mail de número 2"));
        // Closing a@x also walks over the last line, which holds nothing but blanks, so the run
        // reaches its end within this call.
        f.run.WMCopyData(f.ok("a@x"));
        QCOMPARE(f.failed, (QStringList{"E-mail não informado.", "E-mail não informado."}));
        QCOMPARE(f.started.size(), 1);
        QCOMPARE(f.run.erro(), 2);
        QCOMPARE(f.run.certo(), 1);
        QCOMPARE(f.run.status(), QString("Fim do envio de e-mails"));
    }

    // Lines the spool's writer left out come first in the not-sent list and count in the total.
    void leftOutLinesShownAndCounted() {
        Fixture f;
        // Has to be set before start(), which logs these lines first. The second entry contains
        // two separators and is cut at the last one, so the address keeps its own: "c£d@x" and
        // then the reason.
        f.run.setNaoEnviados({"b@x" + Lib + "Descadastrado em 01/02/2026 (Pedido do contato).",
                              "c" + Lib + "d@x" + Lib + "Não é um endereço."});
        f.run.start({"a@x"});
        QCOMPARE(f.failed, (QStringList{"b@x", "Descadastrado em 01/02/2026 (Pedido do contato).", "c" + Lib + "d@x",
                                        "Não é um endereço."}));
        QCOMPARE(f.started, (QList<QStringList>{{"a@x"}}));
        // Two lines left out plus one in the list make 3. The two count as errors at once and take
        // numbers 1 and 2, which makes a@x number 3 in the status.
        QCOMPARE(f.run.total(), 3);
        QCOMPARE(f.run.erro(), 2);
        QCOMPARE(f.run.status(), QString("Enviando e-mail de número 3"));
        f.run.WMCopyData(f.ok("a@x"));
        QCOMPARE(f.run.status(), QString("Fim do envio de e-mails"));
        // Shown once: a resend starts without them.
        f.failed.clear();
        f.run.start({"a@x"});
        QVERIFY(f.failed.isEmpty());
        QCOMPARE(f.run.total(), 1);
    }
    // An empty list with lines left out still counts as a run: it ends with the normal closing
    // status and not with the one for an empty list.
    void everyLineLeftOut() {
        Fixture f;
        f.run.setNaoEnviados({"b@x" + Lib + "motivo"});
        f.run.start({});
        QCOMPARE(f.run.total(), 1);
        QCOMPARE(f.run.status(), QString("Fim do envio de e-mails"));
        QVERIFY(f.started.isEmpty());
    }

    // A line the report could not tell apart (marker in front, separator inside) or too long for
    // SMTP never reaches a sender, whatever list it comes from.
    void linesThatAreNoAddress_data() {
        QTest::addColumn<QString>("linha");
        QTest::newRow("report marker in front") << Sec + "a@x";
        QTest::newRow("separator inside") << "a" + Lib + "b@x";
        // 65 and 256 characters are each one above the limit; longestAddressIsSent checks that 64
        // and 255 still pass.
        QTest::newRow("local part over 64") << QString(65, 'a') + "@x";
        QTest::newRow("domain over 255") << "a@" + QString(256, 'x');
    }
    void linesThatAreNoAddress() {
        QFETCH(QString, linha);
        Fixture f;
        f.run.start({linha, "c@x"});
        QCOMPARE(f.started, (QList<QStringList>{{"c@x"}}));
        // Two entries, the line and a reason. The line is shown whole, even with a separator
        // inside, because cutting it there would show a wrong address. The wording of the reason
        // is left open.
        QCOMPARE(f.failed.size(), 2);
        QCOMPARE(f.failed.first(), linha);
        QVERIFY(!f.failed.at(1).isEmpty());
        f.run.WMCopyData(f.ok("c@x"));
        QCOMPARE(f.run.erro(), 1);
        QCOMPARE(f.run.certo(), 1);
        // Left out of the resend even when permanent failures are asked for, since the same line
        // would be turned away again.
        QVERIFY(f.run.linhasParaReenviar(true).isEmpty());
    }
    // Both limits are inclusive: 64 characters before the at sign and 255 after it give a line of
    // 320 characters that still goes to a sender.
    void longestAddressIsSent() {
        Fixture f;
        const QString a = QString(64, 'a') + "@" + QString(255, 'x');
        f.run.start({a});
        QCOMPARE(f.started, (QList<QStringList>{{a}}));
    }

    // The column caixa is true when the reply speaks against the mailbox itself, and false when
    // the cause lies in the login, the content, the transaction or a passing state.
    void mailboxRefusals_data() {
        QTest::addColumn<QString>("resposta");
        QTest::addColumn<bool>("caixa");
        QTest::newRow("user unknown") << "550 5.1.1 <a@x>: Recipient address rejected" << true;
        QTest::newRow("mailbox disabled") << "550 5.2.1 mailbox disabled" << true;
        QTest::newRow("plain 550") << "550 no such user" << true;
        QTest::newRow("553") << "553 mailbox name not allowed" << true;
        QTest::newRow("login refused") << "535 5.7.8 Authentication credentials invalid" << false;
        // Same basic code 550 as the accepted rows, but the extended code 5.7.1 decides against
        // it. The basic code settles the matter when no extended one follows, as in "550 no such
        // user".
        QTest::newRow("policy") << "550 5.7.1 Message rejected as spam" << false;
        QTest::newRow("554 transaction") << "554 Transaction failed" << false;
        QTest::newRow("temporary") << "450 4.2.0 Mailbox busy" << false;
        QTest::newRow("no code") << "Connection reset" << false;
    }
    void mailboxRefusals() {
        QFETCH(QString, resposta);
        QFETCH(bool, caixa);
        QCOMPARE(runner::recusaDaCaixa(resposta), caixa);
    }

    void permanentRefusalsKeepTheReply() {
        Fixture f;
        f.run.start({"a@x", "b@x"});
        f.run.WMCopyData(f.fail("a@x", "550 5.1.1 <a@x>: unknown"));
        f.run.WMCopyData(f.fail("b@x", "451 4.3.0 try later"));
        // The first 451 leads to a second try of b@x, so it takes this second one to close the
        // recipient and finish the run.
        f.run.WMCopyData(f.fail("b@x", "451 4.3.0 try later"));
        QVERIFY(f.run.finished());
        const auto recusas = f.run.recusasComResposta();
        // b@x failed too, but with a temporary code, so it is not among the refusals kept for
        // later use. The reply of a@x is kept without the "ERRO: " in front.
        QCOMPARE(recusas.size(), 1);
        QCOMPARE(recusas.first().endereco, QString("a@x"));
        QCOMPARE(recusas.first().resposta, QString("550 5.1.1 <a@x>: unknown"));
    }

    // A list without lines and a list of empty lines end differently: the first has its own status
    // and no errors, the second is a finished run with one error per line.
    void nothingToSend_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("status");
        QTest::addColumn<int>("erro");
        QTest::newRow("empty list") << QStringList{} << "Não há e-mails na lista de envio" << 0;
        QTest::newRow("only empty lines") << QStringList{"", ""} << "Fim do envio de e-mails" << 2;
    }
    void nothingToSend() {
        QFETCH(QStringList, lines);
        QFETCH(QString, status);
        QFETCH(int, erro);
        Fixture f;
        // The whole run takes place inside start(), as there is no sender to wait for.
        f.run.start(lines);
        QVERIFY(f.started.isEmpty());
        QCOMPARE(f.run.status(), status);
        QCOMPARE(f.run.erro(), erro);
        QVERIFY(!f.run.mudarStatus()); // the run is over
        QVERIFY(!f.run.cancelAvailable());
        QVERIFY(!f.run.waiting());
    }

    // The first word of a line is the address and the rest are further arguments for the sender.
    // Quotes around the address are removed, so "bia@x" in quotes is started as plain bia@x.
    void lineWithBlankIsSplit() {
        Fixture f;
        f.run.start({"ana@x show", "\"bia@x\" other"});
        QCOMPARE(f.started, (QList<QStringList>{{"ana@x", "show"}}));
        // The report names the address alone. It has to match the line "ana@x show" by its first
        // word, or the run would take it for a stray.
        f.run.WMCopyData(f.ok("ana@x"));
        QCOMPARE(f.started.last(), (QStringList{"bia@x", "other"}));
        f.run.WMCopyData(f.fail("bia@x", "x"));
        QCOMPARE(f.run.certo(), 1);
        QCOMPARE(f.run.erro(), 1);
        QCOMPARE(f.run.status(), QString("Fim do envio de e-mails"));
    }

    void timeoutThenLateReport_data() {
        QTest::addColumn<bool>("success");
        QTest::newRow("late success") << true;
        QTest::newRow("late failure") << false;
    }
    void timeoutThenLateReport() {
        QFETCH(bool, success);
        Fixture f(50);
        f.run.start({"a@x", "b@x"});
        // The time limit runs on a timer, so the event loop must turn here. The 20 seconds are an
        // upper bound for slow machines, not the expected wait.
        QTRY_COMPARE_WITH_TIMEOUT(f.started.size(), 2, 20000);
        QCOMPARE(f.failed, QStringList{"Timeout - Sem resposta do envio de e-mail para a@x"});
        QCOMPARE(f.run.erro(), 1);
        QCOMPARE(f.run.inFlight(), QString("b@x"));

        // The late report of a@x must not close b@x, which is in progress now.
        f.run.WMCopyData(success ? f.ok("a@x") : f.fail("a@x", "tarde"));
        // From here on the test runs no event loop, so the 50 ms limit of b@x cannot expire
        // between the checks.
        QCOMPARE(f.run.lista(), QStringList{"b@x"});
        QCOMPARE(f.run.inFlight(), QString("b@x"));
        QVERIFY(f.run.waiting());
        QCOMPARE(f.started.size(), 2);
        // A late success corrects the time-out: erro goes from 1 to 0 and certo from 0 to 1. A
        // late failure leaves the counts alone, because the time-out was already counted as that
        // failure.
        if (success) {
            QCOMPARE(f.sent, QStringList{"a@x" + runner::lateMark()});
            QCOMPARE(f.run.certo(), 1);
            QCOMPARE(f.run.erro(), 0);
        } else {
            // mid(1) skips the time-out entry. The late mark goes on the address entry, and the
            // reason follows unmarked.
            QCOMPARE(f.failed.mid(1), (QStringList{"a@x" + runner::lateMark(), "ERRO: tarde"}));
            QCOMPARE(f.run.certo(), 0);
            QCOMPARE(f.run.erro(), 1);
        }
        QCOMPARE(f.run.status(), QString("Enviando e-mail de número 2"));

        f.run.WMCopyData(f.ok("b@x"));
        // Whatever came late, each recipient is counted once: the sum is 2 for two recipients.
        QCOMPARE(f.run.certo() + f.run.erro(), 2);
        QCOMPARE(f.sent.last(), QString("b@x"));
        QCOMPARE(f.run.status(), QString("Fim do envio de e-mails"));
    }

    void strayReportLeavesRecipient() {
        Fixture f;
        f.run.start({"a@x", "b@x"});
        // z@x was not in the list. The report is logged with its mark, but it neither counts nor
        // moves the run on.
        f.run.WMCopyData(f.ok("z@x"));
        QCOMPARE(f.sent, QStringList{"z@x" + runner::strayMark()});
        QCOMPARE(f.run.inFlight(), QString("a@x"));
        QCOMPARE(f.run.certo() + f.run.erro(), 0);
        QCOMPARE(f.started.size(), 1);
        // An address that merely begins like the one in progress is not it.
        f.run.WMCopyData(f.ok("a@x.org"));
        QCOMPARE(f.run.inFlight(), QString("a@x"));
        f.run.WMCopyData(f.fail("a@x", "x"));
        QCOMPARE(f.run.inFlight(), QString("b@x"));
        QCOMPARE(f.run.erro(), 1);
    }

    void lateReportWithoutRecipientAfterTheEnd() {
        Fixture f(50);
        f.run.start({"a@x"});
        QTRY_COMPARE_WITH_TIMEOUT(f.run.status(), QString("Fim do envio de e-mails"), 20000);
        QCOMPARE(f.run.erro(), 1);
        // Nobody is in progress and the sender of a@x still counts as alive, so the text is put
        // down to it. The time-out was already counted, so erro stays at 1 and the final status is
        // left as it was.
        f.run.WMCopyData("ERRO: sem pasta");
        QCOMPARE(f.failed.last(), "ERRO: sem pasta" + runner::lateMark());
        QCOMPARE(f.run.erro(), 1);
        QCOMPARE(f.run.status(), QString("Fim do envio de e-mails"));
        QCOMPARE(f.run.statusCor(), Cor::Verde);
    }

    void cancelDuringSecondOfFive() {
        Fixture f(100);
        f.run.start({"1@x", "2@x", "3@x", "4@x", "5@x"});
        f.run.WMCopyData(f.ok("1@x"));
        QCOMPARE(f.run.inFlight(), QString("2@x"));
        f.run.cancel();
        QCOMPARE(f.run.status(), QString("Envio de e-mails cancelado."));
        QCOMPARE(f.run.statusCor(), Cor::Vermelho);
        QVERIFY(!f.run.cancelAvailable());
        // Cancel empties the list but does not stop the sender already out, whose mail may still
        // be delivered.
        QVERIFY(f.run.lista().isEmpty());
        QVERIFY(f.run.waiting()); // the wait for the second goes on
        // Its time limit passes without effect...
        QTRY_VERIFY_WITH_TIMEOUT(!f.run.waiting(), 20000);
        // After a cancel the expired limit writes no time-out entry and counts no error; it ends
        // the wait and nothing more.
        QVERIFY(f.failed.isEmpty());
        // ...and its report is still logged and counted, without starting anything.
        f.run.WMCopyData(f.ok("2@x"));
        // 2@x appears without the late mark, unlike after a time-out, because nothing was logged
        // for it before.
        QCOMPARE(f.sent, (QStringList{"1@x", "2@x"}));
        QCOMPARE(f.run.certo(), 2);
        QCOMPARE(f.started.size(), 2);
        QCOMPARE(f.run.status(), QString("Envio de e-mails cancelado."));
        QCOMPARE(f.run.statusCor(), Cor::Vermelho);
    }

    void reportWithoutRecipientGoesToAGivenUpSender_data() {
        QTest::addColumn<bool>("givenUpAlive");
        QTest::newRow("given-up sender alive") << true;
        QTest::newRow("given-up sender ended") << false;
    }
    void reportWithoutRecipientGoesToAGivenUpSender() {
        QFETCH(bool, givenUpAlive);
        Fixture f(50);
        f.run.start({"a@x", "b@x", "c@x"});
        QTRY_COMPARE_WITH_TIMEOUT(f.started.size(), 2, 20000);
        // Raised now so that b@x and c@x do not time out as well, which would leave more than one
        // given-up sender and make the source of the report unclear.
        f.run.setTimeoutMs(600000);
        f.run.WMCopyData(f.ok("b@x")); // b@x is done, c@x (sender 3) in progress
        QTRY_COMPARE(f.run.inFlight(), QString("c@x"));
        // Id 1 is the sender of a@x, the one given up. With its process gone, a report without a
        // name can only come from c@x.
        if (!givenUpAlive) f.ended << 1;
        f.run.WMCopyData("ERRO: Configurações do servidor SMTP não encontradas.");
        if (givenUpAlive) {
            // a@x's sender said it; c@x goes on, nothing else is started or counted twice.
            QCOMPARE(f.run.inFlight(), QString("c@x"));
            QCOMPARE(f.started.size(), 3);
            // The time-out of a@x is the one error. Its late message adds a log entry but no
            // second error.
            QCOMPARE(f.run.erro(), 1);
            QCOMPARE(f.failed.last(),
                     "ERRO: Configurações do servidor SMTP não encontradas." + runner::lateMark());
            f.run.WMCopyData(f.ok("c@x"));
            QCOMPARE(f.run.certo(), 2);
        } else {
            QVERIFY(f.run.inFlight().isEmpty());
            // The message closes c@x, so the errors are the time-out of a@x and this one.
            QCOMPARE(f.run.erro(), 2);
            QCOMPARE(f.failed.last(), QString("ERRO: Configurações do servidor SMTP não encontradas."));
        }
        QCOMPARE(f.run.status(), QString("Fim do envio de e-mails"));
        QCOMPARE(f.run.certo() + f.run.erro(), 3);
    }

    // With equal addresses a report goes to the earliest sender still unanswered, so the two
    // results cannot swap places.
    void sameAddressTwiceMatchedInRunOrder() {
        Fixture f(50);
        f.run.start({"a@x", "a@x"});
        QTRY_COMPARE_WITH_TIMEOUT(f.started.size(), 2, 20000);
        f.run.setTimeoutMs(600000);
        QTRY_VERIFY(f.run.waiting());
        // The first sender's late report: the second a@x stays in progress.
        f.run.WMCopyData(f.ok("a@x"));
        QCOMPARE(f.run.inFlight(), QString("a@x"));
        QCOMPARE(f.sent, QStringList{"a@x" + runner::lateMark()});
        // The time-out had counted 1 error; the late success turns it into 1 sent and 0 errors
        // while the second a@x is still open.
        QCOMPARE(f.run.certo(), 1);
        QCOMPARE(f.run.erro(), 0);
        // The first a@x is answered by now, so the same address matches the second one, which
        // closes with its own failure.
        f.run.WMCopyData(f.fail("a@x", "recusado"));
        QVERIFY(f.run.inFlight().isEmpty());
        QCOMPARE(f.run.certo(), 1);
        QCOMPARE(f.run.erro(), 1);
        QCOMPARE(f.run.status(), QString("Fim do envio de e-mails"));
    }

    void refusalKinds_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<int>("kind");
        const int none = int(runner::Recusa::Nenhuma), temp = int(runner::Recusa::Temporaria),
                  perm = int(runner::Recusa::Permanente);
        QTest::newRow("450") << "a@x" + Lib + "ERRO: 450 4.2.0 try later" << temp;
        // The code may end the text: neither a blank nor a message has to follow it.
        QTest::newRow("421 alone") << "a@x" + Lib + "ERRO: 421" << temp;
        QTest::newRow("550") << "a@x" + Lib + "ERRO: 550 5.1.1 unknown" << perm;
        // The hyphen that marks a continued SMTP reply also ends the code, so "554-no" is read as
        // 554.
        QTest::newRow("554-multi") << "a@x" + Lib + "ERRO: 554-no" << perm;
        QTest::newRow("no connection")
            << "a@x" + Lib + "ERRO: Não foi possível conectar-se ao servidor SMTP." << none;
        // The code counts at the start of the reason alone. In "porta 550" the number is part of a
        // sentence and gives no kind.
        QTest::newRow("number inside") << "a@x" + Lib + "ERRO: porta 550" << none;
        // A fourth digit means that this is no reply code, so 4500 must not be read as 450.
        QTest::newRow("4500") << "a@x" + Lib + "ERRO: 4500 x" << none;
        QTest::newRow("success") << Sec + "a@x" << none;
        // Without a recipient the kind is none even with a 550 in the text, since there is no
        // address the refusal could apply to.
        QTest::newRow("no recipient") << "ERRO: 550 x" << none;
    }
    void refusalKinds() {
        QFETCH(QString, report);
        QFETCH(int, kind);
        // Compared as int, so the enum needs no metatype declaration to serve as a column of the
        // table.
        QCOMPARE(int(runner::recusaDe(report)), kind);
    }

    // starts and now are in milliseconds, the interval is in seconds, and 0 switches a limit off.
    // The expected value is the earliest moment at which the next sender may start, and it is not
    // earlier than now.
    void nextStart_data() {
        QTest::addColumn<QList<qint64>>("starts");
        QTest::addColumn<qint64>("now");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("perHour");
        QTest::addColumn<qint64>("expected");
        const qint64 h = 3600000;
        QTest::newRow("no pace") << QList<qint64>{1000} << qint64(1001) << 0 << 0 << qint64(1001);
        QTest::newRow("first sender") << QList<qint64>{} << qint64(5) << 30 << 1 << qint64(5);
        // The last start at 1000 plus 3 seconds gives 4000. In the next row the same 4000 lies
        // before now, so the answer is now, 9000.
        QTest::newRow("interval") << QList<qint64>{1000} << qint64(2000) << 3 << 0 << qint64(4000);
        QTest::newRow("interval passed") << QList<qint64>{1000} << qint64(9000) << 3 << 0 << qint64(9000);
        QTest::newRow("hour not full") << QList<qint64>{0, 10} << qint64(20) << 0 << 3 << qint64(20);
        // Three starts in the hour use up a limit of 3. The next may start when the oldest, at 0,
        // is an hour old.
        QTest::newRow("hour full") << QList<qint64>{0, 10, 20} << qint64(30) << 0 << 3 << qint64(h);
        // The last three starts are 10, 20 and 30, so the wait counts from 10. The start at 0 no
        // longer matters.
        QTest::newRow("oldest of the last n")
            << QList<qint64>{0, 10, 20, 30} << qint64(40) << 0 << 3 << qint64(10 + h);
        // The interval would allow 10 + 5000 = 5010 and the hour 0 + 3600000. The later of the two
        // applies.
        QTest::newRow("both, hour wins") << QList<qint64>{0, 10} << qint64(11) << 5 << 2 << qint64(h);
    }
    void nextStart() {
        QFETCH(QList<qint64>, starts);
        QFETCH(qint64, now);
        QFETCH(int, interval);
        QFETCH(int, perHour);
        QFETCH(qint64, expected);
        QCOMPARE(runner::proximoInicio(starts, now, {interval, perHour}), expected);
    }

    void paceLines_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<int>("interval");
        QTest::addColumn<int>("perHour");
        // Eight lines without a pace are valid and mean no limit. The pace is read from line nine,
        // the interval, and line ten, the maximum per hour.
        const QStringList eight{"smtp", "a@x", "", "N", "", "", "25", "N"};
        QTest::newRow("eight lines") << eight << 0 << 0;
        // Blanks around a number are ignored, so " 5 " is read as 5.
        QTest::newRow("ten lines") << eight + QStringList{" 5 ", "100"} << 5 << 100;
        QTest::newRow("nine lines") << eight + QStringList{"2"} << 2 << 0;
        // Text that is no number and negative values both become 0, which switches that limit off.
        QTest::newRow("not numbers") << eight + QStringList{"x", "-3"} << 0 << 0;
    }
    void paceLines() {
        QFETCH(QStringList, lines);
        QFETCH(int, interval);
        QFETCH(int, perHour);
        const runner::Ritmo r = runner::ritmoDasLinhas(lines);
        QCOMPARE(r.intervaloSeg, interval);
        QCOMPARE(r.maximoHora, perHour);
    }

    void temporaryRefusalTriedOnceMore_data() {
        QTest::addColumn<QString>("second");
        QTest::addColumn<int>("certo");
        QTest::newRow("then delivered") << Sec + "a@x" << 1;
        QTest::newRow("refused again") << "a@x" + Lib + "ERRO: 451 later" << 0;
    }
    void temporaryRefusalTriedOnceMore() {
        QFETCH(QString, second);
        QFETCH(int, certo);
        Fixture f;
        // An interval of one second makes the second try wait, so that the pause and its status
        // can be seen before the sender starts.
        f.run.setRitmo({1, 0});
        f.run.start({"a@x", "b@x"});
        f.run.WMCopyData(f.fail("a@x", "451 4.7.1 try later"));
        // Not counted yet: the same address waits for the interval and goes again.
        QVERIFY(f.failed.isEmpty());
        QCOMPARE(f.run.erro(), 0);
        QVERIFY(f.run.pausing());
        QVERIFY2(f.run.status().startsWith("Aguardando até "), qPrintable(f.run.status()));
        QVERIFY(f.run.status().endsWith("(nova tentativa após recusa temporária)"));
        QTRY_COMPARE_WITH_TIMEOUT(f.started.size(), 2, 20000);
        QCOMPARE(f.started.last(), QStringList{"a@x"});
        f.run.WMCopyData(second);
        QCOMPARE(f.run.certo(), certo);
        // Two attempts but one result: either 1 sent and 0 errors, or 0 sent and 1 error.
        QCOMPARE(f.run.erro(), 1 - certo);
        // b@x has to wait for the interval too, counted from the second start of a@x, so this
        // needs the event loop.
        QTRY_COMPARE_WITH_TIMEOUT(f.run.inFlight(), QString("b@x"), 20000);
    }

    // A server that asks to slow down pauses the whole run; the recipient is sent again after the
    // pause and nobody is counted as failed meanwhile. Cancel works during the pause.
    void serverAsksForAPause_data() {
        QTest::addColumn<bool>("cancelar");
        QTest::newRow("goes on from that recipient") << false;
        QTest::newRow("cancelled while waiting") << true;
    }
    void serverAsksForAPause() {
        QFETCH(bool, cancelar);
        Fixture f;
        f.run.setPausaMs(300);
        f.run.start({"a@x", "b@x", "c@x"});
        f.run.WMCopyData(f.ok("a@x"));
        // "ESPERA: " in the place of "ERRO: " marks the request for a pause. The reply after it is
        // quoted in the status.
        f.run.WMCopyData("b@x" + Lib + "ESPERA: 421 4.7.28 unusual rate");
        QVERIFY(f.run.pausing());
        QVERIFY(f.failed.isEmpty());
        QCOMPARE(f.run.erro(), 0);
        // b@x is still at the head of the list, so the run resumes with it and the order of the
        // recipients is kept.
        QCOMPARE(f.run.lista(), (QStringList{"b@x", "c@x"}));
        QVERIFY2(f.run.status().startsWith("Aguardando até "), qPrintable(f.run.status()));
        QVERIFY2(f.run.status().contains(
                     "e-mail de número 2 (o servidor pediu uma pausa: 421 4.7.28 unusual rate)"),
                 qPrintable(f.run.status()));
        QCOMPARE(f.started.size(), 2);
        if (cancelar) {
            f.run.cancel();
            QVERIFY(!f.run.pausing());
            QVERIFY(f.run.finished());
            // Longer than the pause of 300 ms: a timer that survived the cancel would fire within
            // this time and start a third sender.
            QTest::qWait(500);
            QCOMPARE(f.started.size(), 2);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(f.started.size(), 3, 20000);
        QCOMPARE(f.started.last(), QStringList{"b@x"});
        // Asked again: it waits again, still without a failure.
        f.run.WMCopyData("b@x" + Lib + "ESPERA: 421 try later");
        QTRY_COMPARE_WITH_TIMEOUT(f.started.size(), 4, 20000);
        f.run.WMCopyData(f.ok("b@x"));
        f.run.WMCopyData(f.ok("c@x"));
        QCOMPARE(f.sent, (QStringList{"a@x", "b@x", "c@x"}));
        QVERIFY(f.failed.isEmpty());
        QCOMPARE(f.run.status(), QString("Fim do envio de e-mails"));
    }

    // A mailbox that asks to be tried later (greylisting, its receiving rate) goes to the end of
    // the queue for a while; the others go meanwhile, and nobody counts as failed. After
    // MaxAdiamentos such answers it is a temporary failure, offered for a resend.
    void mailboxAsksForLater_data() {
        QTest::addColumn<int>("vezes"); // how many times the mailbox says "later"
        QTest::newRow("greylisted once") << 1;
        // One answer more than the number of postponements allowed: the last answer is the one
        // that turns into a failure.
        QTest::newRow("every time") << runner::MaxAdiamentos + 1;
    }
    void mailboxAsksForLater() {
        QFETCH(int, vezes);
        Fixture f;
        f.run.setAdiamentoMs(300);
        f.run.start({"a@x", "b@x", "c@x"});
        const QString depois = "450 4.2.0 <a@x>: Recipient address rejected: Greylisted";
        // Unlike a plain temporary refusal, which is tried again at once, this one lets b@x go
        // first and puts a@x aside for 300 ms.
        f.run.WMCopyData(f.fail("a@x", depois));
        QCOMPARE(f.run.inFlight(), QString("b@x"));
        QCOMPARE(f.run.adiados(), 1);
        QVERIFY(f.failed.isEmpty());
        f.run.WMCopyData(f.ok("b@x"));
        f.run.WMCopyData(f.ok("c@x"));
        // Only the one asked to wait is left: the run waits for it, and says so.
        QVERIFY(f.run.pausing());
        QVERIFY(!f.run.finished());
        QVERIFY(f.run.cancelAvailable());
        QVERIFY2(f.run.status().startsWith("Aguardando até ") &&
                     f.run.status().endsWith("para enviar de novo 1 e-mail(s) que o servidor do destinatário "
                                             "pediu para tentar mais tarde"),
                 qPrintable(f.run.status()));
        // Starts at 2 because the first answer was given above, so the row with one answer skips
        // the loop. Each pass waits until a@x is out again before it answers.
        for (int vez = 2; vez <= vezes; ++vez) {
            QTRY_COMPARE_WITH_TIMEOUT(f.run.inFlight(), QString("a@x"), 20000);
            f.run.WMCopyData(f.fail("a@x", depois));
        }
        if (vezes > runner::MaxAdiamentos) {
            QVERIFY(f.run.finished());
            // The earlier answers leave no trace; the last one is logged and counted, as a single
            // error.
            QCOMPARE(f.failed, (QStringList{"a@x", "ERRO: " + depois}));
            QCOMPARE(f.run.erro(), 1);
            QCOMPARE(f.run.linhasParaReenviar(false), QStringList{"a@x"});
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(f.run.inFlight(), QString("a@x"), 20000);
        f.run.WMCopyData(f.ok("a@x"));
        QCOMPARE(f.sent, (QStringList{"b@x", "c@x", "a@x"}));
        QVERIFY(f.failed.isEmpty());
        QCOMPARE(f.run.certo(), 3);
        QCOMPARE(f.run.status(), QString("Fim do envio de e-mails"));
        QVERIFY(f.run.finished());
    }

    // The provider's daily limit stops the run: nothing more is started, the recipients not sent
    // (the one refused, the rest of the list and any waiting to be tried later) wait for a resend,
    // counted neither as sent nor as failed.
    void dailyLimitStopsTheRun() {
        Fixture f;
        // Ten minutes keep b@x waiting for its next try for the whole test, so the limit strikes
        // while a postponed recipient is still open.
        f.run.setAdiamentoMs(600000);
        bool over = false;
        QObject::connect(&f.run, &QueueRun::runFinished, [&] { over = true; });
        f.run.start({"a@x", "b@x", "c@x", "d@x", "e@x"});
        f.run.WMCopyData(f.ok("a@x"));
        f.run.WMCopyData(f.fail("b@x", "450 4.2.0 <b@x>: Greylisted"));
        const QString limite = "550 5.4.5 Daily user sending limit exceeded";
        // The code is 550, yet this reply speaks about the sending account and not about c@x. It
        // ends the run instead of counting as a refusal of that recipient.
        f.run.WMCopyData(f.fail("c@x", limite));
        QCOMPARE(f.started.size(), 3);
        QVERIFY(over);
        QVERIFY(f.run.finished());
        QVERIFY(!f.run.cancelAvailable());
        QCOMPARE(f.run.certo(), 1);
        QCOMPARE(f.run.erro(), 0);
        // The refused c@x, the postponed b@x and the untried d@x and e@x make 4; with a@x sent,
        // all five are accounted for.
        QCOMPARE(f.run.naoEnviadosPorLimite(), 4);
        QCOMPARE(f.run.respostaDoLimite(), limite);
        QCOMPARE(f.failed,
                 (QStringList{"Envio interrompido pelo provedor: " + limite,
                              "4 e-mail(s) não enviados (limite diário do provedor); use \"Reenviar "
                              "falhas\" depois que o provedor renovar o limite."}));
        QCOMPARE(f.run.status(), QString("Envio interrompido: limite diário do provedor (4 não enviados)"));
        QCOMPARE(f.run.statusCor(), Cor::Vermelho);
        // The resend keeps the order of the list. c@x is included even without permanent failures,
        // despite its 550.
        QCOMPARE(f.run.linhasParaReenviar(false), (QStringList{"b@x", "c@x", "d@x", "e@x"}));
        // Lets the event loop turn, so that a start still pending on a timer or in the queue would
        // show up in the next check.
        QTest::qWait(50);
        QCOMPARE(f.started.size(), 3);
    }

    void pauseFromEnvironment() {
        QCOMPARE(runner::DefaultPausaMs, 600000);
        qputenv("LISTAVO_LOG_PAUSA_MS", "1234");
        QCOMPARE(runner::pausaFromEnvironment(), 1234);
        qputenv("LISTAVO_LOG_PAUSA_MS", "x");
        QCOMPARE(runner::pausaFromEnvironment(), 600000);
        // The environment belongs to the whole process, so the variable is removed before it can
        // affect other tests. A value that is no number gives the default, as above.
        qunsetenv("LISTAVO_LOG_PAUSA_MS");
        QCOMPARE(runner::adiamentoFromEnvironment(), 300000);
        qputenv("LISTAVO_LOG_ADIAMENTO_MS", "2500");
        QCOMPARE(runner::adiamentoFromEnvironment(), 2500);
        qunsetenv("LISTAVO_LOG_ADIAMENTO_MS");
    }

    // Each sender is told its row of the list file, so it finds its own values; a resend is not.
    void senderToldItsRow() {
        QList<int> linhas;
        Fixture f;
        // A separate run, because the sender function of the fixture ignores the row. The fixture
        // is here just for ok().
        QueueRun run([&](const QStringList&, int linha) {
            linhas << linha;
            return qint64(linhas.size());
        });
        run.start({"a@x", "", "b@x"});
        run.WMCopyData(f.ok("a@x"));
        run.WMCopyData(f.ok("b@x"));
        // With false as second argument the positions in this list are not rows of the file, so
        // the sender gets 0 in place of a row.
        run.start({"b@x"}, false);
        // The empty second line starts no sender but keeps its row, so b@x is told 3 and not 2.
        QCOMPARE(linhas, (QList<int>{1, 3, 0}));
    }

    // After each start the preparer hears which line starts next, so that its sender loads
    // meanwhile: the next line that will reach a sender, with its row; nothing at the end, on a
    // cancel, or when the next line must not reach a sender at all.
    void nextLineToldAhead() {
        Fixture f;
        QStringList ouvido;
        f.run.setPreparer([&](const QStringList& args, int linha) {
            // An empty argument list means that there is nothing to prepare and is noted as "-".
            // Otherwise the words and the row are noted, as in "b@x x/2".
            ouvido << (args.isEmpty() ? QStringLiteral("-") : args.join(' ') + QStringLiteral("/%1").arg(linha));
        });
        f.run.start({"a@x", "b@x x", Sec + "c@x", "d@x"});
        QCOMPARE(ouvido, QStringList{"b@x x/2"});
        f.run.WMCopyData(f.ok("a@x"));
        QCOMPARE(f.started.last(), (QStringList{"b@x", "x"}));
        QCOMPARE(ouvido.last(), QString("-")); // "§c@x" is logged, never sent
        // This report makes the run log the third line as a failure and start d@x in the same
        // call. No line follows d@x, hence the "-" again.
        f.run.WMCopyData(f.ok("b@x"));
        QCOMPARE(f.started.last(), QStringList{"d@x"});
        QCOMPARE(ouvido.last(), QString("-"));
        f.run.WMCopyData(f.ok("d@x"));
        QCOMPARE(ouvido.last(), QString("-"));

        Fixture g;
        QStringList ouvido2;
        g.run.setPreparer([&](const QStringList& args, int) { ouvido2 << (args.isEmpty() ? "-" : args.first()); });
        g.run.start({"a@x", "b@x", "c@x"});
        g.run.cancel();
        // Without the call on cancel, a sender prepared for b@x would be left waiting for a start
        // that does not come.
        QCOMPARE(ouvido2, (QStringList{"b@x", "-"}));
    }

    void waitForThePaceAndCancel() {
        Fixture f;
        qint64 now = QDateTime::currentMSecsSinceEpoch();
        // The clock stands still at now, so the moment in the status can be computed exactly and
        // the pause does not run out during the test.
        f.run.setClock([&now] { return now; });
        f.run.setRitmo({3600, 0});
        bool over = false;
        QObject::connect(&f.run, &QueueRun::runFinished, [&] { over = true; });
        f.run.start({"a@x", "b@x", "c@x"});
        f.run.WMCopyData(f.ok("a@x"));
        QCOMPARE(f.started.size(), 1);
        QVERIFY(f.run.pausing());
        const QString until = QDateTime::fromMSecsSinceEpoch(now + 3600000).toString("HH:mm:ss");
        // The status shows the time alone when the start falls on the current day, and date and
        // time when it does not. The test follows both forms, as an hour from now can lie past
        // midnight.
        QCOMPARE(
            f.run.status(),
            QString("Aguardando até %1 para enviar o e-mail de número 2 (intervalo entre e-mails)")
                .arg(QDateTime::fromMSecsSinceEpoch(now + 3600000).date() == QDate::currentDate()
                         ? until
                         : QDateTime::fromMSecsSinceEpoch(now + 3600000).toString("dd/MM/yyyy HH:mm:ss")));
        QVERIFY(f.run.cancelAvailable());
        QVERIFY(!over);
        f.run.cancel();
        QVERIFY(!f.run.pausing());
        // No sender is out during the pause, so the cancel ends the run at once. In
        // cancelDuringSecondOfFive there was still one to wait for.
        QVERIFY(over);
        QCOMPARE(f.run.status(), QString("Envio de e-mails cancelado."));
        QTest::qWait(50);
        QCOMPARE(f.started.size(), 1);
    }

    void linesToResend_data() {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("reports"); // one per sender, in order; "T" a time-out
        QTest::addColumn<QStringList>("temporary");
        QTest::addColumn<QStringList>("withPermanent");
        const QString ok = Sec, L = Lib;
        // 550 and 554 are permanent and show up in the second list alone. "sem conexão" carries no
        // code and so counts as worth another try in both.
        QTest::newRow("failures in list order")
            << QStringList{"a@x", "b@x", "c@x", "d@x"}
            << QStringList{"a@x" + L + "ERRO: 550 no", ok + "b@x", "c@x" + L + "ERRO: sem conexão",
                           "d@x" + L + "ERRO: 554 no"}
            << QStringList{"c@x"} << QStringList{"a@x", "c@x", "d@x"};
        // The success of A@x settles the earlier failure of a@x: for the resend, addresses are
        // compared without regard to case.
        QTest::newRow("a later success answers a failure")
            << QStringList{"a@x", "b@x", "A@x"}
            << QStringList{"a@x" + L + "ERRO: x", "b@x" + L + "ERRO: x", ok + "A@x"} << QStringList{"b@x"}
            << QStringList{"b@x"};
        // Both lines have the same address, so it is offered once, in the form of the first line
        // with its extra word.
        QTest::newRow("twice failed, once listed")
            << QStringList{"a@x show", "a@x"} << QStringList{"a@x" + L + "ERRO: x", "a@x" + L + "ERRO: y"}
            << QStringList{"a@x show"} << QStringList{"a@x show"};
        // The report for a@x arrives after b@x has closed the run, and it still removes a@x from
        // the resend.
        QTest::newRow("time-out then late success")
            << QStringList{"a@x", "b@x"} << QStringList{"T", "b@x" + L + "ERRO: x", ok + "a@x"}
            << QStringList{"b@x"} << QStringList{"b@x"};
        QTest::newRow("empty line is not resent")
            << QStringList{"", "b@x"} << QStringList{"b@x" + L + "ERRO: 550 x"} << QStringList{}
            << QStringList{"b@x"};
    }
    void linesToResend() {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, reports);
        QFETCH(QStringList, temporary);
        QFETCH(QStringList, withPermanent);
        Fixture f;
        f.run.start(lines);
        for (const QString& r : reports) {
            if (r == "T") {
                // The sender in progress was started with the long limit, so this relies on
                // setTimeoutMs also applying to a wait that is already running.
                f.run.setTimeoutMs(1);
                const int n = int(f.started.size());
                // A time-out shows in one of two ways: the next sender starts or, after the last
                // line, the wait ends.
                QTRY_VERIFY_WITH_TIMEOUT(f.started.size() > n || !f.run.waiting(), 20000);
                // Restored before the next report, or the sender just started would time out too.
                f.run.setTimeoutMs(600000);
                continue;
            }
            f.run.WMCopyData(r);
        }
        QVERIFY(f.run.finished());
        QCOMPARE(f.run.linhasParaReenviar(false), temporary);
        QCOMPARE(f.run.linhasParaReenviar(true), withPermanent);
    }

    void timeoutFromEnvironment_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("ms");
        QTest::newRow("unset") << QByteArray() << 240000;
        QTest::newRow("set") << QByteArray("1500") << 1500;
        QTest::newRow("not a number") << QByteArray("x") << 240000;
        // Zero is no usable limit and gives the default of 240000 ms, like text that is no number.
        QTest::newRow("zero") << QByteArray("0") << 240000;
    }
    void timeoutFromEnvironment() {
        QFETCH(QByteArray, value);
        QFETCH(int, ms);
        // A null QByteArray stands for a variable that is not set, which differs from one set to
        // an empty value.
        if (value.isNull())
            qunsetenv("LISTAVO_LOG_TIMEOUT_MS");
        else
            qputenv("LISTAVO_LOG_TIMEOUT_MS", value);
        QCOMPARE(runner::timeoutFromEnvironment(), ms);
        qunsetenv("LISTAVO_LOG_TIMEOUT_MS");
    }
};

// Creates a QCoreApplication, which gives the timers their event loop without needing a display.
// The moc file has to be included below because the Q_OBJECT class is defined in this source and
// not in a header.
QTEST_GUILESS_MAIN(TestQueueRun)
#include "tst_queue_run.moc"
