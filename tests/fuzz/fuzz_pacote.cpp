// A zip package as the import page reads it under the .xlsx filter (an .ods is recognised too).
#include "arquivo.h"
#include "transfer/import/pacote.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    importacao::carregaXlsx(arquivoDaEntrada(data, size, "entrada.xlsx"));
    return 0;
}
