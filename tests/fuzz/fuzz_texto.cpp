// A text or CSV file as the import page reads it (a spreadsheet inside is handed to its reader).
#include "arquivo.h"
#include "transfer/import/texto.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    importacao::carregaTexto(arquivoDaEntrada(data, size, "entrada.csv"));
    return 0;
}
