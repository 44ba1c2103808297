#pragma once
// The main program's application object. It is the last line against errors: a database error
// (or any other) that no handler caught ends the user's action with the default error box
// showing the error's own text, and the program goes on.

#include <QApplication>

namespace shell {

class Application : public QApplication {
    Q_OBJECT
public:
    Application(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};

// Shows an error that reached the event loop uncaught, as the default error box does.
void showUnhandledError(const QString& text);

} // namespace shell
