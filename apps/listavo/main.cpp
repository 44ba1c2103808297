// listavo: the contact manager.
#include "contacts/fr_contatos.h"
#include "shell/startup.h"

#include <QApplication>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    contacts::registerPages();
    return shell::runMainProgram(app);
}
