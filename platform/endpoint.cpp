// Window lookup and the result-report channel over per-user local sockets (see docs/ipc.md).

#include "platform/platform.h"
#include "platform/runtime_dir.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTimer>
#include <QtEndian>

#include <list>

#include <sys/socket.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr quint32 kTypeBringForward = 1;
constexpr quint32 kTypeCopyData = 2;
constexpr int kHeaderSize = 8;
constexpr quint32 kMaxPayload = 1024 * 1024; // far above any report; keeps a rogue peer small
constexpr int kMaxClients = 64;
constexpr int kIdleLimitMs = 30000;
constexpr int kIdleCheckMs = 5000;

// The peer of a connected Unix socket runs as this user. The socket already sits in a folder
// only the user can enter; this keeps it so should the folder ever be shared.
bool peerIsSameUser(qintptr fd) {
    if (fd < 0) return false;
    struct ucred cred {};
    socklen_t len = sizeof cred;
    if (::getsockopt(static_cast<int>(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == ::getuid();
}

QByteArray header(quint32 type, quint32 length) {
    QByteArray h(kHeaderSize, '\0');
    qToLittleEndian<quint32>(type, h.data());
    qToLittleEndian<quint32>(length, h.data() + 4);
    return h;
}

enum class FrameState { Incomplete, Complete, Malformed };

FrameState frameState(const QByteArray& buf) {
    if (buf.size() < kHeaderSize) return FrameState::Incomplete;
    const quint32 type = qFromLittleEndian<quint32>(buf.constData());
    const quint32 length = qFromLittleEndian<quint32>(buf.constData() + 4);
    if (length > kMaxPayload) return FrameState::Malformed;
    if (type == kTypeBringForward && length != 0) return FrameState::Malformed;
    if (type == kTypeCopyData && length % 2 != 0) return FrameState::Malformed;
    if (type != kTypeBringForward && type != kTypeCopyData) return FrameState::Malformed;
    return buf.size() >= kHeaderSize + qsizetype(length) ? FrameState::Complete : FrameState::Incomplete;
}

// UTF-16LE code units up to the first null unit (or all of them when there is none).
QString textFromPayload(const QByteArray& payload) {
    QString text;
    const qsizetype units = payload.size() / 2;
    text.reserve(units);
    for (qsizetype i = 0; i < units; ++i) {
        const char16_t unit = qFromLittleEndian<quint16>(payload.constData() + 2 * i);
        if (unit == 0) break;
        text.append(QChar(unit));
    }
    return text;
}

// One exchange with the endpoint of `path`: connect, and unless type is 0 send one frame and
// wait for the 4-byte answer. Everything within timeoutMs.
bool exchange(const QString& path, quint32 type, const QByteArray& payload, int timeoutMs) {
    if (path.isEmpty()) return false;
    QDeadlineTimer deadline(timeoutMs);
    QLocalSocket socket;
    socket.connectToServer(path);
    if (socket.state() != QLocalSocket::ConnectedState &&
        !socket.waitForConnected(int(deadline.remainingTime())))
        return false;
    if (!peerIsSameUser(socket.socketDescriptor())) return false;
    if (type == 0) return true;

    socket.write(header(type, quint32(payload.size())) + payload);
    while (socket.bytesToWrite() > 0) {
        if (deadline.hasExpired() || !socket.waitForBytesWritten(int(deadline.remainingTime()))) return false;
    }
    QByteArray answer;
    while (answer.size() < 4) {
        if (socket.bytesAvailable() == 0 &&
            (deadline.hasExpired() || !socket.waitForReadyRead(int(deadline.remainingTime()))))
            return false;
        answer += socket.read(4 - answer.size());
    }
    socket.disconnectFromServer();
    return true;
}

} // namespace

struct WindowEndpoint::Impl {
    struct Client {
        QLocalSocket* socket = nullptr; // owned; deleted with deleteLater when the client goes
        QByteArray buffer;
        QElapsedTimer lastActivity;
        bool dead = false;
    };
    std::list<Client> clients; // in connection order; a client that was answered goes last
    int lockFd = -1;
    bool draining = false;
    bool drainScheduled = false;
    QTimer idleTimer;

    Client* find(QLocalSocket* s) {
        for (auto& c : clients)
            if (c.socket == s) return &c;
        return nullptr;
    }
};

WindowEndpoint::WindowEndpoint(const QString& windowClass, const QString& title, QObject* parent)
    : QObject(parent), m_class(windowClass), m_title(title), d(std::make_unique<Impl>()) {
    d->idleTimer.setInterval(kIdleCheckMs);
    connect(&d->idleTimer, &QTimer::timeout, this, &WindowEndpoint::dropIdleClients);
}

WindowEndpoint::~WindowEndpoint() {
    for (auto& c : d->clients) {
        c.socket->disconnect(this);
        c.socket->abort();
        delete c.socket;
    }
    d->clients.clear();
    if (m_server) {
        m_server->close(); // removes the socket file while we still hold the lock
        delete m_server;
    }
    detail::closeFd(d->lockFd);
}

QString WindowEndpoint::socketNameFor(const QString& windowClass, const QString& title) {
    return detail::userRuntimePath(QStringLiteral("window"), windowClass.toUtf8() + '\n' + title.toUtf8());
}

QString WindowEndpoint::socketName() const {
    return socketNameFor(m_class, m_title);
}

bool WindowEndpoint::isListening() const {
    return m_server && m_server->isListening();
}

bool WindowEndpoint::listen() {
    if (isListening()) return true;
    const QString path = socketName();
    if (path.isEmpty()) return false;

    // The lock decides who owns the name: it dies with its holder, so a socket file left by a
    // killed owner is simply replaced, and two starting processes cannot both take the name.
    const int fd = detail::openAndLock(path + QStringLiteral(".lock"));
    if (fd < 0) return false;
    if (exchange(path, 0, {}, 2000)) { // someone answers after all: not ours to take
        detail::closeFd(fd);
        return false;
    }

    QLocalServer::removeServer(path);
    auto* server = new QLocalServer(this);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    server->setMaxPendingConnections(kMaxClients);
    if (!server->listen(path)) {
        delete server;
        detail::closeFd(fd);
        return false;
    }
    m_server = server;
    d->lockFd = fd;
    connect(m_server, &QLocalServer::newConnection, this, &WindowEndpoint::onNewConnection);
    d->idleTimer.start();
    return true;
}

void WindowEndpoint::onNewConnection() {
    while (m_server && m_server->hasPendingConnections()) {
        QLocalSocket* socket = m_server->nextPendingConnection();
        if (!socket) break;
        socket->setParent(nullptr);
        if (int(d->clients.size()) >= kMaxClients || !peerIsSameUser(socket->socketDescriptor())) {
            socket->abort();
            socket->deleteLater();
            continue;
        }
        Impl::Client client;
        client.socket = socket;
        client.lastActivity.start();
        d->clients.push_back(std::move(client));
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            if (Impl::Client* c = d->find(socket)) {
                c->buffer += socket->readAll();
                c->lastActivity.restart();
            }
            scheduleDrain();
        });
        connect(socket, &QLocalSocket::disconnected, this, &WindowEndpoint::scheduleDrain);
    }
    scheduleDrain();
}

void WindowEndpoint::scheduleDrain() {
    if (d->drainScheduled || d->draining) return;
    d->drainScheduled = true;
    QMetaObject::invokeMethod(this, &WindowEndpoint::drain, Qt::QueuedConnection);
}

void WindowEndpoint::drain() {
    d->drainScheduled = false;
    if (d->draining) return; // a handler re-entered the event loop: the outer loop goes on
    d->draining = true;
    QPointer<WindowEndpoint> alive(this);

    for (;;) {
        // Take in every byte that is already waiting, so that the choice below follows
        // connection order rather than the order of socket notifications. New connections come
        // only through the server's own notification: accepting here as well raced with it and
        // left the server blocked in accept() with nothing to accept.
        for (auto& c : d->clients) {
            if (c.dead) continue;
            if (c.socket->state() == QLocalSocket::ConnectedState) c.socket->waitForReadyRead(0);
            c.buffer += c.socket->readAll();
            if (frameState(c.buffer) == FrameState::Malformed) {
                c.dead = true;
                c.buffer.clear();
                c.socket->abort();
            }
        }
        for (auto it = d->clients.begin(); it != d->clients.end();) {
            const bool gone = it->dead || it->socket->state() == QLocalSocket::UnconnectedState;
            if (gone && frameState(it->buffer) != FrameState::Complete) {
                it->socket->disconnect(this);
                it->socket->deleteLater();
                it = d->clients.erase(it);
            } else {
                ++it;
            }
        }

        auto next = d->clients.begin();
        while (next != d->clients.end() && frameState(next->buffer) != FrameState::Complete)
            ++next;
        if (next == d->clients.end()) break;

        const quint32 type = qFromLittleEndian<quint32>(next->buffer.constData());
        const quint32 length = qFromLittleEndian<quint32>(next->buffer.constData() + 4);
        const QByteArray payload = next->buffer.mid(kHeaderSize, length);
        next->buffer.remove(0, kHeaderSize + length);
        next->lastActivity.restart();
        QPointer<QLocalSocket> socket(next->socket);
        d->clients.splice(d->clients.end(), d->clients, next);

        if (type == kTypeBringForward)
            emit bringForwardRequested();
        else
            emit copyDataReceived(textFromPayload(payload));
        if (!alive) return; // the handler destroyed the endpoint

        if (socket && socket->state() == QLocalSocket::ConnectedState) {
            socket->write(QByteArray(4, '\0'));
            socket->flush();
        }
    }
    d->draining = false;
}

void WindowEndpoint::dropIdleClients() {
    for (auto& c : d->clients) {
        if (!c.dead && c.lastActivity.hasExpired(kIdleLimitMs)) {
            c.dead = true;
            c.buffer.clear();
            c.socket->abort();
        }
    }
    scheduleDrain();
}

bool windowExists(const QString& windowClass, const QString& title) {
    return exchange(WindowEndpoint::socketNameFor(windowClass, title), 0, {}, 5000);
}

bool bringWindowForward(const QString& windowClass, const QString& title) {
    return exchange(WindowEndpoint::socketNameFor(windowClass, title), kTypeBringForward, {}, 5000);
}

bool sendCopyData(const QString& windowClass, const QString& title, const QString& text, int timeoutMs) {
    // As WM_COPYDATA carries it: the UTF-16LE code units and one null unit.
    QByteArray payload(2 * (text.size() + 1), '\0');
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), payload.data() + 2 * i);
    if (quint32(payload.size()) > kMaxPayload) return false;
    return exchange(WindowEndpoint::socketNameFor(windowClass, title), kTypeCopyData, payload, timeoutMs);
}

} // namespace platform
