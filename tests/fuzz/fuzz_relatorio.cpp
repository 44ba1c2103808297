// A result report as the runner's window receives it (UTF-16 text) and sorts its failures.
#include "runner/queue_run.h"
#include "runner/report.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString texto = QString::fromUtf16(reinterpret_cast<const char16_t*>(data), qsizetype(size / 2));
    report::parse(texto);
    runner::recusaDe(texto);
    return 0;
}
