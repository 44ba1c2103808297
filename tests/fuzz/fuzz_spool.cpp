// The spool's text files (recipient list, subject, text, attachments) as `log`, `email` and the
// editor read them: the Qt side and the side without Qt, which must read the same lines.
#include "compose/spool.h"
#include "compose/spool_text.h"

#include <QStringDecoder>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    QStringList semQt;
    for (const std::string& linha : spool::texto::decodeLines(bytes)) {
        spool::texto::toUtf16(linha);
        std::string cp;
        spool::texto::toWindows1252(linha, &cp);
        spool::texto::simplified(linha);
        QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::ConvertInitialBom);
        semQt << utf8.decode(QByteArrayView(linha.data(), qsizetype(linha.size())));
    }
    if (spool::decodeLines(QByteArray(bytes.data(), qsizetype(size))) != semQt) std::abort();
    return 0;
}
