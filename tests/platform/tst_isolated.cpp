// Work in a child process: what it returns comes back; a crash, a memory refusal, a hang or too
// much output ends the child only, and the caller is told which.
#include "platform/platform.h"

#include <QTest>

#include <csignal>
#include <cstdlib>
#include <new>
#include <vector>

using platform::IsolatedRun;

class TstIsolated : public QObject {
    Q_OBJECT
private slots:
    void outcomes_data() {
        QTest::addColumn<int>("caso");
        QTest::addColumn<int>("esperado");
        QTest::addColumn<QByteArray>("saida");
        QTest::newRow("returns its bytes") << 0 << int(IsolatedRun::Finished) << QByteArray("abc\0def", 7);
        QTest::newRow("segmentation fault") << 1 << int(IsolatedRun::Crashed) << QByteArray();
        QTest::newRow("abort (double free)") << 2 << int(IsolatedRun::Crashed) << QByteArray();
        QTest::newRow("hang") << 3 << int(IsolatedRun::TimedOut) << QByteArray();
        QTest::newRow("output past the limit") << 4 << int(IsolatedRun::TooMuchOutput) << QByteArray();
    }
    void outcomes() {
        QFETCH(int, caso);
        QFETCH(int, esperado);
        QFETCH(QByteArray, saida);
        platform::IsolationLimits limites;
        limites.wallMs = 1500;
        limites.outputBytes = 1 << 20;
        const IsolatedRun run = platform::runIsolated(
            [caso]() -> std::string {
                switch (caso) {
                case 1:
                    std::raise(SIGSEGV);
                    break;
                case 2:
                    std::abort();
                case 3:
                    for (;;) {
                    }
                case 4:
                    return std::string(2 << 20, 'x');
                }
                return std::string("abc\0def", 7);
            },
            limites);
        QCOMPARE(int(run.outcome), esperado);
        QCOMPARE(run.output, saida);
    }

    // Memory past the limit is refused inside the child; this process never holds it.
    void memoryLimit() {
        platform::IsolationLimits limites;
        limites.memoryBytes = 64LL << 20;
        const IsolatedRun run = platform::runIsolated([]() -> std::string {
            try {
                std::vector<char> muito(size_t(512) << 20, 'x');
                return muito.empty() ? "vazio" : "alocou";
            } catch (const std::bad_alloc&) {
                return "recusado";
            }
        }, limites);
        QCOMPARE(int(run.outcome), int(IsolatedRun::Finished));
        QCOMPARE(run.output, QByteArray("recusado"));
    }

    // An exception that escapes the work ends the child with a code, not this process.
    void exception() {
        const IsolatedRun run = platform::runIsolated([]() -> std::string { throw std::runtime_error("x"); });
        QCOMPARE(int(run.outcome), int(IsolatedRun::Finished));
        QVERIFY(run.exitCode != 0);
    }
};

QTEST_GUILESS_MAIN(TstIsolated)
#include "tst_isolated.moc"
