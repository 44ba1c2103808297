#pragma once
// Memory figures of a process from the kernel's status file, for the benchmarks' reports.

#include <QByteArray>
#include <QFile>
#include <QString>

// A "kB" field of /proc/<pid>/status ("VmRSS", "VmHWM"; pid 0 = this process), or -1 when it
// cannot be read.
inline qint64 procStatusKb(const char* field, qint64 pid = 0) {
    QFile f(pid ? QStringLiteral("/proc/%1/status").arg(pid) : QStringLiteral("/proc/self/status"));
    if (!f.open(QIODevice::ReadOnly)) return -1;
    const QByteArray key = QByteArray(field) + ':';
    for (const QByteArray& line : f.readAll().split('\n'))
        if (line.startsWith(key)) return line.mid(key.size()).trimmed().split(' ').value(0).toLongLong();
    return -1;
}

// Starts the peak (VmHWM) again from the present resident size, so that a command's own peak can
// be read afterwards; false when the kernel does not allow it.
inline bool resetPeakKb() {
    QFile f(QStringLiteral("/proc/self/clear_refs"));
    if (!f.open(QIODevice::WriteOnly)) return false;
    return f.write("5") == 1;
}
