#pragma once
// Excel 97-2003 workbooks (.xls, BIFF) through FreeXL: the active worksheet (the workbook window
// record's selected tab; the first sheet when none is recorded) over its used range, found by
// scanning the cells (a workbook's stated dimensions are only an upper bound). Empty and error
// cells are empty; numbers and dates as celulas.h formats them. A workbook that cannot be read,
// or is protected by a password, is refused with the reason.
//
// FreeXL has crashed and has allocated hundreds of megabytes on small crafted files, so it runs
// in a short-lived child process (platform::runIsolated) with a memory limit; the child hands
// back the cells in a plain encoding that this side checks as it would any outside input. A
// crash or a refusal there is a refusal of the file, with nothing read.

#include "transfer/import/tabela.h"

#include <string>
#include <string_view>

namespace importacao {

// Files larger than this are refused before FreeXL sees them.
constexpr qint64 Max_Bytes_Xls = 128LL * 1024 * 1024;

Leitura carregaXls(const QString& arquivo);

// What the workbook globals say, from a compound file's bytes: the selected tab (0 when no
// window record gives one) and whether the workbook is encrypted. `valido` is false when the
// bytes hold no readable workbook stream.
struct GlobaisXls {
    bool valido = false;
    int abaAtiva = 0;
    bool senha = false;
};
GlobaisXls leGlobaisXls(std::string_view arquivo);

// The child's side (no Qt): the file read with FreeXL into the encoding decodificaXls reads.
std::string extraiXls(const std::string& caminho);
// The table from that encoding; a damaged or truncated encoding is refused.
Leitura decodificaXls(std::string_view dados);

} // namespace importacao
