#pragma once
// Excel 97-2003 workbooks (.xls, BIFF) through FreeXL: the active worksheet (the workbook window
// record's selected tab; the first worksheet when none is recorded), or the one asked for by its
// place among the worksheets, over its used range, found by scanning the cells (a workbook's
// stated dimensions are only an upper bound). Empty and error cells are empty; numbers and dates
// as celulas.h formats them.
//
// FreeXL reads no formula: a formula cell gives the result the workbook stored with it (a number,
// a date, a text or a truth value), read from the sheet's own records here. A workbook protected
// by a password, or an encrypted Office document of any kind in a compound file (an .xlsx saved
// with a password), is refused as such; one FreeXL cannot open is refused as unreadable, with
// FreeXL's reason, and as too big only when its stated size is past what may be read.
//
// FreeXL has crashed and has allocated hundreds of megabytes on small crafted files, so it runs
// in a short-lived child process (platform::runIsolated) with a memory limit; the child hands
// back the cells in a plain encoding that this side checks as it would any outside input. A
// crash or a refusal there is a refusal of the file, with nothing read. The records read here
// are read in the child too, each checked against the stream's bounds.

#include "transfer/import/tabela.h"

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace importacao {

// Files larger than this are refused before FreeXL sees them.
constexpr qint64 Max_Bytes_Xls = 128LL * 1024 * 1024;

Leitura carregaXls(const QString& arquivo, int planilha = Planilha_Ativa);

// What the workbook globals say, from a compound file's bytes. `valido` is false when the bytes
// hold no readable workbook stream (nor an encrypted package).
struct GlobaisXls {
    bool valido = false;
    int abaAtiva = 0;   // the selected tab (0 when no window record gives one), among all sheets
    bool senha = false; // a FILEPASS record, or an encrypted package
    bool biff8 = true;  // BIFF8 (Excel 97 and later); else BIFF5, with 8-bit texts
    bool data1904 = false;
    struct Folha {
        std::string nome; // UTF-8
        size_t posicao = 0; // its BOF in the workbook stream
        int tipo = 0;       // 0 worksheet, 1 macro sheet, 2 chart, 6 VB module
    };
    std::vector<Folha> folhas;       // every sheet, in tab order
    std::vector<uint16_t> formatoXf; // each cell format's number format
    std::map<int, std::u16string> formatos;
};
GlobaisXls leGlobaisXls(std::string_view arquivo);

// The child's side (no Qt): the file read with FreeXL (and the formula results from its records)
// into the encoding decodificaXls reads. `planilha` as for carregaXls.
std::string extraiXls(const std::string& caminho, int planilha = Planilha_Ativa);
// The table from that encoding; a damaged or truncated encoding is refused.
Leitura decodificaXls(std::string_view dados);

} // namespace importacao
