// The run over a recipient list: what is started, logged, counted and shown, report by report.
#include "runner/queue_run.h"

#include <QTest>

using runner::Cor;
using runner::Log;
using runner::QueueRun;

namespace {

const QString Sec = QString(QChar(0x00A7)); // "§"
const QString Lib = QString(QChar(0x00A3)); // "£"

// A run whose senders are recorded instead of started, and whose logs are collected.
struct Fixture {
    QList<QStringList> started;
    QStringList sent, failed;
    QueueRun run{[this](const QStringList& args) { started << args; }};
    explicit Fixture(int timeoutMs = 600000) {
        run.setTimeoutMs(timeoutMs);
        QObject::connect(&run, &QueueRun::lineAdded, [this](Log log, const QString& line) {
            (log == Log::Sucesso ? sent : failed) << line;
        });
    }
    QString ok(const QString& a) const { return Sec + a; }
    QString fail(const QString& a, const QString& r) const { return a + Lib + "ERRO: " + r; }
};

} // namespace

class TestQueueRun : public QObject {
    Q_OBJECT
private slots:
    void threeSuccesses() {
        Fixture f;
        f.run.start({"a@x", "b@x", "c@x"});
        QCOMPARE(f.started, (QList<QStringList>{{"a@x"}}));
        QCOMPARE(f.run.status(), QString("Enviando e-mail de número 1"));
        QVERIFY(f.run.cancelAvailable());
        QVERIFY(f.run.waiting());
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
        QVERIFY(!f.run.cancelAvailable());
        QVERIFY(!f.run.waiting());
    }

    void failures_data() {
        QTest::addColumn<QString>("report");
        QTest::addColumn<QStringList>("lines");
        const QString a = "a@x";
        QTest::newRow("for the recipient") << a + Lib + "ERRO: recusado" << QStringList{a, "ERRO: recusado"};
        QTest::newRow("£ inside the reason")
            << a + Lib + "ERRO: x" + Lib + "y" << QStringList{a, "ERRO: x", "y"};
        QTest::newRow("without recipient")
            << "ERRO: Configurações do servidor SMTP não encontradas."
            << QStringList{"ERRO: Configurações do servidor SMTP não encontradas."};
        QTest::newRow("empty text") << "" << QStringList{""};
    }
    void failures() {
        QFETCH(QString, report);
        QFETCH(QStringList, lines);
        Fixture f;
        f.run.start({"a@x", "b@x"});
        f.run.WMCopyData(report);
        QCOMPARE(f.failed, lines);
        QCOMPARE(f.run.erro(), 1);
        QCOMPARE(f.run.certo(), 0);
        QCOMPARE(f.started.size(), 2); // the run goes on
        QCOMPARE(f.run.inFlight(), QString("b@x"));
    }

    void emptyAndBlankLines() {
        Fixture f;
        f.run.start({"", "a@x", "   "});
        QCOMPARE(f.failed, QStringList{"E-mail não informado."});
        QCOMPARE(f.started, (QList<QStringList>{{"a@x"}}));
        QCOMPARE(f.run.status(), QString("Enviando e-mail de número 2"));
        f.run.WMCopyData(f.ok("a@x"));
        QCOMPARE(f.failed, (QStringList{"E-mail não informado.", "E-mail não informado."}));
        QCOMPARE(f.started.size(), 1);
        QCOMPARE(f.run.erro(), 2);
        QCOMPARE(f.run.certo(), 1);
        QCOMPARE(f.run.status(), QString("Fim do envio de e-mails"));
    }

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
        f.run.start(lines);
        QVERIFY(f.started.isEmpty());
        QCOMPARE(f.run.status(), status);
        QCOMPARE(f.run.erro(), erro);
        QVERIFY(!f.run.mudarStatus()); // the run is over
        QVERIFY(!f.run.cancelAvailable());
        QVERIFY(!f.run.waiting());
    }

    void lineWithBlankIsSplit() {
        Fixture f;
        f.run.start({"ana@x show", "\"bia@x\" other"});
        QCOMPARE(f.started, (QList<QStringList>{{"ana@x", "show"}}));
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
        QTRY_COMPARE_WITH_TIMEOUT(f.started.size(), 2, 20000);
        QCOMPARE(f.failed, QStringList{"Timeout - Sem resposta do envio de e-mail para a@x"});
        QCOMPARE(f.run.erro(), 1);
        QCOMPARE(f.run.inFlight(), QString("b@x"));

        // The late report of a@x must not close b@x, which is in progress now.
        f.run.WMCopyData(success ? f.ok("a@x") : f.fail("a@x", "tarde"));
        QCOMPARE(f.run.lista(), QStringList{"b@x"});
        QCOMPARE(f.run.inFlight(), QString("b@x"));
        QVERIFY(f.run.waiting());
        QCOMPARE(f.started.size(), 2);
        if (success) {
            QCOMPARE(f.sent, QStringList{"a@x" + runner::lateMark()});
            QCOMPARE(f.run.certo(), 1);
            QCOMPARE(f.run.erro(), 0);
        } else {
            QCOMPARE(f.failed.mid(1), (QStringList{"a@x" + runner::lateMark(), "ERRO: tarde"}));
            QCOMPARE(f.run.certo(), 0);
            QCOMPARE(f.run.erro(), 1);
        }
        QCOMPARE(f.run.status(), QString("Enviando e-mail de número 2"));

        f.run.WMCopyData(f.ok("b@x"));
        QCOMPARE(f.run.certo() + f.run.erro(), 2);
        QCOMPARE(f.sent.last(), QString("b@x"));
        QCOMPARE(f.run.status(), QString("Fim do envio de e-mails"));
    }

    void strayReportLeavesRecipient() {
        Fixture f;
        f.run.start({"a@x", "b@x"});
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
        QVERIFY(f.run.lista().isEmpty());
        QVERIFY(f.run.waiting()); // the wait for the second goes on
        // Its time limit passes without effect...
        QTRY_VERIFY_WITH_TIMEOUT(!f.run.waiting(), 20000);
        QVERIFY(f.failed.isEmpty());
        // ...and its report is still logged and counted, without starting anything.
        f.run.WMCopyData(f.ok("2@x"));
        QCOMPARE(f.sent, (QStringList{"1@x", "2@x"}));
        QCOMPARE(f.run.certo(), 2);
        QCOMPARE(f.started.size(), 2);
        QCOMPARE(f.run.status(), QString("Envio de e-mails cancelado."));
        QCOMPARE(f.run.statusCor(), Cor::Vermelho);
    }

    void timeoutFromEnvironment_data() {
        QTest::addColumn<QByteArray>("value");
        QTest::addColumn<int>("ms");
        QTest::newRow("unset") << QByteArray() << 240000;
        QTest::newRow("set") << QByteArray("1500") << 1500;
        QTest::newRow("not a number") << QByteArray("x") << 240000;
        QTest::newRow("zero") << QByteArray("0") << 240000;
    }
    void timeoutFromEnvironment() {
        QFETCH(QByteArray, value);
        QFETCH(int, ms);
        if (value.isNull())
            qunsetenv("LISTAVO_LOG_TIMEOUT_MS");
        else
            qputenv("LISTAVO_LOG_TIMEOUT_MS", value);
        QCOMPARE(runner::timeoutFromEnvironment(), ms);
        qunsetenv("LISTAVO_LOG_TIMEOUT_MS");
    }
};

QTEST_GUILESS_MAIN(TestQueueRun)
#include "tst_queue_run.moc"
