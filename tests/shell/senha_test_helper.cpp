// The main program's start-up with the access password typed in by the test. Arguments:
// --digitar "A|B|..." types each text into the login in turn and presses "Entrar" ("<fechar>"
// closes the window instead); --respostas "s,n,..." answers the questions in turn ("Não" when
// none is left). Prints "MSG\t<kind>\t<text>" for each message, "SHOWN" once the main window is
// shown (which is then closed), and "STUCK" when the login waits with nothing left to type.
#include "shell/messages.h"
#include "shell/principal.h"
#include "shell/senha.h"
#include "shell/startup.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cstdio>

static void say(const QString& line) {
    const QByteArray bytes = (line + QLatin1Char('\n')).toUtf8();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fflush(stdout);
}

static QString argumento(const QStringList& args, const QString& nome) {
    const qsizetype i = args.indexOf(nome);
    return i >= 0 && i + 1 < args.size() ? args[i + 1] : QString();
}

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const QStringList args = app.arguments();
    QStringList tentativas =
        argumento(args, QStringLiteral("--digitar")).split(QLatin1Char('|'), Qt::SkipEmptyParts);
    QStringList respostas =
        argumento(args, QStringLiteral("--respostas")).split(QLatin1Char(','), Qt::SkipEmptyParts);
    shell::testing::setMessageResponder([&respostas](const shell::ShownMessage& m) {
        say(QStringLiteral("MSG\t%1\t%2").arg(int(m.kind)).arg(m.text));
        return !respostas.isEmpty() && respostas.takeFirst() == QLatin1String("s");
    });
    auto* digitador = new QTimer(&app);
    digitador->setInterval(50);
    QObject::connect(digitador, &QTimer::timeout, [&tentativas] {
        auto* login = qobject_cast<TFLogin*>(QApplication::activeModalWidget());
        if (!login || !login->isVisible()) return;
        if (tentativas.isEmpty()) {
            say(QStringLiteral("STUCK"));
            std::_Exit(3);
        }
        const QString t = tentativas.takeFirst();
        if (t == QLatin1String("<fechar>")) {
            login->close();
            return;
        }
        login->EdSenha->clear();
        for (QChar c : t) {
            QKeyEvent k(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(login->EdSenha, &k);
        }
        login->BtConfirmar->click();
    });
    digitador->start();
    return shell::runMainProgram(app, [](TFPrincipal& w) {
        say(QStringLiteral("SHOWN"));
        w.close();
    });
}
