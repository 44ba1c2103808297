// The XML parts of an .ods: content.xml, with the active table named by the same input read as
// settings.xml.
#include "transfer/import/pacote.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray xml(reinterpret_cast<const char*>(data), qsizetype(size));
    importacao::leOds(xml, importacao::tabelaAtivaOds(xml));
    return 0;
}
