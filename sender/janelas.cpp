/*
 * Runs the mail program's work when windows are needed, inside a Qt event loop. The entry point
 * either opens the settings dialog alone or builds an Envio, gives it callbacks for the dialog and
 * the message box, and lets it run.
 */
#include "sender/janelas.h"

#include "compose/spool.h"
#include "sender/configuracoes.h"
#include "sender/envio.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QTimer>

extern "C" Q_DECL_EXPORT int listavo_email_janelas(int argc, char** argv) {
    // Copied before QApplication is built, because its constructor may remove arguments it
    // recognises from argv.
    sender::Linhas args;
    for (int i = 1; i < argc; ++i)
        args.push_back(QString::fromLocal8Bit(argv[i]).toStdString());
    QApplication app(argc, argv);
    QApplication::setApplicationDisplayName(QStringLiteral("E-mail"));
    const QString pasta = QApplication::applicationDirPath();
    const QString configPath = QDir(pasta).filePath(spool::ConfigMail);

    // Deferred until app.exec() is running, since QApplication::exit has no effect before the loop
    // starts. The captured locals outlive the call because exec returns last.
    QTimer::singleShot(1, &app, [&] {
        if (!args.empty() && args[0] == "config") {
            TFConfiguracoes dialog(configPath, nullptr);
            dialog.exec();
            QApplication::exit(0);
            return;
        }
        sender::Envio envio(QFile::encodeName(pasta).toStdString(), args);
        envio.pedirConfiguracoes = [&](sender::Linhas* linhas) {
            QStringList lidas;
            TFConfiguracoes dialog(configPath, &lidas);
            dialog.exec();
            for (const QString& l : lidas)
                linhas->push_back(l.toStdString());
            // The lines are handed over even when the dialog was cancelled; this result tells
            // Carrega whether to use them.
            return dialog.confirmou;
        };
        envio.mostrarMensagem = [](const std::string& msg) {
            QMessageBox box(QMessageBox::NoIcon, QStringLiteral("E-mail"), QString::fromStdString(msg));
            box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
            box.exec();
        };
        envio.executar();
        QApplication::exit(0);
    });
    return app.exec();
}
