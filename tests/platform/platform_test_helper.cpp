// Test helper for platform_test. Modes:
//   lock <name>                 take the instance lock, print "locked" or "busy", then keep running
//   listen <class> <title>      publish a window endpoint, print "listening" or "refused", then print
//                               "forward" for every bring-forward and "text:<hex utf-8>" per report
//   send <class> <title> <hex>  send the utf-8 text (hex) as a report; exit 0 when answered, else 1
//   sleep                       keep running
//   terminate <program file>    end the processes of that program file; prints "returned" only if
//                               the call came back
//   probe <folder>              print the folder's shell result code
//   args <out file> [args...]   write the working folder and the arguments to the file, one a line
#include "platform/platform.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <cstdio>

namespace {

void say(const QByteArray& line) {
    std::fputs((line + '\n').constData(), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    const QString mode = a.value(1);

    if (mode == QLatin1String("lock")) {
        auto* lock = new platform::InstanceLock(a.value(2));
        say(lock->tryAcquire() && lock->isHeld() ? "locked" : "busy");
        return app.exec();
    }
    if (mode == QLatin1String("listen")) {
        auto* endpoint = new platform::WindowEndpoint(a.value(2), a.value(3), &app);
        QObject::connect(endpoint, &platform::WindowEndpoint::bringForwardRequested, [] { say("forward"); });
        QObject::connect(endpoint, &platform::WindowEndpoint::copyDataReceived,
                         [](const QString& text) { say("text:" + text.toUtf8().toHex()); });
        if (!endpoint->listen()) {
            say("refused");
            return 2;
        }
        say("listening");
        return app.exec();
    }
    if (mode == QLatin1String("send")) {
        const QString text = QString::fromUtf8(QByteArray::fromHex(a.value(4).toLatin1()));
        return platform::sendCopyData(a.value(2), a.value(3), text, 60000) ? 0 : 1;
    }
    if (mode == QLatin1String("sleep")) {
        say("sleeping");
        return app.exec();
    }
    if (mode == QLatin1String("terminate")) {
        const bool ended = platform::terminateProcesses(a.value(2));
        say(ended ? "returned true" : "returned false");
        return 3;
    }
    if (mode == QLatin1String("probe")) {
        say(QByteArray::number(platform::probeFolder(a.value(2))));
        return 0;
    }
    if (mode == QLatin1String("args")) {
        QFile out(a.value(2));
        if (!out.open(QIODevice::WriteOnly)) return 1;
        out.write(QDir::currentPath().toUtf8() + '\n');
        for (const QString& arg : a.mid(3))
            out.write(arg.toUtf8() + '\n');
        return 0;
    }
    return 64;
}
