#include "transfer/transfer.h"

#include "transfer/export/ligacao.h"

namespace transfer {
void registerTransfer() {
    exportacao::registraExportacao();
}
} // namespace transfer
