#include "sender/programa.h"

#include "compose/spool.h"
#include "platform/program_folder.h"
#include "sender/envio.h"
#include "sender/janelas.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLibrary>
#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace sender {

namespace {

// Windows are needed only for the settings dialog, for a report shown in a message box, and when
// the settings are missing; a plain sending run starts faster without the window system.
bool precisaJanelas(const QStringList& args, const QString& configPath) {
    QFile config(configPath);
    return args.value(0) == QLatin1String("config") || args.value(1) == QLatin1String("show") ||
           !config.open(QIODevice::ReadOnly);
}

int semJanelas(QCoreApplication& app, const QString& pasta, const QStringList& args) {
    QTimer::singleShot(1, &app, [&] {
        Envio envio(pasta, args);
        envio.executar();
        QCoreApplication::exit(0);
    });
    return app.exec();
}

} // namespace

int programa(int argc, char** argv) {
    iniciarPrazo(prazoProcessoMs());
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // A plain sending run needs no application object and no event loop: it builds, sends and
    // reports in one go, and starts sooner without them.
    const QString pasta = platform::programFolder();
    if (!pasta.isEmpty() && !precisaJanelas(args, QDir(pasta).filePath(spool::ConfigMail))) {
        {
            Envio envio(pasta, args);
            envio.executar();
        }
        // The report is out and nothing is left to write: end without running every library's
        // exit handlers and destructors, which a short sending run would otherwise pay for.
        std::fflush(nullptr);
        std::_Exit(0);
    }
    QLibrary modulo(QDir(pasta.isEmpty() ? QStringLiteral(".") : pasta)
                        .filePath(QStringLiteral(LISTAVO_EMAIL_JANELAS_ARQUIVO)));
    auto janelas = reinterpret_cast<int (*)(int, char**)>(modulo.resolve(LISTAVO_EMAIL_JANELAS_SIMBOLO));
    if (janelas) return janelas(argc, argv);
    // Without the windows module there is no dialog to show: a run goes on as if the dialog had
    // been closed (its report says the settings were not found) and "show" shows nothing.
    if (args.value(0) == QLatin1String("config")) return 0;
    QCoreApplication app(argc, argv);
    return semJanelas(app, pasta.isEmpty() ? QCoreApplication::applicationDirPath() : pasta, args);
}

} // namespace sender
