#include "platform/platform.h"

#include <QSocketNotifier>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
int g_writeFd = -1;

void onSignal(int signo) {
    const int saved = errno; // the interrupted code may be reading errno
    const unsigned char byte = static_cast<unsigned char>(signo);
    if (g_writeFd >= 0) [[maybe_unused]]
        const ssize_t n = ::write(g_writeFd, &byte, 1);
    errno = saved;
}

sigset_t terminationSet() {
    sigset_t set;
    sigemptyset(&set);
    for (int s : kSignals)
        sigaddset(&set, s);
    return set;
}

} // namespace

struct TerminationSignals::Impl {
    int fds[2] = {-1, -1};
    QSocketNotifier* notifier = nullptr;
};

TerminationSignals* TerminationSignals::instance() {
    static TerminationSignals* one = new TerminationSignals;
    return one;
}

TerminationSignals::TerminationSignals() : d(std::make_unique<Impl>()) {
    if (::pipe2(d->fds, O_CLOEXEC | O_NONBLOCK) != 0) return;
    g_writeFd = d->fds[1];
    d->notifier = new QSocketNotifier(d->fds[0], QSocketNotifier::Read, this);
    connect(d->notifier, &QSocketNotifier::activated, this, &TerminationSignals::drain);
    reinstall();
    // Signals held by an earlier holdTerminationSignals() now reach the handler.
    const sigset_t set = terminationSet();
    ::pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
}

TerminationSignals::~TerminationSignals() = default;

void TerminationSignals::reinstall() {
    if (g_writeFd < 0) return;
    struct sigaction sa {};
    sa.sa_handler = onSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    for (int s : kSignals)
        ::sigaction(s, &sa, nullptr);
}

void TerminationSignals::drain() {
    unsigned char buf[32];
    for (;;) {
        const ssize_t n = ::read(d->fds[0], buf, sizeof buf);
        if (n <= 0) break;
        for (ssize_t i = 0; i < n; ++i)
            emit received(buf[i]);
    }
}

void holdTerminationSignals() {
    const sigset_t set = terminationSet();
    ::pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

int pendingTerminationSignal() {
    sigset_t pending;
    sigemptyset(&pending);
    if (::sigpending(&pending) != 0) return 0;
    for (int s : kSignals)
        if (sigismember(&pending, s)) return s;
    return 0;
}

} // namespace platform
