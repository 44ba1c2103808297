// The main program's start-up with the backup copies (the real start-up code), its messages
// printed instead of shown. Lines: "MSG\t<kind>\t<text with CR as \r>", "SHOWN\t<pid>",
// "COPIA\t<1 or 0>". Arguments: "--copia" makes a copy from the menu's window once shown;
// "--restaura" restores the newest copy from the menu's window (the question answered "Sim"),
// which restarts the program; "--close" closes the window once done. Every line also goes to the
// file named by LISTAVO_TESTE_SAIDA: the restarted program has no standard output of the test's.
// A start without arguments closes once shown when LISTAVO_TESTE_FECHAR is set.
#include "shell/application.h"
#include "shell/copias/copias.h"
#include "shell/copias/estacao.h"
#include "shell/copias/janela_copia.h"
#include "shell/copias/janela_restaurar.h"
#include "shell/messages.h"
#include "shell/principal.h"
#include "shell/startup.h"

#include <QFile>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <cstdio>

static void say(const QString& line) {
    // Flushed at once: the process may be ended right after without any cleanup.
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
    if (qEnvironmentVariableIsSet("LISTAVO_TESTE_SAIDA")) {
        QFile f(qEnvironmentVariable("LISTAVO_TESTE_SAIDA"));
        if (f.open(QIODevice::Append)) f.write(bytes);
    }
}

// Runs `act` on the next modal window once it shows.
static void naJanela(std::function<void(QWidget*)> act) {
    auto* timer = new QTimer;
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        QWidget* w = QApplication::activeModalWidget();
        if (!w || !w->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        act(w);
    });
    timer->start(20);
}

int main(int argc, char** argv) {
    shell::Application app(argc, argv);
    const QStringList args = app.arguments();
    const bool fecha = args.contains(QStringLiteral("--close")) ||
                       (args.size() == 1 && qEnvironmentVariableIsSet("LISTAVO_TESTE_FECHAR"));
    const bool copia = args.contains(QStringLiteral("--copia"));
    const bool restaura = args.contains(QStringLiteral("--restaura"));
    shell::testing::setMessageResponder([restaura](const shell::ShownMessage& m) {
        QString text = m.text;
        text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
        say(QStringLiteral("MSG\t%1\t%2").arg(int(m.kind)).arg(text));
        return restaura;
    });
    copias::registerCopias();
    return shell::runMainProgram(app, [=](TFPrincipal& w) {
        say(QStringLiteral("SHOWN\t%1").arg(QCoreApplication::applicationPid()));
        if (copia) {
            naJanela([&w, fecha](QWidget* janela) {
                auto* j = qobject_cast<TFCopia*>(janela);
                j->BtCopiar->click();
                QObject::connect(&copias::Copiador::instancia(), &copias::Copiador::terminou, j,
                                 [j, &w, fecha] {
                                     say(QStringLiteral("COPIA\t%1")
                                             .arg(copias::Copiador::instancia().resultado().ok ? 1 : 0));
                                     j->BtFechar->click();
                                     if (fecha) w.close();
                                 });
            });
            w.findChild<QAction*>(QStringLiteral("MiCopia_Seguranca"))->trigger();
            return;
        }
        if (restaura) {
            naJanela([](QWidget* janela) {
                auto* j = qobject_cast<TFRestaurar*>(janela);
                j->GrCopias->selectRow(0);
                j->BtRestaurar->click();
            });
            w.findChild<QAction*>(QStringLiteral("MiRestaurar_Copia"))->trigger();
            return;
        }
        if (fecha) w.close();
    });
}
