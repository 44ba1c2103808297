#include "platform/platform.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace platform {

namespace {

const QString kDeletedSuffix = QStringLiteral(" (deleted)");

// The program file of a process as /proc shows it; a program file that was deleted (or replaced
// by a new file, as an update does) still names the process, with the kernel's " (deleted)"
// mark taken off.
QString exePath(const QByteArray& procExeLink) {
    QByteArray buf(4096, '\0');
    const ssize_t n = ::readlink(procExeLink.constData(), buf.data(), buf.size() - 1);
    if (n <= 0) return {};
    QString path = QFile::decodeName(buf.left(n));
    if (path.endsWith(kDeletedSuffix)) path.chop(kDeletedSuffix.size());
    return path;
}

// An open handle on a process, so that a recycled process id cannot be hit by mistake between
// the look-up and the signal.
int openProcess(pid_t pid) {
    return int(::syscall(SYS_pidfd_open, pid, 0));
}
bool killProcess(int pidfd) {
    return ::syscall(SYS_pidfd_send_signal, pidfd, SIGKILL, nullptr, 0) == 0;
}

// Every started child is reaped by one thread that waits on the children's process handles,
// rather than by a thread of its own per child: starting a thread cost about as much as the
// start of the child itself, once per message of a run.
class Reaper {
public:
    static Reaper& instance() {
        static Reaper* reaper = new Reaper; // its thread outlives every static object
        return *reaper;
    }
    // False when the child cannot be watched (no process handles on this kernel).
    bool watch(pid_t pid) {
        if (m_wake < 0) return false;
        const int fd = openProcess(pid);
        if (fd < 0) return false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_new.push_back({pid, fd});
        }
        const uint64_t one = 1;
        while (::write(m_wake, &one, sizeof one) < 0 && errno == EINTR) {
        }
        return true;
    }

private:
    struct Child {
        pid_t pid;
        int fd;
    };
    Reaper() {
        m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (m_wake >= 0) std::thread([this] { run(); }).detach();
    }
    void run() {
        std::vector<Child> watched;
        std::vector<pollfd> fds;
        for (;;) {
            fds.assign(1, pollfd{m_wake, POLLIN, 0});
            for (const Child& c : watched)
                fds.push_back(pollfd{c.fd, POLLIN, 0});
            if (::poll(fds.data(), nfds_t(fds.size()), -1) < 0) continue; // EINTR
            std::vector<Child> still;
            for (size_t i = 0; i < watched.size(); ++i) {
                const Child& c = watched[i];
                if (fds[i + 1].revents == 0) {
                    still.push_back(c);
                    continue;
                }
                const pid_t r = ::waitpid(c.pid, nullptr, WNOHANG);
                if (r == 0 || (r < 0 && errno == EINTR)) {
                    still.push_back(c);
                    continue;
                }
                ::close(c.fd);
            }
            if (fds[0].revents & POLLIN) {
                uint64_t n = 0;
                while (::read(m_wake, &n, sizeof n) < 0 && errno == EINTR) {
                }
                std::lock_guard<std::mutex> lock(m_mutex);
                still.insert(still.end(), m_new.begin(), m_new.end());
                m_new.clear();
            }
            watched.swap(still);
        }
    }

    int m_wake = -1;
    std::mutex m_mutex;
    std::vector<Child> m_new;
};

} // namespace

QString ownProgramFile() {
    return exePath("/proc/self/exe");
}

bool terminateProcesses(const QString& programFile, int ownExitCode) {
    if (programFile.isEmpty()) return false;
    const QString fileName = QFileInfo(programFile).fileName();
    const bool byPath = fileName != programFile;
    QStringList wanted;
    if (byPath) {
        wanted << QDir::cleanPath(programFile);
        const QString canonical = QFileInfo(programFile).canonicalFilePath();
        if (!canonical.isEmpty()) wanted << canonical;
    }
    auto matches = [&](const QString& exe) {
        if (exe.isEmpty()) return false;
        if (!byPath) return QFileInfo(exe).fileName().compare(fileName, Qt::CaseInsensitive) == 0;
        for (const QString& w : wanted)
            if (exe.compare(w, Qt::CaseInsensitive) == 0) return true;
        return false;
    };

    const pid_t self = ::getpid();
    const uid_t uid = ::getuid();
    bool selfMatches = false;
    bool ended = false;

    DIR* proc = ::opendir("/proc");
    if (proc) {
        while (dirent* entry = ::readdir(proc)) {
            char* end = nullptr;
            const long pid = std::strtol(entry->d_name, &end, 10);
            if (pid <= 0 || *end != '\0') continue;
            const QByteArray dir = QByteArray("/proc/") + entry->d_name;
            struct stat st {};
            if (::stat(dir.constData(), &st) != 0 || st.st_uid != uid) continue; // only our own
            if (!matches(exePath(dir + "/exe"))) continue;
            if (pid == self) {
                selfMatches = true;
                continue;
            }
            const int pidfd = openProcess(pid_t(pid));
            if (pidfd < 0) continue;
            // Look again through the handle's process: the id might have been reused meanwhile.
            if (matches(exePath(dir + "/exe")) && killProcess(pidfd)) ended = true;
            ::close(pidfd);
        }
        ::closedir(proc);
    }

    if (selfMatches) {
        // The caller ends inside this call, with its exit code and without any further cleanup.
        ::fflush(nullptr);
        ::_exit(ownExitCode);
    }
    return ended;
}

namespace {

qint64 spawn(const QString& program, const QStringList& arguments, const QByteArrayList& environment,
             int turnFd, const QByteArray& turnVariable);

} // namespace

qint64 startDetachedProcess(const QString& program, const QStringList& arguments,
                            const QByteArrayList& environment) {
    return spawn(program, arguments, environment, -1, {});
}

bool startAfterExit(const QString& program, qint64 pid) {
    // The names go to the shell as its arguments, never into its script.
    const QString script =
        QStringLiteral("while kill -0 \"$1\" 2>/dev/null; do sleep 0.1; done; exec \"$2\"");
    return spawn(QStringLiteral("/bin/sh"),
                 {QStringLiteral("-c"), script, QStringLiteral("sh"), QString::number(pid), program}, {}, -1,
                 {}) > 0;
}

bool HeldProcess::start(const QString& program, const QStringList& arguments, const QByteArrayList& environment,
                        const QByteArray& turnVariable) {
    drop();
    // Both ends closed on exec: the child gets its end as a descriptor of its own, and no other
    // child keeps this end open (its closing is what tells a dropped child to go). A socket pair
    // rather than a pipe, so that telling a child that died meanwhile raises no SIGPIPE here.
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return false;
    // The child's descriptor number must not be its own already (a dup onto itself would keep
    // the close-on-exec mark on some systems).
    if (fds[0] == 3) {
        const int otro = ::fcntl(fds[0], F_DUPFD_CLOEXEC, 10);
        ::close(fds[0]);
        if (otro < 0) {
            ::close(fds[1]);
            return false;
        }
        fds[0] = otro;
    }
    const qint64 pid = spawn(program, arguments, environment, fds[0], turnVariable);
    ::close(fds[0]);
    if (pid <= 0) {
        ::close(fds[1]);
        return false;
    }
    m_pid = pid;
    m_turn = fds[1];
    return true;
}

qint64 HeldProcess::release() {
    if (m_pid <= 0) return 0;
    const char go = 'G';
    ssize_t n;
    while ((n = ::send(m_turn, &go, 1, MSG_NOSIGNAL)) < 0 && errno == EINTR) {
    }
    const qint64 pid = n == 1 ? m_pid : 0;
    ::close(m_turn);
    m_turn = -1;
    m_pid = 0;
    return pid;
}

void HeldProcess::drop() {
    if (m_turn >= 0) ::close(m_turn);
    m_turn = -1;
    m_pid = 0;
}

namespace {

qint64 spawn(const QString& program, const QStringList& arguments, const QByteArrayList& environmentIn,
             int turnFd, const QByteArray& turnVariable) {
    // The held child finds its end of the pipe as this descriptor.
    constexpr int kTurnFd = 3;
    QByteArrayList environment = environmentIn;
    if (turnFd >= 0) environment << turnVariable + '=' + QByteArray::number(kTurnFd);
    const QByteArray path = QFile::encodeName(program);
    std::vector<QByteArray> texts{path};
    for (const QString& a : arguments)
        texts.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& t : texts)
        argv.push_back(t.data());
    argv.push_back(nullptr);

    // The child's environment: this process's own, less the variables changed, plus those set.
    // Built apart instead of set here, since setenv keeps every value it was ever given.
    std::vector<char*> envp;
    auto changed = [&environment](const char* entry) {
        for (const QByteArray& e : environment) {
            const qsizetype eq = e.indexOf('=');
            const QByteArray name = eq < 0 ? e : e.left(eq);
            if (std::strncmp(entry, name.constData(), size_t(name.size())) == 0 && entry[name.size()] == '=')
                return true;
        }
        return false;
    };
    for (char** e = environ; e && *e; ++e)
        if (environment.isEmpty() || !changed(*e)) envp.push_back(*e);
    QByteArrayList sets;
    for (const QByteArray& e : environment)
        if (e.contains('=')) sets << e;
    for (QByteArray& e : sets)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawnattr_t attr;
    if (::posix_spawnattr_init(&attr) != 0) return 0;
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    ::posix_spawnattr_setsigmask(&attr, &none);
    ::posix_spawnattr_setsigdefault(&attr, &all);
    ::posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t acoes;
    const bool comAcoes = turnFd >= 0 && ::posix_spawn_file_actions_init(&acoes) == 0;
    if (turnFd >= 0 && (!comAcoes || ::posix_spawn_file_actions_adddup2(&acoes, turnFd, kTurnFd) != 0)) {
        if (comAcoes) ::posix_spawn_file_actions_destroy(&acoes);
        ::posix_spawnattr_destroy(&attr);
        return 0;
    }
    pid_t pid = 0;
    const int rc =
        ::posix_spawn(&pid, path.constData(), comAcoes ? &acoes : nullptr, &attr, argv.data(), envp.data());
    if (comAcoes) ::posix_spawn_file_actions_destroy(&acoes);
    ::posix_spawnattr_destroy(&attr);
    if (rc != 0 || pid <= 0) return 0;
    if (!Reaper::instance().watch(pid)) {
        std::thread([pid] {
            while (::waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
            }
        }).detach();
    }
    return pid;
}

} // namespace

} // namespace platform
