#include "sender/janelas.h"

#include "compose/spool.h"
#include "sender/configuracoes.h"
#include "sender/envio.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>

extern "C" Q_DECL_EXPORT int listavo_email_janelas(int argc, char** argv) {
    QStringList args;
    for (int i = 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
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
        sender::Envio envio(pasta, args);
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
