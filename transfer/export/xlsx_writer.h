#pragma once
// The .xlsx export through libxlsxwriter: one worksheet, every value a text cell from A1 with the
// text number format "@", like the .xls. Written in libxlsxwriter's constant-memory mode (rows go
// to a temporary file as they come), so a large list does not grow the program.
//
// Limits: 1,048,576 rows, 16,384 columns, 32,767 characters per cell; more is refused.

#include "transfer/export/tabela.h"

#include <QString>

namespace exportacao {

// Writes the workbook to the file `caminho` (created or replaced). On failure returns false with
// the reason, in Portuguese, in `erro`.
bool escreveXlsx(const QString& caminho, const Tabela& tabela, const QString& nomePlanilha, QString* erro);

} // namespace exportacao
