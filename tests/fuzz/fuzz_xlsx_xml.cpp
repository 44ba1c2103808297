// The XML parts of an .xlsx: the input is the worksheet, and also the shared strings, styles,
// workbook and relationships, so that each parser sees every input.
#include "transfer/import/pacote.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray xml(reinterpret_cast<const char*>(data), qsizetype(size));
    importacao::planilhaAtivaXlsx(xml, xml);
    importacao::leXlsx({}, {}, {}, {}, xml);
    importacao::leXlsx({}, {}, xml, xml, QByteArrayLiteral("<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"s\" s=\"1\">"
                                                           "<v>0</v></c></row></sheetData></worksheet>"));
    return 0;
}
