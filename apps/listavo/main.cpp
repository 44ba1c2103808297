// listavo: the contact manager.
#include "compose/editor/editor.h"
#include "contacts/duplicates/duplicados.h"
#include "contacts/fr_contatos.h"
#include "contacts/titular/acoes.h"
#include "reports/reports.h"
#include "shell/application.h"
#include "shell/copias/copias.h"
#include "shell/startup.h"
#include "transfer/transfer.h"

// Sets up the application object, runs the registration calls of the contact, transfer, report,
// editor and copy modules, then hands over to the shell, whose return value becomes the exit
// status.
int main(int argc, char** argv) {
    // A local of main, so it is destroyed only after runMainProgram has returned.
    shell::Application app(argc, argv);
    contacts::registerPages();
    contacts::registerDuplicados();
    contacts::registerTitular();
    transfer::registerTransfer();
    reports::registerReports();
    compose::registerEditor();
    copias::registerCopias();
    return shell::runMainProgram(app);
}
