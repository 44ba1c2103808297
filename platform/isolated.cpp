/*
 * Forks a child that runs the work under resource limits and streams its result through a pipe,
 * while the parent collects the bytes against a wall clock and a size cap, reaps the child and
 * sorts its end into an outcome. The pipe is read before the child is reaped, since a result
 * larger than the pipe's buffer blocks the writer until someone reads. A Finished run can still
 * hold partial bytes, so exitCode matters: 2 means the work threw, 3 that writing the result
 * failed.
 */
#include "platform/platform.h"

#include <QElapsedTimer>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

// The address space this process holds now (first field of /proc/self/statm, in pages), read
// with plain system calls since it runs in the child.
rlim_t addressSpace() {
    const int fd = ::open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return 0;
    char buf[64];
    const ssize_t n = ::read(fd, buf, sizeof buf - 1);
    ::close(fd);
    if (n <= 0) return 0;
    rlim_t pages = 0;
    // Parsing stops at the first space: "2500 310 ..." gives 2500 pages, which at 4096 bytes each
    // makes 10,240,000.
    for (ssize_t i = 0; i < n && buf[i] >= '0' && buf[i] <= '9'; ++i)
        pages = pages * 10 + rlim_t(buf[i] - '0');
    return pages * rlim_t(::sysconf(_SC_PAGESIZE));
}

bool writeAll(int fd, const char* p, size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= size_t(w);
    }
    return true;
}

[[noreturn]] void child(int out, const std::function<std::string()>& work, const IsolationLimits& limits) {
    for (int s : {SIGTERM, SIGINT, SIGHUP, SIGPIPE, SIGALRM})
        ::signal(s, SIG_DFL);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    const rlimit noCore{0, 0};
    ::setrlimit(RLIMIT_CORE, &noCore);
    // The soft limit raises SIGXCPU and the hard one, a second later, SIGKILL; death by either is
    // reported as Crashed.
    const rlimit cpu{rlim_t(limits.cpuSeconds), rlim_t(limits.cpuSeconds) + 1};
    ::setrlimit(RLIMIT_CPU, &cpu);
    // RLIMIT_AS also counts what was mapped before the fork, so the allowance goes on top of the
    // present size. When that size is unknown (0), no memory limit is set.
    if (const rlim_t now = addressSpace(); now > 0) {
        const rlimit as{now + rlim_t(limits.memoryBytes), now + rlim_t(limits.memoryBytes)};
        ::setrlimit(RLIMIT_AS, &as);
    }
    int code = 0;
    try {
        const std::string result = work();
        if (!writeAll(out, result.data(), result.size())) code = 3;
    } catch (...) {
        code = 2;
    }
    ::_exit(code);
}

} // namespace

IsolatedRun runIsolated(const std::function<std::string()>& work, const IsolationLimits& limits) {
    IsolatedRun run;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return run;
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return run;
    }
    // child() never returns, so what follows runs in the parent alone. It must close its own write
    // end, or read() would never see end of file.
    if (pid == 0) {
        ::close(fds[0]);
        child(fds[1], work, limits);
    }
    ::close(fds[1]);

    QElapsedTimer clock;
    clock.start();
    bool timedOut = false, tooMuch = false;
    char buf[65536];
    for (;;) {
        const qint64 left = limits.wallMs - clock.elapsed();
        if (left <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        const int r = ::poll(&p, 1, int(std::min<qint64>(left, 1000)));
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) break;
        if (r == 0) continue;
        const ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break; // the child closed its end: it has ended or is ending
        // Checked before appending, so output never exceeds outputBytes; exactly that many is
        // accepted.
        if (run.output.size() + n > limits.outputBytes) {
            tooMuch = true;
            break;
        }
        run.output.append(buf, n);
    }
    ::close(fds[0]);
    if (timedOut || tooMuch) ::kill(pid, SIGKILL);
    // A child that closed its pipe ends at once; one that lingers past the time left is killed.
    int status = 0;
    for (;;) {
        const pid_t w = ::waitpid(pid, &status, WNOHANG);
        if (w == pid) break;
        if (w < 0 && errno != EINTR) return run;
        if (clock.elapsed() > limits.wallMs) {
            timedOut = true;
            ::kill(pid, SIGKILL);
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
            break;
        }
        ::usleep(1000);
    }
    // The flags come before WIFSIGNALED because our own SIGKILL would otherwise read as a crash.
    if (tooMuch) {
        run.outcome = IsolatedRun::TooMuchOutput;
        run.output.clear();
    } else if (timedOut) {
        run.outcome = IsolatedRun::TimedOut;
        run.output.clear();
    } else if (WIFSIGNALED(status)) {
        run.outcome = IsolatedRun::Crashed;
        run.signal = WTERMSIG(status);
        run.output.clear();
    } else {
        run.outcome = IsolatedRun::Finished;
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    return run;
}

} // namespace platform
