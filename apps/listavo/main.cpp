// listavo: the contact manager.
#include "shell/startup.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    return shell::runMainProgram(app);
}
