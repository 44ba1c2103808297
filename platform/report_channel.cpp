/*
 * Sends one text to a local receiver over a Unix socket and waits for its answer, and lets a
 * program started early block until it is told to go. A report is framed completely in memory,
 * then the peer's user is checked before the first byte leaves. Sending and waiting for the answer
 * share one deadline, with poll doing the waiting and the socket calls themselves not blocking.
 */
#include "platform/report_channel.h"
#include "platform/runtime_path.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr uint32_t kTypeCopyData = 2;
constexpr uint32_t kMaxPayload = 1u << 20;

// Lowest byte first whatever the machine's own order: 0x0102 in two bytes is stored as 02 01. The
// frame must already be long enough.
void putLittleEndian(std::string& frame, size_t at, uint32_t v, int bytes) {
    for (int k = 0; k < bytes; ++k)
        frame[at + size_t(k)] = char(v >> (8 * k) & 0xFF);
}

using Clock = std::chrono::steady_clock;

// Owns one descriptor and closes it on every return path. Copying is disabled because two owners
// would close the same number twice; a negative value is held but not closed.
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
    // Clamped at 0 because poll takes a negative timeout as waiting forever.
    return left > 0 ? int(left) : 0;
}

// The remaining time is worked out again on each pass, so interrupting signals cannot stretch the
// wait beyond the deadline.
bool waitFor(int fd, short events, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, events, 0};
        const int r = ::poll(&p, 1, remainingMs(deadline));
        // Data that arrived before a hang-up still counts as ready; a hang-up or error alone does
        // not.
        if (r > 0) return (p.revents & events) != 0 || (p.revents & (POLLHUP | POLLERR)) == 0;
        if (r == 0) return false;
        if (errno != EINTR) return false;
    }
}

} // namespace

bool sendReport(std::string_view windowClass, std::string_view title, std::u16string_view text,
                int timeoutMs) {
    std::string key(windowClass);
    key.append(1, '\n').append(title);
    const std::string name = detail::runtimePath("window", key);
    sockaddr_un addr{};
    // The name must be shorter than sun_path, so that a zero byte of the cleared structure follows
    // it.
    if (name.empty() || name.size() >= sizeof addr.sun_path) return false;
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, name.data(), name.size());

    // As WM_COPYDATA carries it: the UTF-16LE code units and one null unit.
    const size_t payload = 2 * (text.size() + 1);
    // The limit includes the null unit: 524287 units make exactly 1048576 bytes and pass, one more
    // is refused.
    if (payload > kMaxPayload) return false;
    // Eight header bytes, type then payload length, come first. "Hi" has a payload of 6 and a
    // frame of 14; the zero fill already supplies the closing null unit.
    std::string frame(8 + payload, '\0');
    putLittleEndian(frame, 0, kTypeCopyData, 4);
    putLittleEndian(frame, 4, uint32_t(payload), 4);
    for (size_t i = 0; i < text.size(); ++i)
        putLittleEndian(frame, 8 + 2 * i, text[i], 2);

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

    size_t sent = 0;
    while (sent < frame.size()) {
        if (!waitFor(fd.get(), POLLOUT, deadline)) return false;
        // May take only part of the frame, so sent advances by what was accepted. MSG_NOSIGNAL
        // turns a vanished receiver into an error return instead of a SIGPIPE.
        const ssize_t n =
            ::send(fd.get(), frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        sent += size_t(n);
    }
    // The receiver answers once its handler has returned.
    char answer[4];
    // Only the arrival of all four bytes matters; their value is not examined.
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

bool waitForTurn(const char* variable) {
    const char* v = std::getenv(variable);
    if (!v || !*v) return true;
    char* end = nullptr;
    const long fd = std::strtol(v, &end, 10);
    // Text that is not wholly a number from 0 to 1024, such as "3x", is treated like an unset
    // variable.
    if (*end != '\0' || fd < 0 || fd > 1024) return true;
    char c = 0;
    ssize_t n;
    while ((n = ::read(int(fd), &c, 1)) < 0 && errno == EINTR) {
    }
    ::close(int(fd));
    // Not handed on to anything this program starts.
    ::unsetenv(variable);
    // HeldProcess::release() sends the byte, giving 1; drop() closes the other end, so read gives
    // 0.
    return n == 1;
}

} // namespace platform
