#include "reports/reports.h"

namespace reports {
void registerReports() {}
} // namespace reports
