// An .xls as the import page reads it: our own reading of the compound file in this process,
// FreeXL in a child process as carregaXls runs it, and the child's answer decoded here. Set
// LISTAVO_FUZZ_XLS_DIRETO=1 to run FreeXL in this process instead (to look at its own faults).
#include "arquivo.h"
#include "platform/platform.h"
#include "transfer/import/xls.h"

#include <cstdlib>
#include <string>
#ifdef LISTAVO_LIBFUZZER
#include <sanitizer/common_interface_defs.h>
#endif

namespace {
[[maybe_unused]] void semArtefato() {}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    importacao::leGlobaisXls(bytes);
    importacao::decodificaXls(bytes);
    const std::string arquivo = QFile::encodeName(arquivoDaEntrada(data, size, "entrada.xls")).toStdString();
    static const bool direto = std::getenv("LISTAVO_FUZZ_XLS_DIRETO") != nullptr;
    if (direto) {
        importacao::decodificaXls(importacao::extraiXls(arquivo));
        return 0;
    }
    // FreeXL's own faults end the child (that is what the child is for): there they must not be
    // taken for findings of this process, which goes on to decode whatever came back.
    const platform::IsolatedRun run = platform::runIsolated([&arquivo] {
#ifdef LISTAVO_LIBFUZZER
        __sanitizer_set_death_callback(semArtefato);
#endif
        return importacao::extraiXls(arquivo);
    });
    importacao::decodificaXls(std::string_view(run.output.constData(), size_t(run.output.size())));
    return 0;
}
