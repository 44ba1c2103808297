#pragma once
// What every driver does first (no display needed, the programs' folder, the embedded engine set up
// from it) and its child mode: a measurement in a process of its own, so that each memory peak is
// its own.

#include "data/db.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace bench {

// Before the application object: the offscreen platform, unless QT_QPA_PLATFORM names another.
inline void offscreen() {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
}

// The programs' folder (settings, engine configuration): LISTAVO_BIN, else the build's bin/
// beside bench/bin/ where the drivers land.
inline QString binDir() {
    // A clean path: the engine finds its character sets only under one without "..".
    return qEnvironmentVariable("LISTAVO_BIN",
                                QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../../bin"));
}

// Points the embedded engine at the programs' folder (after the application object); returns the
// folder.
inline QString useEngine() {
    const QString bin = binDir();
    db::useEmbeddedConfig(bin);
    return bin;
}

// Connects `database` to `path` with the login of the programs' folder.
inline db::Database& connect(db::Database& database, const QString& path) {
    database.databaseName = path;
    database.login = db::loadLogin(binDir());
    database.connect();
    return database;
}

// What a child mode printed: its exit code, its output's first words, and its errors when they were
// not forwarded.
struct Child {
    int exitCode = -1;
    QStringList fields; // the output, trimmed, split at spaces
    QByteArray errors;
};

// This driver started again with `args` (a child mode) and waited for until it ends.
inline Child runChild(const QStringList& args,
                      QProcess::ProcessChannelMode channels = QProcess::SeparateChannels) {
    QProcess p;
    p.setProcessChannelMode(channels);
    p.start(QCoreApplication::applicationFilePath(), args);
    p.waitForFinished(-1);
    Child c;
    c.exitCode = p.exitCode();
    c.fields = QString::fromUtf8(p.readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
    if (channels == QProcess::SeparateChannels) c.errors = p.readAllStandardError();
    return c;
}

} // namespace bench
