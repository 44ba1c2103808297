#include "sender/programa.h"

#include "compose/spool_text.h"
#include "platform/program_folder.h"
#include "platform/report_channel.h"
#include "sender/envio.h"
#include "runner/report_text.h"
#include "sender/janelas.h"

#include <cstdio>
#include <cstdlib>

namespace sender {

namespace {

// Windows are needed only for the settings dialog, for a report shown in a message box, and when
// the settings are missing; a plain sending run starts faster without the window system.
bool precisaJanelas(const Linhas& args, const std::string& configPath) {
    if ((!args.empty() && args[0] == "config") || (args.size() > 1 && args[1] == "show")) return true;
    std::FILE* f = std::fopen(configPath.c_str(), "rb");
    if (!f) return true;
    std::fclose(f);
    return false;
}

} // namespace

int programa(int argc, char** argv) {
    // Not wanted after all (the run was cancelled, or another line came first): no report.
    if (!platform::waitForTurn(report::AmbienteVez)) std::_Exit(0);
    iniciarPrazo(prazoProcessoMs());
    Linhas args;
    for (int i = 1; i < argc; ++i)
        args.push_back(spool::texto::validUtf8(argv[i]));
    // A plain sending run needs neither Qt nor an event loop: it builds, sends and reports in
    // one go, and starts sooner without loading them.
    const std::string pasta = platform::programFolder();
    if (!pasta.empty() && !precisaJanelas(args, pasta + "/" + spool::texto::ConfigMail)) {
        {
            Envio envio(pasta, args);
            envio.executar();
        }
        // The report is out and nothing is left to write: end without running every library's
        // exit handlers and destructors, which a short sending run would otherwise pay for.
        std::fflush(nullptr);
        std::_Exit(0);
    }
    const std::string aqui = pasta.empty() ? std::string(".") : pasta;
    auto janelas = reinterpret_cast<int (*)(int, char**)>(
        platform::moduleSymbol(aqui + "/" + LISTAVO_EMAIL_JANELAS_ARQUIVO, LISTAVO_EMAIL_JANELAS_SIMBOLO));
    if (janelas) return janelas(argc, argv);
    // Without the windows module there is no dialog to show: a run goes on as if the dialog had
    // been closed (its report says the settings were not found) and "show" shows nothing.
    if (!args.empty() && args[0] == "config") return 0;
    Envio envio(aqui, args);
    envio.executar();
    return 0;
}

} // namespace sender
