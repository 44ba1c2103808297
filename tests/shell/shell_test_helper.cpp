// The main program's start-up with every message printed (and answered "Não") instead of shown.
// Lines on standard output: "MSG\t<kind>\t<title>\t<text with CR as \r>", "ENDPOINT\t<1 when the
// bring-forward endpoint listens, else 0>", "SHOWN\t<title label>\t<x>,<y>", "FORWARD",
// "ALIVE" (after a bring-forward request with --reload-on-forward), "PENDING" (with --pending).
// Arguments: "--close" closes the main window once shown; "--reload-on-forward" reopens every
// lookup list on each bring-forward request, with no handler of its own for a database error;
// "--pending" leaves a telephone and a category link uncommitted under the new-contact key, as
// an open contact editor does.
#include "platform/platform.h"
#include "shell/application.h"
#include "shell/messages.h"
#include "shell/modulos.h"
#include "shell/principal.h"
#include "shell/shared.h"
#include "shell/startup.h"

#include <QLabel>
#include <QTimer>
#include <cstdio>

static void say(const QString& line) {
    // Flushed at once: the process may be ended right after without any cleanup.
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

int main(int argc, char** argv) {
    shell::Application app(argc, argv);
    const bool closeWhenShown = app.arguments().contains(QStringLiteral("--close"));
    const bool reloadOnForward = app.arguments().contains(QStringLiteral("--reload-on-forward"));
    const bool pending = app.arguments().contains(QStringLiteral("--pending"));
    shell::testing::setMessageResponder([](const shell::ShownMessage& m) {
        QString text = m.text;
        text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
        say(QStringLiteral("MSG\t%1\t%2\t%3").arg(int(m.kind)).arg(m.title, text));
        return false;
    });
    return shell::runMainProgram(app, [closeWhenShown, reloadOnForward, pending](TFPrincipal& w) {
        QObject::connect(&w, &TFPrincipal::broughtForward, [reloadOnForward] {
            say(QStringLiteral("FORWARD"));
            if (!reloadOnForward) return;
            // As a user's action: its own event, after the request was answered.
            QTimer::singleShot(0, [] {
                QTimer::singleShot(0, [] { say(QStringLiteral("ALIVE")); });
                shell::Registro()->SQL_Open_Combos(QString());
            });
        });
        if (pending) {
            Dm()->DmContatos_Telefones.Insere_Altera(false, false, -1, 0, 1, QString(), QStringLiteral("P"),
                                                     QStringLiteral("pendente"));
            const int categoria =
                Dm()->DmCategorias.Insere_Altera(false, true, false, -1, QStringLiteral("Pendente"));
            Dm()->DmContatos_Categorias.Insere_Altera(false, false, -1, categoria, 0);
            say(QStringLiteral("PENDING"));
        }
        say(QStringLiteral("ENDPOINT\t%1").arg(w.endpoint() && w.endpoint()->isListening() ? 1 : 0));
        say(QStringLiteral("SHOWN\t%1\t%2,%3").arg(w.LbTitulo->text()).arg(w.pos().x()).arg(w.pos().y()));
        if (closeWhenShown) w.close();
    });
}
