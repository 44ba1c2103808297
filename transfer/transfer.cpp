#include "transfer/transfer.h"

namespace transfer {
void registerTransfer() {}
} // namespace transfer
