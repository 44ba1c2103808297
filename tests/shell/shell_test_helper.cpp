// The main program's start-up with every message printed (and answered "Não") instead of shown.
// Lines on standard output: "MSG\t<kind>\t<title>\t<text with CR as \r>", "SHOWN\t<title label>\t
// <x>,<y>", "FORWARD". With the argument "--close" the main window is closed once shown.
#include "shell/messages.h"
#include "shell/principal.h"
#include "shell/startup.h"

#include <QApplication>
#include <QLabel>
#include <cstdio>

static void say(const QString& line) {
    // Flushed at once: the process may be ended right after without any cleanup.
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool closeWhenShown = app.arguments().contains(QStringLiteral("--close"));
    shell::testing::setMessageResponder([](const shell::ShownMessage& m) {
        QString text = m.text;
        text.replace(QLatin1Char('\r'), QLatin1String("\\r"));
        say(QStringLiteral("MSG\t%1\t%2\t%3").arg(m.kind).arg(m.title, text));
        return false;
    });
    return shell::runMainProgram(app, [closeWhenShown](TFPrincipal& w) {
        QObject::connect(&w, &TFPrincipal::broughtForward, [] { say(QStringLiteral("FORWARD")); });
        say(QStringLiteral("SHOWN\t%1\t%2,%3").arg(w.LbTitulo->text()).arg(w.pos().x()).arg(w.pos().y()));
        if (closeWhenShown) w.close();
    });
}
