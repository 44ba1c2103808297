#pragma once
// The column choice, the printed contact list and the address labels, attached to the main
// window's menus and the contacts page's buttons.

namespace reports {
void registerReports();
} // namespace reports
