#include "reports/reports.h"

#include "reports/labels/etiquetas.h"

namespace reports {
void registerReports() {
    etiquetas::registerLabels();
}
} // namespace reports
