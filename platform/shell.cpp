#include "platform/platform.h"

#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QSysInfo>
#include <QUrl>

#include <array>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

enum class FolderState { Ok, Missing, NotAFolder, NoAccess };

// What the shell reports for each state of a folder it is asked to open.
constexpr std::array<std::pair<FolderState, int>, 4> kFolderResults{{
    {FolderState::Ok, ShellOk},
    {FolderState::Missing, ShellPathNotFound},
    {FolderState::NotAFolder, ShellFileNotFound},
    {FolderState::NoAccess, ShellAccessDenied},
}};

int resultFor(FolderState state) {
    for (const auto& [s, code] : kFolderResults)
        if (s == state) return code;
    return ShellPathNotFound;
}

FolderState folderState(const QString& folder) {
    if (folder.isEmpty()) return FolderState::Missing;
    const QByteArray path = QFile::encodeName(folder);
    struct stat st {};
    if (::stat(path.constData(), &st) != 0)
        return errno == EACCES ? FolderState::NoAccess : FolderState::Missing; // ENOENT, ENOTDIR
    if (!S_ISDIR(st.st_mode)) return FolderState::NotAFolder;
    // Opening a folder means listing it and entering it.
    if (::faccessat(AT_FDCWD, path.constData(), R_OK | X_OK, AT_EACCESS) != 0) return FolderState::NoAccess;
    DIR* dir = ::opendir(path.constData());
    if (!dir) return FolderState::NoAccess;
    ::closedir(dir);
    return FolderState::Ok;
}

bool isLink(const QString& target) {
    static const char* const schemes[] = {"http:", "https:", "mailto:", "file:"};
    for (const char* scheme : schemes)
        if (target.startsWith(QLatin1String(scheme), Qt::CaseInsensitive)) return true;
    return false;
}

// The desktop's handler for a link or document; without a GUI application the platform plugin
// is not there to ask, so xdg-open does the same job.
bool openWithDesktop(const QUrl& url) {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return QDesktopServices::openUrl(url);
    return QProcess::startDetached(QStringLiteral("xdg-open"), {url.toString(QUrl::FullyEncoded)});
}

} // namespace

QString computerName() {
    return QSysInfo::machineHostName();
}

int probeFolder(const QString& folder) {
    return resultFor(folderState(folder));
}

int shellOpen(const QString& target, const QStringList& arguments, const QString& workingDir) {
    if (target.isEmpty()) return ShellFileNotFound;
    if (isLink(target)) return openWithDesktop(QUrl(target)) ? ShellOk : ShellNoAssociation;

    // The shell ignores trailing blanks of a file name ("Email.exe " names Email.exe).
    QString path = target;
    if (!QFileInfo::exists(path) && QFileInfo::exists(path.trimmed())) path = path.trimmed();

    const QFileInfo info(path);
    if (info.isDir()) {
        const int probe = probeFolder(path);
        if (probe != ShellOk) return probe;
        return openWithDesktop(QUrl::fromLocalFile(info.absoluteFilePath())) ? ShellOk : ShellNoAssociation;
    }
    if (!info.exists()) {
        const int parent = probeFolder(info.absolutePath());
        return parent == ShellOk             ? ShellFileNotFound
               : parent == ShellAccessDenied ? ShellAccessDenied
                                             : ShellPathNotFound;
    }
    if (info.isExecutable()) {
        return QProcess::startDetached(info.absoluteFilePath(), arguments, workingDir) ? ShellOk
                                                                                       : ShellAccessDenied;
    }
    if (!info.isReadable()) return ShellAccessDenied;
    // A document: its associated program opens it.
    return openWithDesktop(QUrl::fromLocalFile(info.absoluteFilePath())) ? ShellOk : ShellNoAssociation;
}

} // namespace platform
