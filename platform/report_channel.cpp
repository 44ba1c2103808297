#include "platform/report_channel.h"
#include "platform/runtime_dir.h"

#include <QtEndian>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr quint32 kTypeCopyData = 2;
constexpr quint32 kMaxPayload = 1u << 20;

using Clock = std::chrono::steady_clock;

class Fd {
public:
    explicit Fd(int fd) : m_fd(fd) {}
    ~Fd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    int get() const { return m_fd; }

private:
    int m_fd;
};

int remainingMs(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

bool waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, remainingMs(deadline));
        if (r > 0) return (p.revents & events) != 0 || (p.revents & (POLLHUP | POLLERR)) == 0;
        if (r == 0) return false;
        if (errno != EINTR) return false;
    }
}

} // namespace

bool sendReport(const QString& windowClass, const QString& title, const QString& text, int timeoutMs) {
    const QString path =
        detail::userRuntimePath(QStringLiteral("window"), windowClass.toUtf8() + '\n' + title.toUtf8());
    const QByteArray name = path.toLocal8Bit();
    sockaddr_un addr{};
    if (name.isEmpty() || size_t(name.size()) >= sizeof addr.sun_path) return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));

    // As WM_COPYDATA carries it: the UTF-16LE code units and one null unit.
    const qsizetype payload = 2 * (text.size() + 1);
    if (quint64(payload) > kMaxPayload) return false;
    QByteArray frame(8 + payload, '\0');
    qToLittleEndian<quint32>(kTypeCopyData, frame.data());
    qToLittleEndian<quint32>(quint32(payload), frame.data() + 4);
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), frame.data() + 8 + 2 * i);

    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    Fd fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (fd.get() < 0) return false;
    // A listener that exists accepts at once (or queues); none makes connect fail at once.
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&addr), sizeof addr) != 0) return false;

    // Only a receiver of this same user may have the report.
    ucred cred{};
    socklen_t len = sizeof cred;
    if (::getsockopt(fd.get(), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid())
        return false;

    qsizetype sent = 0;
    while (sent < frame.size()) {
        if (!waitFor(fd.get(), POLLOUT, deadline)) return false;
        const ssize_t n = ::send(fd.get(), frame.constData() + sent, size_t(frame.size() - sent),
                                 MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        sent += n;
    }
    // The receiver answers once its handler has returned.
    char answer[4];
    size_t got = 0;
    while (got < sizeof answer) {
        if (!waitFor(fd.get(), POLLIN, deadline)) return false;
        const ssize_t n = ::recv(fd.get(), answer + got, sizeof answer - got, MSG_DONTWAIT);
        if (n == 0) return false;
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        got += size_t(n);
    }
    return true;
}

} // namespace platform
