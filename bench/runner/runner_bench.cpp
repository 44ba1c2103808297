// The runner under load: N recipients through `log` + `email` to a local SMTP server, against
// the same N messages sent by the curl command-line tool, one process per message, as the
// baseline of what one process per recipient can do at best on this machine; and `email` run
// alone one after the other, which separates the sender's cost from the runner's.
//
// bench_runner [N] [ROUNDS] [M]   (defaults 500, 3 and 0; the ratios come first, then the absolute
// times; LISTAVO_BIN names the folder with the built programs). With M, one more run of `log` over
// M recipients follows the rounds, its resident memory and CPU time taken at every tenth of them,
// to show that neither grows with the list.
#include "compose/spool.h"
#include "tests/support/mail_test_server.h"
#include "platform/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "support/driver.h"
#include "support/median.h"
#include "support/proc_status.h"
#include <algorithm>
#include <cstdio>
#include <functional>
#include <unistd.h>

namespace {

class Document : public spool::DocumentExporter {
public:
    bool exportHtml(const QString& path, const QString& title, const QString&, QString* error) override {
        return spool::writeLines(path,
                                 {"<html><head><title>" + title + "</title></head>",
                                  "<body><p>Boletim mensal: novidades do escritório.</p></body></html>"},
                                 error);
    }
    bool exportText(const QString& path, int, QString* error) override {
        return spool::writeLines(path, {"Boletim mensal: novidades do escritório."}, error);
    }
};

[[noreturn]] void die(const QString& text) {
    std::fprintf(stderr, "bench_runner: %s\n", qPrintable(text));
    std::exit(1);
}

// Resident memory of a process in KiB, from the kernel's status file: (current, peak).
QPair<long, long> memoryKiB(qint64 pid) {
    return {long(procStatusKb("VmRSS", pid)), long(procStatusKb("VmHWM", pid))};
}

// CPU time (user + system) of a process in milliseconds, from the kernel's stat file; -1 when it
// cannot be read.
double cpuMs(qint64 pid) {
    QFile f(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray stat = f.readAll();
    // The fields after the program's name, which is in parentheses and may hold blanks.
    const QList<QByteArray> fields = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    if (fields.size() < 13) return -1;
    return (fields[11].toLongLong() + fields[12].toLongLong()) * 1000.0 / double(sysconf(_SC_CLK_TCK));
}

// The messages a test server has received, counted on from the last count, so that polling during
// a long run costs the same at its end as at its start.
class Delivered {
public:
    explicit Delivered(QString folder) : m_folder(std::move(folder)) {}
    // Messages that came before the rounds, so that the rounds count from zero.
    void skip(int k) { m_base += k; }
    int operator()() {
        while (QFile::exists(QStringLiteral("%1/%2.json").arg(m_folder).arg(m_count + 1)))
            ++m_count;
        return m_count - m_base;
    }

private:
    QString m_folder;
    int m_count = 0;
    int m_base = 0;
};

bool waitFor(const std::function<bool()>& done, int timeoutMs) {
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs) return false;
        QThread::msleep(20);
    }
    return true;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int n = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 500;
    if (n <= 0) die("the number of recipients must be positive");
    const int roundsWanted = argc > 2 ? QString::fromLocal8Bit(argv[2]).toInt() : 3;
    if (roundsWanted <= 0) die("the number of rounds must be positive");
    const int memoryRun = argc > 3 ? QString::fromLocal8Bit(argv[3]).toInt() : 0;
    if (memoryRun < 0) die("the number of recipients of the memory run must not be negative");
    const QString bin = bench::binDir();

    QTemporaryDir root;
    QTemporaryDir runtime(QStringLiteral("/tmp/lsv-XXXXXX"));
    if (!root.isValid() || !runtime.isValid()) die("no temporary folder");
    // A private channel, so a runner window of the desktop session is not disturbed.
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    qputenv("QT_QPA_PLATFORM", "offscreen");

    const QString spoolDir = spool::spoolFolder(root.path());
    spool::CreatePath(spoolDir);
    for (const QString& p : {spool::ProgramaEmail, spool::ProgramaLog})
        if (!QFile::copy(QDir(bin).filePath(p), spoolDir + p))
            die("cannot copy " + p + " from " + bin + " (set LISTAVO_BIN)");

    mailtest::Certificates certs;
    QString error;
    if (!mailtest::makeCertificates(root.filePath("certs"), &certs, &error)) die(error);
    qputenv("SSL_CERT_FILE", QFile::encodeName(certs.caFile));
    mailtest::ServerOptions options;
    options.tlsCert = certs.certFile;
    options.tlsKey = certs.keyFile;

    QStringList to;
    for (int i = 1; i <= n; ++i)
        to << QStringLiteral("contato%1@listavo.test").arg(i);

    // Three servers, one per way of sending. The baseline and `email` alone are measured half
    // before and half after the runner, so a load on the machine that changes during the run
    // weighs on all three alike.
    mailtest::SmtpServer server, baseline, direct;
    Delivered runnerDelivered(root.filePath("received-runner"));
    if (!server.start(root.filePath("received-runner"), options)) die(server.errorText());
    if (!baseline.start(root.filePath("received-curl"), options)) die(baseline.errorText());
    if (!direct.start(root.filePath("received-email"), options)) die(direct.errorText());
    auto writeConfig = [&](const mailtest::SmtpServer& s) {
        if (!spool::writeLines(spoolDir + spool::ConfigMail,
                               {"127.0.0.1", "remetente@listavo.test", "Listavo", "N", "", "",
                                QString::number(s.port()), "S"},
                               &error))
            die(error);
    };
    writeConfig(server);
    Document document;
    spool::Mensagem m;
    m.destinatarios = to;
    m.assunto = QStringLiteral("Boletim mensal");
    if (!spool::Salvar_Email(spoolDir, m, document, &error)) die(error);

    // The sample message for curl: one sent by `email` itself before anything is timed.
    writeConfig(direct);
    {
        QProcess email;
        email.start(spoolDir + spool::ProgramaEmail, {to.first()});
        if (!email.waitForFinished(120000)) die("email did not end");
        if (!waitFor([&] { return direct.messageCount() >= 1; }, 120000)) die("no sample message");
    }
    const QByteArray sample = direct.message(1);
    const QString eml = root.filePath("message.eml");
    {
        QFile f(eml);
        if (!f.open(QIODevice::WriteOnly) || f.write(sample) != sample.size())
            die("cannot write the sample message");
    }
    const QString url = QStringLiteral("smtp://127.0.0.1:%1").arg(baseline.port());
    QElapsedTimer clock;
    auto curlRun = [&](const QStringList& rs) {
        clock.restart();
        for (const QString& r : rs) {
            QProcess curl;
            curl.start("curl",
                       {"--silent", "--show-error", "--ssl-reqd", "--cacert", certs.caFile, "--url", url,
                        "--mail-from", "remetente@listavo.test", "--mail-rcpt", r, "--upload-file", eml});
            if (!curl.waitForFinished(120000) || curl.exitCode() != 0)
                die("curl failed: " + QString::fromLocal8Bit(curl.readAllStandardError()));
        }
        return clock.nsecsElapsed() / 1e9;
    };
    auto emailRun = [&](const QStringList& rs) {
        writeConfig(direct);
        clock.restart();
        for (const QString& r : rs) {
            QProcess email;
            email.start(spoolDir + spool::ProgramaEmail, {r});
            if (!email.waitForFinished(120000)) die("email did not end");
        }
        return clock.nsecsElapsed() / 1e9;
    };
    // `log`'s own start (the toolkit, its window, reading the spool) is paid once a run, not once a
    // message: one recipient through `log`, from its start to the message's arrival, against one
    // `email` alone, five times each.
    double startupMs = 0;
    {
        spool::Mensagem um = m;
        um.destinatarios = {to.first()};
        writeConfig(server);
        if (!spool::Salvar_Email(spoolDir, um, document, &error)) die(error);
        QVector<double> viaLog, sozinho;
        for (int i = 0; i < 5; ++i) {
            const int antes = runnerDelivered();
            QProcess log;
            clock.restart();
            log.start(spoolDir + spool::ProgramaLog, {"open"});
            if (!log.waitForStarted()) die("log did not start");
            QElapsedTimer limite;
            limite.start();
            while (runnerDelivered() == antes) {
                if (limite.elapsed() > 120000) die("log did not send its one message");
                QThread::usleep(200);
            }
            viaLog << clock.nsecsElapsed() / 1e6;
            log.kill();
            log.waitForFinished();
            writeConfig(direct);
            clock.restart();
            QProcess email;
            email.start(spoolDir + spool::ProgramaEmail, {to.first()});
            if (!email.waitForFinished(120000)) die("email did not end");
            sozinho << clock.nsecsElapsed() / 1e6;
            writeConfig(server);
        }
        startupMs = ::median(viaLog) - ::median(sozinho);
        // The rounds' list again, and the direct server's count as the rounds expect it.
        if (!spool::Salvar_Email(spoolDir, m, document, &error)) die(error);
        if (!waitFor([&] { return direct.messageCount() >= 6; }, 120000)) die("email alone lost a message");
        runnerDelivered.skip(5);
    }
    const QStringList firstHalf = to.mid(0, n / 2), secondHalf = to.mid(n / 2);
    // Rounds of [curl, email alone, runner, email alone, curl] with halves of the list around the
    // runner's whole list, so that a load that comes and goes on the machine weighs on all three;
    // the ratios reported are the rounds' medians.
    struct Round {
        double runner, curl, email;
        long rss, hwm;
        double cpu; // log's CPU time, ms
    };
    QVector<Round> rounds;
    for (int round = 1; round <= roundsWanted; ++round) {
        double curlSeconds = curlRun(firstHalf);
        double emailSeconds = emailRun(firstHalf);

        writeConfig(server);
        QProcess log;
        clock.restart();
        log.start(spoolDir + spool::ProgramaLog, {"open"});
        if (!log.waitForStarted()) die("log did not start");
        if (!waitFor([&] { return runnerDelivered() >= round * n; }, 60 * 60 * 1000))
            die(QStringLiteral("the runner delivered %1 of %2")
                    .arg(runnerDelivered() - (round - 1) * n)
                    .arg(n));
        const double runnerSeconds = clock.nsecsElapsed() / 1e9;
        QThread::msleep(500); // let the last report reach the window
        const auto [rss, hwm] = memoryKiB(log.processId());
        const double logCpu = cpuMs(log.processId());
        log.kill();
        log.waitForFinished();

        emailSeconds += emailRun(secondHalf);
        curlSeconds += curlRun(secondHalf);
        if (!waitFor([&] { return baseline.messageCount() >= round * n; }, 120000))
            die("the baseline lost messages");
        if (!waitFor([&] { return direct.messageCount() >= round * n + 6; }, 120000))
            die(QStringLiteral("email alone delivered %1 of %2")
                    .arg(direct.messageCount() - 6 - (round - 1) * n)
                    .arg(n));
        rounds.append({runnerSeconds, curlSeconds, emailSeconds, rss, hwm, logCpu});
    }

    auto median = [&](const std::function<double(const Round&)>& f) {
        QVector<double> v;
        for (const Round& r : rounds)
            v << f(r);
        std::sort(v.begin(), v.end());
        return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
    };
    auto each = [&](const std::function<double(const Round&)>& f) {
        QStringList t;
        for (const Round& r : rounds)
            t << QString::number(f(r), 'f', 2);
        return t.join(' ');
    };
    const auto runnerVsCurl = [](const Round& r) { return r.curl / r.runner; };
    const auto emailVsCurl = [](const Round& r) { return r.curl / r.email; };
    const auto runnerVsEmail = [](const Round& r) { return r.email / r.runner; };
    std::printf("ratio runner/baseline      %.2f  (goal >= 1.00; rounds: %s)\n", median(runnerVsCurl),
                qPrintable(each(runnerVsCurl)));
    std::printf("ratio email alone/baseline %.2f  (the sender's share; rounds: %s)\n", median(emailVsCurl),
                qPrintable(each(emailVsCurl)));
    std::printf("ratio runner/email alone   %.2f  (the runner's own share; rounds: %s)\n",
                median(runnerVsEmail), qPrintable(each(runnerVsEmail)));
    std::printf(
        "recipients                 %d x %d rounds (STARTTLS to aiosmtpd on 127.0.0.1, %lld-byte message)\n",
        n, int(rounds.size()), static_cast<long long>(sample.size()));
    std::printf("log + email                %.2f s  %.1f messages/s (median round)\n",
                median([](const Round& r) { return r.runner; }),
                n / median([](const Round& r) { return r.runner; }));
    std::printf("curl baseline              %.2f s  %.1f messages/s\n",
                median([](const Round& r) { return r.curl; }),
                n / median([](const Round& r) { return r.curl; }));
    std::printf("email alone (no runner)    %.2f s  %.1f messages/s\n",
                median([](const Round& r) { return r.email; }),
                n / median([](const Round& r) { return r.email; }));
    const double perMessageRunner = (median([](const Round& r) { return r.runner; }) - startupMs / 1000) / n;
    std::printf("log start-up               %.0f ms once a run (one recipient via log minus email alone); "
                "without it the runner/email alone ratio is %.2f\n",
                startupMs, median([](const Round& r) { return r.email; }) / n / perMessageRunner);
    std::printf("log memory at the end      %ld KiB resident, %ld KiB peak (last round)\n", rounds.last().rss,
                rounds.last().hwm);
    std::printf("log CPU time               %.2f ms per recipient (median round)\n",
                median([n](const Round& r) { return r.cpu / n; }));

    if (memoryRun > 0) {
        // One list of M recipients: resident memory and CPU time of `log` at every tenth of it.
        QStringList many;
        for (int i = 1; i <= memoryRun; ++i)
            many << QStringLiteral("lista%1@listavo.test").arg(i);
        m.destinatarios = many;
        writeConfig(server);
        if (!spool::Salvar_Email(spoolDir, m, document, &error)) die(error);
        const int before = runnerDelivered();
        QProcess log;
        log.start(spoolDir + spool::ProgramaLog, {"open"});
        if (!log.waitForStarted()) die("log did not start");
        struct Point {
            int done;
            long rss;
            double cpu;
        };
        QVector<Point> points;
        const int step = std::max(1, memoryRun / 10);
        for (int mark = step; mark <= memoryRun; mark += step) {
            if (!waitFor([&] { return runnerDelivered() - before >= mark; }, 60 * 60 * 1000))
                die(QStringLiteral("the memory run delivered %1 of %2").arg(runnerDelivered() - before).arg(memoryRun));
            points.append({mark, memoryKiB(log.processId()).first, cpuMs(log.processId())});
        }
        QThread::msleep(500);
        const auto [rss, hwm] = memoryKiB(log.processId());
        log.kill();
        log.waitForFinished();
        QStringList at;
        for (const Point& p : points)
            at << QStringLiteral("%1: %2").arg(p.done).arg(p.rss);
        std::printf("log memory over %d         %+ld KiB from the first tenth to the end (%s KiB resident; peak %ld KiB)\n",
                    memoryRun, points.isEmpty() ? 0L : rss - points.first().rss, qPrintable(at.join(QStringLiteral("  "))),
                    hwm);
        if (points.size() >= 2) {
            const Point& a = points.at(0);
            const Point& b = points.at(1);
            const Point& y = points.at(points.size() - 2);
            const Point& z = points.last();
            std::printf("log CPU over %d            %.2f ms per recipient in the second tenth, %.2f in the last\n",
                        memoryRun, (b.cpu - a.cpu) / (b.done - a.done), (z.cpu - y.cpu) / (z.done - y.done));
        }
    }
    return 0;
}
