#pragma once
// The `email` program after its command line was found not empty.
class QApplication;

namespace sender {
int programa(QApplication& app);
}
