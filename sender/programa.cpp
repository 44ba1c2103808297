#include "sender/programa.h"

#include "compose/spool.h"
#include "sender/configuracoes.h"
#include "sender/envio.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMessageBox>
#include <QTimer>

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
    {
        QCoreApplication probe(argc, argv);
        const QString pasta = QCoreApplication::applicationDirPath();
        if (!precisaJanelas(args, QDir(pasta).filePath(spool::ConfigMail)))
            return semJanelas(probe, pasta, args);
    }
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("E-mail"));
    const QString pasta = QApplication::applicationDirPath();
    const QString configPath = QDir(pasta).filePath(spool::ConfigMail);

    QTimer::singleShot(1, &app, [&] {
        if (args.value(0) == QLatin1String("config")) {
            TFConfiguracoes dialog(configPath, nullptr);
            dialog.exec();
            QApplication::exit(0);
            return;
        }
        Envio envio(pasta, args);
        envio.pedirConfiguracoes = [&](QStringList* linhas) {
            TFConfiguracoes dialog(configPath, linhas);
            dialog.exec();
            return dialog.confirmou;
        };
        envio.mostrarMensagem = [](const QString& msg) {
            QMessageBox box(QMessageBox::NoIcon, QStringLiteral("E-mail"), msg);
            box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
            box.exec();
        };
        envio.executar();
        QApplication::exit(0);
    });
    return app.exec();
}

} // namespace sender
