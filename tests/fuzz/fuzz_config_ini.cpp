// "config.ini" as the main program reads it at start-up.
#include "arquivo.h"
#include "shell/config_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QStringList linhas;
    if (shell::readLines(arquivoDaEntrada(data, size, "config.ini"), linhas) && !linhas.isEmpty())
        shell::databaseFilePresent(linhas.first());
    return 0;
}
