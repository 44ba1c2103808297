#include "shell/application.h"

#include "data/db.h"
#include "shell/messages.h"

namespace shell {

Application::Application(int& argc, char** argv) : QApplication(argc, argv) {}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const db::Error& e) {
        showUnhandledError(e.text());
    } catch (const std::exception& e) {
        showUnhandledError(QString::fromLocal8Bit(e.what()));
    }
    return false;
}

void showUnhandledError(const QString& text) {
    // A box opened from inside another error box's loop would pile up; the first one says it.
    static bool showing = false;
    if (showing) return;
    showing = true;
    try {
        shell::Avisa_Se(true, text, nullptr, shell::MessageKind::Erro);
    } catch (...) {
    }
    showing = false;
}

} // namespace shell
