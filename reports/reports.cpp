#include "reports/reports.h"

#include "reports/report/listagem.h"

namespace reports {
void registerReports() {
    registerContactList();
}
} // namespace reports
