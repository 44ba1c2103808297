/*
 * Registers the contact list first, then the address labels.
 */
#include "reports/reports.h"

#include "reports/labels/etiquetas.h"
#include "reports/report/listagem.h"

namespace reports {
void registerReports() {
    registerContactList();
    etiquetas::registerLabels();
}
} // namespace reports
