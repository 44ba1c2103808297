/*
 * One call wires up both directions of transfer, import before export.
 */
#include "transfer/transfer.h"

#include "transfer/export/ligacao.h"
#include "transfer/import/fr_importar.h"

namespace transfer {
void registerTransfer() {
    registerImportPage();
    exportacao::registraExportacao();
}
} // namespace transfer
