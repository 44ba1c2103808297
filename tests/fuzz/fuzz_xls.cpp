// An .xls as the import page reads it: our own reading of the compound file in this process,
// FreeXL in the reader's child process, and the child's answer decoded here. Set
// LISTAVO_FUZZ_XLS_DIRETO=1 to run FreeXL in this process instead (to look at its own faults).
#include "arquivo.h"
#include "transfer/import/xls.h"

#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    importacao::leGlobaisXls(bytes);
    importacao::decodificaXls(bytes);
    const QString arquivo = arquivoDaEntrada(data, size, "entrada.xls");
    static const bool direto = std::getenv("LISTAVO_FUZZ_XLS_DIRETO") != nullptr;
    if (direto)
        importacao::decodificaXls(importacao::extraiXls(QFile::encodeName(arquivo).toStdString()));
    else
        importacao::carregaXls(arquivo);
    return 0;
}
