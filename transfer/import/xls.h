#pragma once
// Excel 97-2003 workbooks (.xls, BIFF) through FreeXL: the first worksheet's used range, found by
// scanning the cells (a workbook's stated dimensions are only an upper bound). Empty and error
// cells are empty; numbers and dates as celulas.h formats them. A workbook that cannot be read,
// or is protected by a password, is refused with the reason.

#include "transfer/import/tabela.h"

namespace importacao {

Leitura carregaXls(const QString& arquivo);

} // namespace importacao
