// The operating-system layer against real processes: the instance lock, window endpoints and
// their report frames, ending processes by program file, folder checks, shell start, trash and
// resource writing.
#include "platform/platform.h"
#include "platform/process_state.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>
#include <QtEndian>

#include <memory>

namespace {

// Milliseconds, and an upper bound rather than a delay: the QTRY macros and the waitFor calls go
// on as soon as their condition holds, so a generous minute costs nothing unless a test is
// failing.
constexpr int kWait = 60000;

// A new UUID in the name keeps locks, endpoints and program files of one test apart from those of
// another test, of an earlier run or of a run going on at the same time.
QString unique(const char* prefix) {
    return QString::fromLatin1(prefix) + QUuid::createUuid().toString(QUuid::WithoutBraces);
}

// A helper process whose standard output is collected while the event loop runs.
class Helper {
public:
    // The signal is connected before the start, so no early output is missed. The constructor does
    // not wait for the program: a test that depends on it must first wait for the line it prints.
    // Standard error goes to the test's own, which leaves the collected output with nothing but
    // the lines the helper says.
    explicit Helper(const QStringList& args, const QString& program = QStringLiteral(PLATFORM_TEST_HELPER)) {
        proc.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QObject::connect(&proc, &QProcess::readyReadStandardOutput,
                         [this] { out += proc.readAllStandardOutput(); });
        proc.start(program, args);
    }
    // A failed QVERIFY returns from the test at once, so the end of the process is tied to the
    // object's scope; otherwise a sleeping helper would outlive the test.
    ~Helper() {
        if (proc.state() != QProcess::NotRunning) {
            proc.kill();
            proc.waitForFinished(kWait);
        }
    }
    // Compares whole lines, so "locked" is not found inside a longer line. The output grows while
    // the event loop runs, hence the callers poll this with a QTRY macro.
    bool hasLine(const QByteArray& line) const { return out.split('\n').contains(line); }
    // Also true for a program that could not be started, so the callers look at the exit state or
    // at the output as well.
    bool finished() const { return proc.state() == QProcess::NotRunning; }
    // Drops the empty pieces, among them the one that split() yields after the last newline: "5\n"
    // gives the single line "5".
    QByteArrayList lines() const {
        QByteArrayList l = out.split('\n');
        l.removeAll(QByteArray());
        return l;
    }
    QProcess proc;
    QByteArray out;
};

// Builds a message as it travels on the endpoint's socket: type and payload length as 32-bit
// little-endian numbers, then the payload. frame(2, "abc") is 11 bytes: 02 00 00 00, 03 00 00 00
// and the three letters. A declaredLength of zero or more replaces the true length, to make a
// header that does not match its payload.
QByteArray frame(quint32 type, const QByteArray& payload, qint64 declaredLength = -1) {
    QByteArray f(8, '\0');
    qToLittleEndian<quint32>(type, f.data());
    qToLittleEndian<quint32>(quint32(declaredLength < 0 ? payload.size() : declaredLength), f.data() + 4);
    return f + payload;
}

// The text as little-endian UTF-16 with a zero unit at the end. The array starts zero-filled and
// the loop leaves its last two bytes alone, so they are the terminator: "abc" gives 2 * (3 + 1) =
// 8 bytes. The size counts UTF-16 units, so an emoji takes two of them.
QByteArray utf16Payload(const QString& text) {
    QByteArray p(2 * (text.size() + 1), '\0');
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), p.data() + 2 * i);
    return p;
}

// Finds the user by its effect: a new file belongs to the user the process runs as, and root's id
// is 0. The probe file stays in the folder until the temporary folder goes.
bool runningAsRoot(const QTemporaryDir& dir) {
    QFile probe(dir.filePath(QStringLiteral("owner-probe")));
    probe.open(QIODevice::WriteOnly);
    probe.close();
    return QFileInfo(probe).ownerId() == 0;
}

// A copy of the helper at a path of its own, so that ending processes by that path can never
// reach the test runner or anything else on the machine.
QString copyHelper(const QString& dir, const QString& name) {
    // Succeeds when the folder is already there, which lets a test copy to the same place twice.
    QDir().mkpath(dir);
    const QString path = dir + QLatin1Char('/') + name;
    // QFile::copy does not overwrite. Removing takes away the name alone, so a process already
    // running from the old file keeps running, now from a deleted file.
    QFile::remove(path);
    // An empty path tells the caller that the copy failed; starting the helper from it would make
    // the later waits run to their time-out.
    if (!QFile::copy(QStringLiteral(PLATFORM_TEST_HELPER), path)) return {};
    // Everyone may read and run the copy, because probeFolderWithoutPermission starts it as
    // another user.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner | QFileDevice::ExeGroup |
                                    QFileDevice::ExeOther | QFileDevice::ReadOther);
    return path;
}

} // namespace

// Each test sets up its own names or temporary folder and plays one side itself, with helper
// processes as the other side where a second process matters. A slot ending in _data supplies the
// rows for the test of the same name, which runs once per row and fetches the columns by name.
class PlatformTest : public QObject {
    Q_OBJECT
private slots:
    void instanceLockHeldByLiveProcessOnly();
    void instanceLockNotInheritedByChildren();

    void reportRoundTrip_data();
    void reportRoundTrip();
    void textEndsAtFirstNull();
    void missingReceiver();
    void foreignEndpointAndStaleSocket();
    void sendersHandledInConnectionOrder();
    void malformedFrameIgnored_data();
    void malformedFrameIgnored();
    void stalledSenderDoesNotBlockOthers();

    void terminateProcesses_data();
    void terminateProcesses();
    void terminateProcessesEndsCallerLast();

    void probeFolder_data();
    void probeFolder();
    void probeFolderWithoutPermission();

    void shellOpenStartsProgram();
    void startDetachedProcess();
    void shellOpenMissingTargets();

    void moveFolderToTrash();
    void moveFolderToTrashLeavesLinkTarget();

    void wipeFile();

    void writeResourceToFile_data();
    void writeResourceToFile();
    void writeResourceOverRunningProgram();

    void identity();

    void terminationSignalsReachEventLoop_data();
    void terminationSignalsReachEventLoop();
};

// Follows one lock name through three owners: a helper that is killed, then this process, then a
// second helper that must find it taken. The lock has to go with its process, or a crash would
// keep the program from starting again.
void PlatformTest::instanceLockHeldByLiveProcessOnly() {
    const QString name = unique("InstanciaIniciadaTeste");
    {
        Helper holder({QStringLiteral("lock"), name});
        QTRY_VERIFY_WITH_TIMEOUT(holder.hasLine("locked"), kWait);

        // The name is taken by another process here, so the attempt must fail at once and leave
        // the object not holding it.
        platform::InstanceLock second(name);
        QVERIFY(!second.tryAcquire());
        QVERIFY(!second.isHeld());

        holder.proc.kill(); // dies without releasing anything
        QVERIFY(holder.proc.waitForFinished(kWait));
    }
    platform::InstanceLock after(name);
    QVERIFY(after.tryAcquire());
    QVERIFY(after.isHeld());

    // Now the roles are swapped: "after" is still alive in this process and must keep the name
    // from another one.
    Helper third({QStringLiteral("lock"), name});
    QTRY_VERIFY_WITH_TIMEOUT(third.hasLine("busy"), kWait);
}

// A child started while the lock is held could receive the open handle behind it and keep the lock
// alive after its owner let go. The sleeping child must still be running when the next helper
// tries.
void PlatformTest::instanceLockNotInheritedByChildren() {
    const QString name = unique("InstanciaIniciadaFilho");
    auto lock = std::make_unique<platform::InstanceLock>(name);
    QVERIFY(lock->tryAcquire());
    Helper child({QStringLiteral("sleep")}); // started while the lock is held
    QTRY_VERIFY_WITH_TIMEOUT(child.hasLine("sleeping"), kWait);
    // Releases the lock by destroying its object, with the child still asleep.
    lock.reset();

    Helper next({QStringLiteral("lock"), name});
    // Waits for either answer, so that a wrong "busy" fails at the next line straight away instead
    // of after a minute.
    QTRY_VERIFY_WITH_TIMEOUT(next.hasLine("locked") || next.hasLine("busy"), kWait);
    QVERIFY(next.hasLine("locked"));
}

void PlatformTest::reportRoundTrip_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("success") << QString::fromUtf8("§fulano@exemplo.com.br");
    QTest::newRow("failure") << QString::fromUtf8("ciclano@exemplo.com£ERRO: Falha na conexão £ de novo");
    // A report without text is still a report: the receiver must be told once, with an empty
    // string.
    QTest::newRow("empty") << QString();
    // Characters outside the basic plane take two UTF-16 units each, which must arrive together
    // and in order.
    QTest::newRow("non-BMP") << QString::fromUtf8("§ação 😀 𝄞 名前@例え.jp");
    // The sender gets the text as hex on its command line: 30000 letters of two UTF-8 bytes make
    // 120000 digits. Linux allows 131072 bytes for one argument, so a much longer text would keep
    // the helper from starting.
    QTest::newRow("long") << QString(30000, QChar(u'é')); // 60 KB: arrives in several reads
}

// The sender is a process of its own, which leaves this one's event loop free to receive and
// answer while the sender waits for that answer. The text goes as hex so that neither the command
// line nor the locale can change it.
void PlatformTest::reportRoundTrip() {
    QFETCH(QString, text);
    const QString cls = unique("TFLog_Email_");
    platform::WindowEndpoint endpoint(cls, QStringLiteral("Log"));
    QVERIFY(endpoint.listen());
    QVERIFY(platform::windowExists(cls, QStringLiteral("Log")));
    QVERIFY(!platform::windowExists(cls, QStringLiteral("log"))); // the title is part of the name

    QStringList received;
    connect(&endpoint, &platform::WindowEndpoint::copyDataReceived, this,
            [&](const QString& t) { received << t; });
    Helper sender(
        {QStringLiteral("send"), cls, QStringLiteral("Log"), QString::fromLatin1(text.toUtf8().toHex())});
    QTRY_VERIFY_WITH_TIMEOUT(sender.finished(), kWait);
    QCOMPARE(sender.proc.exitStatus(), QProcess::NormalExit);
    QCOMPARE(sender.proc.exitCode(), 0); // answered
    // Exactly one: a report that arrives in several reads must not be announced piece by piece.
    QCOMPARE(received.size(), 1);
    QCOMPARE(received.first(), text);
}

// Writes frames by hand through a plain socket, because these payloads need a second string after
// the terminator or no terminator at all.
void PlatformTest::textEndsAtFirstNull() {
    const QString cls = unique("TFNull_");
    platform::WindowEndpoint endpoint(cls, QStringLiteral("Log"));
    QVERIFY(endpoint.listen());
    QStringList received;
    connect(&endpoint, &platform::WindowEndpoint::copyDataReceived, this,
            [&](const QString& t) { received << t; });

    QLocalSocket raw;
    raw.connectToServer(endpoint.socketName());
    QVERIFY(raw.waitForConnected(kWait));
    // The payload is 16 bytes, two terminated strings of 8; the length covers both, but the text
    // stops at the first zero unit, so "def" is dropped.
    raw.write(frame(2, utf16Payload(QStringLiteral("abc")) + utf16Payload(QStringLiteral("def"))));
    // Four bytes are two units, 'x' and 'y'. The length given to QByteArray is needed, since the
    // literal holds zero bytes. Written right behind the first frame, it also shows that one
    // connection can carry several.
    raw.write(frame(2, QByteArray("x\0y\0", 4))); // no terminator at all: every unit counts
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 2, kWait);
    QCOMPARE(received, QStringList({QStringLiteral("abc"), QStringLiteral("xy")}));
    // An answer is four zero bytes, so two reports give 2 * 4 = 8. Waiting for the full count
    // first keeps readAll() from returning just a part.
    QTRY_COMPARE_WITH_TIMEOUT(raw.bytesAvailable(), qint64(8), kWait); // two answers
    QCOMPARE(raw.readAll(), QByteArray(8, '\0'));
}

void PlatformTest::missingReceiver() {
    const QString cls = unique("TFNinguem_");
    // The call below may wait up to 60000 ms. The bound of half that leaves room for a slow
    // machine and still tells a prompt refusal from a time-out.
    QElapsedTimer timer;
    timer.start();
    QVERIFY(!platform::sendCopyData(cls, QStringLiteral("Log"), QStringLiteral("§a@b"), 60000));
    QVERIFY2(timer.elapsed() < 30000, "a missing receiver must not wait for the time-out");
    QVERIFY(!platform::windowExists(cls, QStringLiteral("Log")));
    QVERIFY(!platform::bringWindowForward(cls, QStringLiteral("Log")));
}

// The life of an endpoint name across processes: a live owner is found, served and cannot be
// pushed aside; once it is killed, the socket file it leaves must neither count as a window nor
// stop a new owner from listening.
void PlatformTest::foreignEndpointAndStaleSocket() {
    const QString cls = unique("TFPrincipal_");
    const QString title = QStringLiteral("Listavo 2011");
    Helper owner({QStringLiteral("listen"), cls, title});
    QTRY_VERIFY_WITH_TIMEOUT(owner.hasLine("listening"), kWait);

    QVERIFY(platform::windowExists(cls, title));
    QVERIFY(platform::bringWindowForward(cls, title));
    QTRY_VERIFY_WITH_TIMEOUT(owner.hasLine("forward"), kWait);
    const QString text = QString::fromUtf8("§º£ 😀");
    // Called directly, without a helper, because here the receiver is the other process and
    // answers from its own event loop.
    QVERIFY(platform::sendCopyData(cls, title, text, kWait));
    QTRY_VERIFY_WITH_TIMEOUT(owner.hasLine("text:" + text.toUtf8().toHex()), kWait);

    platform::WindowEndpoint rival(cls, title);
    QVERIFY(!rival.listen()); // the live owner keeps its name

    owner.proc.kill(); // leaves its socket file behind
    QVERIFY(owner.proc.waitForFinished(kWait));
    // The rival knows the socket's path though it is not listening. The file being there while
    // windowExists() says no shows that presence of the file is not taken as proof of an owner.
    QVERIFY(QFileInfo::exists(rival.socketName()));
    QVERIFY(!platform::windowExists(cls, title));
    QVERIFY(!platform::sendCopyData(cls, title, text, kWait));

    // The same object that was refused above now gets the name, over the file left behind.
    QVERIFY(rival.listen());
    QVERIFY(platform::windowExists(cls, title));
    QStringList received;
    connect(&rival, &platform::WindowEndpoint::copyDataReceived, this,
            [&](const QString& t) { received << t; });
    Helper sender({QStringLiteral("send"), cls, title, QString::fromLatin1(text.toUtf8().toHex())});
    QTRY_VERIFY_WITH_TIMEOUT(sender.finished(), kWait);
    QCOMPARE(sender.proc.exitCode(), 0);
    QCOMPARE(received, QStringList{text});
}

// Reports must be handled one after another, in the order the senders connected, even if a handler
// runs the event loop itself, as a message box would. The begin and end marks expose nesting: a
// report delivered inside another would give two "begin" entries in a row.
void PlatformTest::sendersHandledInConnectionOrder() {
    const QString cls = unique("TFOrdem_");
    platform::WindowEndpoint endpoint(cls, QStringLiteral("Log"));
    QVERIFY(endpoint.listen());
    QStringList events;
    connect(&endpoint, &platform::WindowEndpoint::copyDataReceived, this, [&](const QString& t) {
        events << QStringLiteral("begin ") + t;
        // A handler that lets the event loop run must not get the next report inside it.
        for (int i = 0; i < 20; ++i)
            QCoreApplication::processEvents();
        events << QStringLiteral("end ") + t;
    });

    // All senders connect and write before the receiver's event loop runs at all.
    std::vector<std::unique_ptr<QLocalSocket>> senders;
    QStringList expected;
    // The system completes a local connection while the receiver is still busy, so all five can
    // connect and write first. By the time the endpoint gets to run, the reports are already
    // waiting and their order is fixed.
    for (int i = 0; i < 5; ++i) {
        auto s = std::make_unique<QLocalSocket>();
        s->connectToServer(endpoint.socketName());
        QVERIFY(s->waitForConnected(kWait));
        const QString text = QStringLiteral("§sender%1@exemplo.com").arg(i);
        s->write(frame(2, utf16Payload(text)));
        QVERIFY(s->waitForBytesWritten(kWait));
        expected << QStringLiteral("begin ") + text << QStringLiteral("end ") + text;
        senders.push_back(std::move(s));
    }
    QTRY_COMPARE_WITH_TIMEOUT(events.size(), expected.size(), kWait);
    QCOMPARE(events, expected);
    // Each sender must get its own answer on its own connection, four zero bytes, and not just
    // have its report handled.
    for (auto& s : senders) {
        QTRY_COMPARE_WITH_TIMEOUT(s->bytesAvailable(), qint64(4), kWait);
        QCOMPARE(s->readAll(), QByteArray(4, '\0'));
    }
}

void PlatformTest::malformedFrameIgnored_data() {
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("unknown type") << frame(7, QByteArray(4, 'x'));
    // The header announces 2 MiB but 64 bytes follow, so the endpoint has to give up the
    // connection although the announced length is never reached.
    QTest::newRow("oversize") << frame(2, QByteArray(64, 'a'), 2 * 1024 * 1024);
    // Three bytes cannot be a whole number of 16-bit units.
    QTest::newRow("odd length") << frame(2, QByteArray("abc"));
    // Type 1 asks for the window to come forward and has nothing to carry, so two extra bytes make
    // it invalid even though the type is known.
    QTest::newRow("bring forward with payload") << frame(1, QByteArray(2, '\0'));
}

// A bad frame must cost its sender the connection and nothing else: no signal, no answer, and an
// endpoint that still serves the next sender.
void PlatformTest::malformedFrameIgnored() {
    QFETCH(QByteArray, bytes);
    const QString cls = unique("TFRuim_");
    platform::WindowEndpoint endpoint(cls, QStringLiteral("Log"));
    QVERIFY(endpoint.listen());
    // Counts both signals, so that a bad frame taken for either kind shows up.
    int emitted = 0;
    QStringList received;
    connect(&endpoint, &platform::WindowEndpoint::bringForwardRequested, this, [&] { ++emitted; });
    connect(&endpoint, &platform::WindowEndpoint::copyDataReceived, this, [&](const QString& t) {
        ++emitted;
        received << t;
    });

    QLocalSocket bad;
    bad.connectToServer(endpoint.socketName());
    QVERIFY(bad.waitForConnected(kWait));
    bad.write(bytes);
    QVERIFY(bad.waitForBytesWritten(kWait));
    QTRY_COMPARE_WITH_TIMEOUT(bad.state(), QLocalSocket::UnconnectedState, kWait); // dropped
    QCOMPARE(bad.readAll(), QByteArray());                                         // never answered
    QCOMPARE(emitted, 0);

    // A proper report afterwards proves that dropping the bad connection left the endpoint
    // listening.
    Helper sender(
        {QStringLiteral("send"), cls, QStringLiteral("Log"), QString::fromLatin1(QByteArray("ok").toHex())});
    QTRY_VERIFY_WITH_TIMEOUT(sender.finished(), kWait);
    QCOMPARE(sender.proc.exitCode(), 0);
    QCOMPARE(received, QStringList{QStringLiteral("ok")});
}

// Order of connection must not turn into a queue behind a sender that never finishes: the second
// sender is answered while the first frame is still incomplete.
void PlatformTest::stalledSenderDoesNotBlockOthers() {
    const QString cls = unique("TFParado_");
    platform::WindowEndpoint endpoint(cls, QStringLiteral("Log"));
    QVERIFY(endpoint.listen());
    QStringList received;
    connect(&endpoint, &platform::WindowEndpoint::copyDataReceived, this,
            [&](const QString& t) { received << t; });

    QLocalSocket stalled; // connects first, then sends half a frame and stops
    stalled.connectToServer(endpoint.socketName());
    QVERIFY(stalled.waitForConnected(kWait));
    const QByteArray first = frame(2, utf16Payload(QStringLiteral("primeiro")));
    // The frame has 8 header bytes and 2 * (8 + 1) = 18 of payload, 26 in all. Cutting at 11
    // leaves the header whole and the payload in the middle of its second unit, so the endpoint
    // must keep the three bytes until the other 15 come.
    stalled.write(first.left(11));
    QVERIFY(stalled.waitForBytesWritten(kWait));

    Helper sender({QStringLiteral("send"), cls, QStringLiteral("Log"),
                   QString::fromLatin1(QByteArray("segundo").toHex())});
    QTRY_VERIFY_WITH_TIMEOUT(sender.finished(), kWait);
    QCOMPARE(sender.proc.exitCode(), 0);
    QCOMPARE(received, QStringList{QStringLiteral("segundo")});

    stalled.write(first.mid(11)); // the rest still arrives whole
    QTRY_COMPARE_WITH_TIMEOUT(received.size(), 2, kWait);
    QCOMPARE(received.last(), QStringLiteral("primeiro"));
}

// The argument may be a full path or a bare file name, in any case of letters. A path must spare a
// program of the same name in another folder; a bare name reaches both.
void PlatformTest::terminateProcesses_data() {
    QTest::addColumn<QString>("how");
    QTest::addColumn<bool>("twinEnded"); // the same file name in another folder
    QTest::newRow("full path") << "path" << false;
    QTest::newRow("full path, other case") << "PATH" << false;
    QTest::newRow("file name only, other case") << "NAME" << true;
    QTest::newRow("deleted and replaced file") << "replaced" << false;
}

// Two processes run from one file and a twin from a file of the same name elsewhere. The UUID in
// the name matters most for the bare-name row, which would otherwise end unrelated processes with
// that name.
void PlatformTest::terminateProcesses() {
    QFETCH(QString, how);
    QFETCH(bool, twinEnded);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString name = unique("lvhelper-");
    const QString path = copyHelper(dir.filePath(QStringLiteral("um")), name);
    const QString twinPath = copyHelper(dir.filePath(QStringLiteral("dois")), name);
    QVERIFY(!path.isEmpty() && !twinPath.isEmpty());

    Helper a({QStringLiteral("sleep")}, path), b({QStringLiteral("sleep")}, path);
    Helper twin({QStringLiteral("sleep")}, twinPath);
    for (Helper* h : {&a, &b, &twin})
        QTRY_VERIFY_WITH_TIMEOUT(h->hasLine("sleeping"), kWait);

    QString argument = path;
    if (how == QLatin1String("PATH")) argument = path.toUpper();
    if (how == QLatin1String("NAME")) argument = name.toUpper();
    if (how == QLatin1String("replaced")) { // as an update does to a running program
        // The two processes now run from a file that no longer has a name, while a new file stands
        // at the same path. Linux then shows their program as the path plus " (deleted)", so a
        // plain comparison of paths would miss them.
        QVERIFY(QFile::remove(path));
        QVERIFY(!copyHelper(dir.filePath(QStringLiteral("um")), name).isEmpty());
    }

    QVERIFY(platform::terminateProcesses(argument));
    QTRY_VERIFY_WITH_TIMEOUT(a.finished() && b.finished(), kWait);
    // QProcess reports a process ended by a signal as CrashExit; a helper that left by itself
    // would give NormalExit.
    QCOMPARE(a.proc.exitStatus(), QProcess::CrashExit);
    if (twinEnded) {
        QTRY_VERIFY_WITH_TIMEOUT(twin.finished(), kWait);
    } else {
        // Checked after the other two have ended.
        QVERIFY(!twin.finished());
        QVERIFY(!platform::terminateProcesses(path)); // nothing left to end there
    }
}

// The caller is itself one of the processes to end. If it ended itself too early the sibling would
// survive, so it must come last; it leaves with a normal exit, while the sibling is ended by a
// signal.
void PlatformTest::terminateProcessesEndsCallerLast() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = copyHelper(dir.path(), unique("lvself-"));
    QVERIFY(!path.isEmpty());
    Helper sibling({QStringLiteral("sleep")}, path);
    QTRY_VERIFY_WITH_TIMEOUT(sibling.hasLine("sleeping"), kWait);

    Helper caller({QStringLiteral("terminate"), path}, path);
    QTRY_VERIFY_WITH_TIMEOUT(caller.finished() && sibling.finished(), kWait);
    QCOMPARE(caller.proc.exitStatus(), QProcess::NormalExit);
    // The helper exits with 3 if the call returns, so 0 means that the process ended inside the
    // call.
    QCOMPARE(caller.proc.exitCode(), 0);
    QVERIFY(caller.out.isEmpty()); // the call never came back
    QCOMPARE(sibling.proc.exitStatus(), QProcess::CrashExit);
}

// The rows tell apart an existing folder, a name or parent that is not there, and a file in the
// folder's place. A file asked for directly gives 2, but a path that leads through that file gives
// 3, like a missing parent.
void PlatformTest::probeFolder_data() {
    QTest::addColumn<QString>("relative");
    QTest::addColumn<int>("code");
    QTest::newRow("folder") << "pasta" << 33;
    QTest::newRow("folder with trailing separator") << "pasta/" << 33;
    QTest::newRow("missing") << "nada" << 3;
    QTest::newRow("missing parent") << "nada/pasta" << 3;
    QTest::newRow("a file") << "arquivo.txt" << 2;
    QTest::newRow("below a file") << "arquivo.txt/pasta" << 3;
}

void PlatformTest::probeFolder() {
    QFETCH(QString, relative);
    QFETCH(int, code);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QVERIFY(QDir(dir.path()).mkdir(QStringLiteral("pasta")));
    QFile file(dir.filePath(QStringLiteral("arquivo.txt")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();
    QCOMPARE(platform::probeFolder(dir.path() + QLatin1Char('/') + relative), code);
}

void PlatformTest::probeFolderWithoutPermission() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString closed = dir.filePath(QStringLiteral("fechada"));
    QVERIFY(QDir().mkdir(closed));
    QVERIFY(QFile::setPermissions(closed, QFileDevice::Permissions{}));
    const QString below = closed + QStringLiteral("/dentro");

    if (!runningAsRoot(dir)) {
        QCOMPARE(platform::probeFolder(closed), 5);
        // "dentro" was never created, yet the answer is 5 and not the 3 of a missing folder:
        // without access to its parent nobody can tell whether it exists.
        QCOMPARE(platform::probeFolder(below), 5);
        return;
    }
    // Root reads every folder; the check runs in a helper that has dropped to an unprivileged user.
    const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
    if (setpriv.isEmpty()) QSKIP("running as root without setpriv: cannot drop privileges for this row");
    // A temporary folder is open to its owner alone. The other user needs the execute bit on it to
    // reach the helper and the folders inside.
    QVERIFY(QFile::setPermissions(dir.path(), QFile::permissions(dir.path()) | QFileDevice::ExeOther));
    const QString helper = copyHelper(dir.path(), QStringLiteral("helper"));
    QVERIFY(!helper.isEmpty());
    // The counter-check: 33 here shows that the unprivileged helper can run and probe, so the two
    // 5s come from the closed folder and not from the change of user.
    const QString open = dir.filePath(QStringLiteral("aberta"));
    QVERIFY(QDir().mkdir(open));
    for (const auto& [folder, expected] :
         {std::pair{closed, QByteArray("5")}, std::pair{below, QByteArray("5")},
          std::pair{open, QByteArray("33")}}) {
        // The supplementary groups are cleared too, since changing the user and group ids alone
        // would leave root's groups in force.
        Helper probe({QStringLiteral("--reuid=65534"), QStringLiteral("--regid=65534"),
                      QStringLiteral("--clear-groups"), helper, QStringLiteral("probe"), folder},
                     setpriv);
        QTRY_VERIFY_WITH_TIMEOUT(probe.finished(), kWait);
        QCOMPARE(probe.proc.exitCode(), 0);
        QCOMPARE(probe.lines(), QByteArrayList{expected});
    }
}

// A started program runs in a session of its own and, once it ends, is not taken for a running
// one (it was reaped, not left a zombie); a missing program gives no pid.
void PlatformTest::startDetachedProcess() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("estado.txt"));
    // In sh -c the argument after the script becomes $0, so the output path is $1; $$ is the pid
    // of the shell itself. The state is written under another name and then renamed, so once the
    // file exists it is complete. The short sleep keeps the program alive for the check that it is
    // running.
    const qint64 pid = platform::startDetachedProcess(
        QStringLiteral("/bin/sh"),
        {QStringLiteral("-c"),
         QStringLiteral("cat /proc/$$/stat > \"$1.tmp\"; mv \"$1.tmp\" \"$1\"; sleep 0.3"),
         QStringLiteral("sh"), out});
    QVERIFY(pid > 0);
    QVERIFY(platform::processRunning(pid));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(out), kWait);
    QFile f(out);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray stat = f.readAll();
    // "pid (comm) state ppid pgrp session ...": the session is the program's own.
    const QList<QByteArray> after = stat.mid(stat.lastIndexOf(')') + 2).split(' ');
    // The text is cut after the last ')' because the program name may itself hold blanks or
    // parentheses. What follows starts with the state, so index 3 is the session: state, ppid,
    // pgrp, session.
    QVERIFY2(after.size() > 3, stat.constData());
    // A session carries the pid of the process that opened it, so equality means that the program
    // leads its own session.
    QCOMPARE(after[3].toLongLong(), pid);
    QTRY_VERIFY_WITH_TIMEOUT(!platform::processRunning(pid), kWait);

    QCOMPARE(platform::startDetachedProcess(dir.filePath(QStringLiteral("nao-existe")), {}), qint64(0));
}

void PlatformTest::shellOpenStartsProgram() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString program = copyHelper(dir.path(), QStringLiteral("Email"));
    const QString work = dir.filePath(QStringLiteral("trabalho"));
    QVERIFY(QDir().mkdir(work));
    // An absolute path, since the program starts in another working folder.
    const QString out = dir.filePath(QStringLiteral("saida.txt"));

    // The name as the caller passes it may end in a blank, as the shell tolerates.
    QCOMPARE(platform::shellOpen(
                 program + QLatin1Char(' '),
                 {QStringLiteral("args"), out, QStringLiteral("fulano@x.com"), QStringLiteral("show")}, work),
             int(platform::ShellOk));
    // Reads the file anew at every poll and gives an empty text while it does not exist yet.
    auto written = [&] {
        QFile f(out);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // The helper writes its working folder and the arguments after the output file: one line plus
    // two. Counting newlines waits until the last line is complete.
    QTRY_COMPARE_WITH_TIMEOUT(written().count('\n'), 3, kWait);
    QCOMPARE(written(), (work + QStringLiteral("\nfulano@x.com\nshow\n")).toUtf8());
}

// What is missing decides the code: the file in a folder that exists, or the folder on the way to
// it.
void PlatformTest::shellOpenMissingTargets() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QCOMPARE(platform::shellOpen(dir.filePath(QStringLiteral("Log"))), int(platform::ShellFileNotFound));
    QCOMPARE(platform::shellOpen(dir.filePath(QStringLiteral("envio/Log"))),
             int(platform::ShellPathNotFound));
    QCOMPARE(platform::shellOpen(dir.filePath(QStringLiteral("envio/"))), int(platform::ShellPathNotFound));
}

void PlatformTest::moveFolderToTrash() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    qputenv("XDG_DATA_HOME", dir.filePath(QStringLiteral("dados")).toUtf8()); // keep the user's trash clean
    const QString folder = dir.filePath(QStringLiteral("envio/email"));
    QVERIFY(QDir().mkpath(folder + QStringLiteral("/sub")));
    QFile f(folder + QStringLiteral("/sub/email.htm"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write("<html/>");
    f.close();

    // The user's data folder does not exist yet: the folder must still reach the user's trash,
    // never a "files/" folder under the current one.
    const QString work = dir.filePath(QStringLiteral("trabalho"));
    QVERIFY(QDir().mkpath(work));
    // The current folder belongs to the whole process. It is put back before the result is
    // checked, because a failing QVERIFY would return and leave the later tests in a folder about
    // to be deleted.
    const QString before = QDir::currentPath();
    QVERIFY(QDir::setCurrent(work));
    // With the trailing separator the part after the last '/' is empty; the entry in the trash
    // must still be called "email", as checked below.
    const bool moved = platform::moveFolderToTrash(folder + QLatin1Char('/'));
    QDir::setCurrent(before);
    QVERIFY(moved);
    QVERIFY(!QFileInfo::exists(folder));
    QCOMPARE(QDir(work).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList());
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("dados/Trash/files/email/sub/email.htm"))));
    QVERIFY(QFileInfo::exists(dir.filePath(QStringLiteral("envio")))); // only the folder itself
    QVERIFY(!platform::moveFolderToTrash(folder));                     // gone: nothing to remove
    QVERIFY(!platform::moveFolderToTrash(QString()));
    qunsetenv("XDG_DATA_HOME");
}

// Trashing a link must take the link itself. Followed, it would move the folder it points to, with
// the user's files in it.
void PlatformTest::moveFolderToTrashLeavesLinkTarget() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("alvo"));
    QVERIFY(QDir().mkpath(target));
    QFile f(target + QStringLiteral("/importante.txt"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.close();
    const QString link = dir.filePath(QStringLiteral("atalho"));
    QVERIFY(QFile::link(target, link));

    QVERIFY(platform::moveFolderToTrash(link));
    // isSymLink() looks at the link and not at its target, so it would still report a link whose
    // target had gone.
    QVERIFY(!QFileInfo(link).isSymLink());
    QVERIFY(QFileInfo::exists(target + QStringLiteral("/importante.txt")));
}

void PlatformTest::wipeFile() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString arquivo = dir.filePath(QStringLiteral("base_substituida.fdb"));
    QByteArray conteudo;
    // 300000 times 20 bytes make 6,000,000, large enough that the wipe must cover far more than
    // one block.
    for (int i = 0; i < 300000; ++i)
        conteudo += "Zulmira Quintanilha ";
    QFile f(arquivo);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(conteudo) == conteudo.size());
    f.close();
    // Held open meanwhile, the file's own blocks show what the wipe left in them.
    QFile blocos(arquivo);
    // Opened before the wipe, because the name is gone afterwards, while Linux keeps the contents
    // for as long as a handle is open. Unbuffered, so that the read below goes to the file and not
    // to bytes Qt had fetched earlier.
    QVERIFY(blocos.open(QIODevice::ReadOnly | QIODevice::Unbuffered));
    QString erro;
    QVERIFY2(platform::wipeFile(arquivo, &erro), qPrintable(erro));
    QVERIFY(!QFileInfo::exists(arquivo));
    // Zeros over the full old length: the contents were overwritten in place. A file that was
    // merely deleted would still show the text, and a truncated one would come back shorter.
    QCOMPARE(blocos.readAll(), QByteArray(conteudo.size(), '\0'));

    // Only a plain file: a link is refused and what it points to is left whole, a folder too.
    const QString alvo = dir.filePath(QStringLiteral("alvo.txt"));
    QFile a(alvo);
    QVERIFY(a.open(QIODevice::WriteOnly) && a.write("importante") == 10);
    a.close();
    const QString atalho = dir.filePath(QStringLiteral("atalho"));
    QVERIFY(QFile::link(alvo, atalho));
    QVERIFY(!platform::wipeFile(atalho, &erro));
    QVERIFY(!erro.isEmpty());
    QVERIFY(QFileInfo(atalho).isSymLink());
    QVERIFY(a.open(QIODevice::ReadOnly));
    QCOMPARE(a.readAll(), QByteArray("importante"));
    QVERIFY(!platform::wipeFile(dir.path()));
    QVERIFY(!platform::wipeFile(dir.filePath(QStringLiteral("nao_existe"))));
}

void PlatformTest::writeResourceToFile_data() {
    QTest::addColumn<bool>("executable");
    QTest::addColumn<bool>("existing");
    QTest::newRow("program, new") << true << false;
    QTest::newRow("program over an old file") << true << true;
    QTest::newRow("plain file") << false << false;
}

void PlatformTest::writeResourceToFile() {
    QFETCH(bool, executable);
    QFETCH(bool, existing);
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = dir.filePath(QStringLiteral("email"));
    QFile expected(QStringLiteral(":/platform-test/blob.bin"));
    QVERIFY(expected.open(QIODevice::ReadOnly));
    const QByteArray bytes = expected.readAll();
    // Checks the test data itself: a zero byte and a CR LF pair would reveal a copy that stops at
    // a zero or converts line ends.
    QVERIFY(bytes.contains('\0') && bytes.contains("\r\n"));

    std::unique_ptr<QFile> oldReader;
    if (existing) {
        QFile old(target);
        QVERIFY(old.open(QIODevice::WriteOnly));
        // If the new bytes were written over this file without shortening it, a tail of 'v' would
        // remain and the comparison would fail.
        old.write(QByteArray(100000, 'v')); // longer than the new content
        old.close();
        // A handle on the old file, taken before the write. That it still reads the old bytes
        // afterwards shows that the name was given to a new file and the old one was not written
        // into, which a program still running from it relies on.
        oldReader = std::make_unique<QFile>(target);
        QVERIFY(oldReader->open(QIODevice::ReadOnly));
    }

    QVERIFY(platform::writeResourceToFile(QStringLiteral(":/platform-test/blob.bin"), target, executable));
    QFile written(target);
    QVERIFY(written.open(QIODevice::ReadOnly));
    QCOMPARE(written.readAll(), bytes);
    const auto perms = QFile::permissions(target);
    QCOMPARE(bool(perms & QFileDevice::ExeOwner), executable);
    QCOMPARE(bool(perms & QFileDevice::ExeOther), executable);
    QVERIFY(perms & QFileDevice::ReadOther);
    if (oldReader) QCOMPARE(oldReader->readAll(), QByteArray(100000, 'v')); // the old file stayed whole
    // Hidden files are listed too, so a temporary file left beside the target would be noticed.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("email")});

    QVERIFY(!platform::writeResourceToFile(QStringLiteral(":/platform-test/missing"), target, executable));
    QVERIFY(written.seek(0));
    QCOMPARE(written.readAll(), bytes); // untouched by the failed write
}

void PlatformTest::writeResourceOverRunningProgram() {
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString target = copyHelper(dir.path(), QStringLiteral("log"));
    QVERIFY(!target.isEmpty());
    Helper running({QStringLiteral("sleep")}, target);
    QTRY_VERIFY_WITH_TIMEOUT(running.hasLine("sleeping"), kWait);

    // Writing into a running program's file in place fails (text file busy); replacing it works.
    QVERIFY(platform::writeResourceToFile(QStringLiteral(":/platform-test/blob.bin"), target, true));
    QFile written(target);
    QVERIFY(written.open(QIODevice::ReadOnly));
    // The name now leads to the resource's 2057 bytes, while the running helper carries on from
    // the file it was started from.
    QCOMPARE(written.size(), qint64(2057));
    QVERIFY(!running.finished());
}

void PlatformTest::identity() {
    QFile hostname(QStringLiteral("/proc/sys/kernel/hostname"));
    QVERIFY(hostname.open(QIODevice::ReadOnly));
    // The kernel's file ends in a newline, which trimmed() takes off before the comparison.
    QCOMPARE(platform::computerName(), QString::fromUtf8(hostname.readAll().trimmed()));
    QCOMPARE(platform::ownProgramFile(), QCoreApplication::applicationFilePath());
}

// Supplies a main() with a QCoreApplication, so the tests have an event loop for sockets and
// processes but need no display. The test defined below it still runs, since the slots are found
// through the class declaration.
QTEST_GUILESS_MAIN(PlatformTest)
// A signal sent to this process arrives as received() on the event loop; without the handler
// the default action would end the test process here.
void PlatformTest::terminationSignalsReachEventLoop_data() {
    // The kill command takes the signal's name and received() carries its number, so a row holds
    // both.
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("number");
    QTest::newRow("SIGTERM") << "TERM" << 15;
    QTest::newRow("SIGINT") << "INT" << 2;
    QTest::newRow("SIGHUP") << "HUP" << 1;
}

void PlatformTest::terminationSignalsReachEventLoop() {
    QFETCH(QString, name);
    QFETCH(int, number);
    // The spy is in place before the signal is sent, and its count starts at zero for each row.
    QSignalSpy received(platform::TerminationSignals::instance(), &platform::TerminationSignals::received);
    platform::TerminationSignals::reinstall();
    // execute() waits for kill to end, and 0 means that the signal was sent. Its arrival is seen
    // in the wait below, which runs the event loop.
    QCOMPARE(QProcess::execute("kill", {"-" + name, QString::number(QCoreApplication::applicationPid())}), 0);
    QTRY_COMPARE_WITH_TIMEOUT(received.count(), 1, kWait);
    QCOMPARE(received.at(0).at(0).toInt(), number);
}

#include "tst_platform.moc"
