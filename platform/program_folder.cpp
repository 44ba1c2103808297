#include "platform/program_folder.h"

#include <QFile>
#include <QFileInfo>

#include <climits>
#include <unistd.h>

namespace platform {

QString programFolder() {
    char buf[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0) return {};
    return QFileInfo(QFile::decodeName(QByteArray(buf, int(n)))).absolutePath();
}

} // namespace platform
