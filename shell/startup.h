#pragma once
// The main program's start-up in its fixed order: start-up object, single-instance test,
// application title, data modules, main window, event loop.

#include <QObject>
#include <functional>

class QApplication;
class TFPrincipal;

namespace shell {

// Runs the main program in `app` and returns its exit code. `afterShow`, when given, runs once
// the main window has been shown (automated tests use it to drive the running window).
int runMainProgram(QApplication& app, std::function<void(TFPrincipal&)> afterShow = {});

} // namespace shell
