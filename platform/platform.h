#pragma once
// The operating-system layer: everything the programs need from the OS beyond Qt's widgets
// lives behind this header. No other folder includes OS headers.

#include <QByteArray>
#include <QByteArrayList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <string>

class QLocalServer;

namespace platform {

// ---- Single instance -------------------------------------------------------------------------
// A per-user lock named after `name` (for listavo: "InstanciaIniciada" + default title).
// tryAcquire() returns true when this process now holds it; a lock whose owner died is taken
// over. The lock is held until the object is destroyed or the process ends. It returns false
// only when another live process holds the lock: should the lock itself fail (no private
// runtime folder, say), it returns true so that start-up goes on, and isHeld() stays false.
// Programs started by the holder do not inherit the lock.
class InstanceLock {
public:
    explicit InstanceLock(const QString& name);
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    bool tryAcquire();
    bool isHeld() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// ---- Windows found by class and title, and the result-report channel -------------------------
// A program that others look up "by window class and title" publishes a WindowEndpoint: a
// per-user local socket named from the class and title. "The window exists" means the endpoint
// answers. Messages: bring-forward, and copy-data (a UTF-16LE text with its null terminator).
// Framing is documented in docs/ipc.md.
// Frames are handled one at a time on the thread that owns the endpoint, in the order the
// senders connected; a signal handler that re-enters the event loop does not get the next frame
// nested inside it. Only processes of the same user can connect.
class WindowEndpoint : public QObject {
    Q_OBJECT
public:
    WindowEndpoint(const QString& windowClass, const QString& title, QObject* parent = nullptr);
    ~WindowEndpoint() override;
    // Starts listening; false when another live process already owns the endpoint. A socket
    // left behind by an owner that died is replaced.
    bool listen();
    bool isListening() const;
    // The full path of the socket (same in every process of the user).
    QString socketName() const;
    // The socket path for a class and title, as senders compute it.
    static QString socketNameFor(const QString& windowClass, const QString& title);

signals:
    void bringForwardRequested();
    // The text without its null terminator. Emitted before the sender is answered, so the
    // handler runs while the sender waits (synchronous, like SendMessage).
    void copyDataReceived(const QString& text);

private:
    void onNewConnection();
    void scheduleDrain();
    void drain();
    void dropIdleClients();
    QString m_class, m_title;
    QLocalServer* m_server = nullptr;
    struct Impl;
    std::unique_ptr<Impl> d;
};

// True when a live endpoint of that class and title answers.
bool windowExists(const QString& windowClass, const QString& title);
// Asks the window to show itself in its normal state and come forward. False when none answered.
bool bringWindowForward(const QString& windowClass, const QString& title);
// Sends the text (as UTF-16LE plus null terminator) and waits for the receiver's answer, at most
// timeoutMs. Returns false when no receiver exists or it did not answer; the text is then lost.
bool sendCopyData(const QString& windowClass, const QString& title, const QString& text,
                  int timeoutMs = 30000);

// ---- Processes -------------------------------------------------------------------------------
// Ends every process of the current user whose program file matches `programFile`: by full path
// when it contains a folder, by file name otherwise; case ignored. The calling process, when it
// matches, is ended last (inside this call), with `ownExitCode` as its exit status. Returns true
// when at least one process was ended.
bool terminateProcesses(const QString& programFile, int ownExitCode = 0);

// The path of this process's program file.
QString ownProgramFile();

// Starts `program` with `arguments` and does not wait for it: in a session of its own, with every
// signal at its default and none blocked, in this process's folder and environment. It is
// spawned without copying this process, which a large program pays for on every start, and
// reaped when it ends, so that it never lingers as a zombie that a liveness check would take for
// a running program. Returns its pid, 0 when it could not be started.
// `environment` changes the child's environment only, this process's own is left as it is:
// "NAME=value" sets a variable, "NAME" alone removes it.
qint64 startDetachedProcess(const QString& program, const QStringList& arguments,
                            const QByteArrayList& environment = {});

// Starts `program` (without arguments, as startDetachedProcess does) once the process `pid` has
// ended, through a small waiting shell: ending every process of `program`'s file meanwhile does
// not end it, and it never runs beside the one it replaces. False when the shell could not be
// started.
bool startAfterExit(const QString& program, qint64 pid);

// A started program held at its start: it is loaded and waits on a socket (its descriptor number in
// the variable `turnVariable`) until release() lets it run; dropped unreleased, or when this
// process ends, it reads the socket's end and ends without doing anything. The next of a series of
// short programs loads while the one before still works.
class HeldProcess {
public:
    HeldProcess() = default;
    ~HeldProcess() { drop(); }
    HeldProcess(const HeldProcess&) = delete;
    HeldProcess& operator=(const HeldProcess&) = delete;
    // Starts it (reaped as startDetachedProcess's are); false when it could not be started.
    bool start(const QString& program, const QStringList& arguments, const QByteArrayList& environment,
               const QByteArray& turnVariable);
    // Lets it run; returns its pid (0 when none was held or it could not be told).
    qint64 release();
    // Ends it unreleased.
    void drop();
    bool held() const { return m_pid > 0; }
    qint64 pid() const { return m_pid; }

private:
    qint64 m_pid = 0;
    int m_turn = -1; // this process's end of the pair
};

// ---- Work in a child process ----------------------------------------------------------------
// For a library that parses outside files and has crashed on some: runIsolated() runs `work` in
// a short-lived copy of this process (fork, no exec) whose memory growth, CPU time and wall time
// are limited, and hands back the bytes `work` returned. A crash, a refusal by the memory limit
// or a hang there ends the child only. The child resets the termination signals to their
// defaults, makes no core file, runs `work`, writes its result to a pipe and leaves with _exit
// (no handlers, no destructors). Only the calling thread exists in the child, so `work` must
// keep to plain C library calls (glibc's allocator is safe after fork) and the parsing library
// itself: no Qt, no database; should it block on a lock some other thread held, the time limit
// ends it.
struct IsolationLimits {
    qint64 memoryBytes = 256LL * 1024 * 1024; // address space beyond what the process had
    int cpuSeconds = 60;
    int wallMs = 120000;
    qint64 outputBytes = 512LL * 1024 * 1024;
};
struct IsolatedRun {
    enum Outcome { Finished, Crashed, TimedOut, TooMuchOutput, NotStarted };
    Outcome outcome = NotStarted;
    int exitCode = 0; // Finished: what the child ended with (0 when `work` returned)
    int signal = 0;   // Crashed: the signal that ended it
    QByteArray output;
};
IsolatedRun runIsolated(const std::function<std::string()>& work, const IsolationLimits& limits = {});

// ---- Termination signals ---------------------------------------------------------------------
// Delivers SIGTERM, SIGINT and SIGHUP (a logout, `kill`, Ctrl+C) to the event loop as received(),
// so the program ends the way its own "Sair" does instead of dying mid-action. The handler only
// writes the signal's number into a pipe that the event loop watches.
class TerminationSignals : public QObject {
    Q_OBJECT
public:
    // The process's one instance; the first call installs the handlers.
    static TerminationSignals* instance();
    ~TerminationSignals() override;
    // Puts our handlers back when instance() was called. A library may install its own (the
    // database engine does on its first connection, and then shuts itself down on Ctrl+C while
    // the program goes on): call this after it.
    static void reinstall();

signals:
    void received(int signalNumber);

private:
    TerminationSignals();
    void drain();
    struct Impl;
    std::unique_ptr<Impl> d;
};

// For programs without an event loop during long work: holds the three termination signals
// pending (in every thread started afterwards too) until the work asks for them. Call first
// thing in main, before any library starts threads.
void holdTerminationSignals();
// The number of a held termination signal that has arrived, or 0.
int pendingTerminationSignal();

// ---- Miscellany ------------------------------------------------------------------------------
// The computer's name as the OS reports it (not lower-cased).
QString computerName();

// Shell "open" result codes, as the Windows shell reports them (values above 32 mean success).
enum ShellResult {
    ShellOk = 33,
    ShellFileNotFound = 2,
    ShellPathNotFound = 3,
    ShellAccessDenied = 5,
    ShellOutOfMemory = 8,
    ShellSharingViolation = 26,
    ShellNoAssociation = 31
};
// Opens a program (started detached, with arguments, in workingDir when given), a folder, a
// document, or an http://, https:// or mailto: link with the desktop's handler.
// Returns a ShellResult: missing file -> 2, missing folder or path -> 3, no permission -> 5,
// a document or link nothing could open -> 31, success -> 33.
int shellOpen(const QString& target, const QStringList& arguments = {}, const QString& workingDir = {});
// Checks a folder as the shell would before opening it, without opening anything:
// missing -> 3, exists but is not a folder -> 2, not readable or not enterable -> 5, fine -> 33.
int probeFolder(const QString& folder);

// Moves a folder (and everything below it) to the user's trash, or deletes it outright where
// there is no trash. True on success; false for a missing folder. A symbolic link is removed
// itself, never what it points to.
bool moveFolderToTrash(const QString& folder);

// Overwrites a file's bytes with zeros, waits until they are on the disk, then removes the file,
// so that what it held is not left in the file system's free space (where a file system rewrites
// a file's blocks in place; a copy-on-write one, or a flash drive's own remapping, may still keep
// former blocks). A symbolic link or anything but a plain file is refused. False, with the reason
// in `error`, when the file cannot be opened, written or removed; a file overwritten but not
// removed holds zeros only.
bool wipeFile(const QString& path, QString* error = nullptr);

// Writes the resource `resourcePath` (a Qt resource path such as ":/exe/email") to `target`
// byte for byte, making it executable (0755) when `executable` is set. True on success. The
// bytes go to a temporary file in the target's folder that then replaces the target, so a copy
// of the program that is running from `target` keeps running and readers never see half a file.
bool writeResourceToFile(const QString& resourcePath, const QString& target, bool executable);

// Puts the file `novo` in the place of `atual` in one rename, so that whoever opens `atual` finds
// the old file or the new one, never none. The old file stays under the name `guarda` (a second
// name of the same file; where the file system has none, it is renamed there just before, and for
// that moment `atual` is missing). The new file gets the old one's permissions, and its owner and
// group where the process may give them (root converting a server's database). False, with `erro`
// set, when the new file could not be put in place (the old one is then where it was).
bool replaceFileKeepingOld(const QString& novo, const QString& atual, const QString& guarda, QString* erro);

} // namespace platform
