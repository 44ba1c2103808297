#include "transfer/transfer.h"

#include "transfer/import/fr_importar.h"

namespace transfer {
void registerTransfer() {
    registerImportPage();
}
} // namespace transfer
