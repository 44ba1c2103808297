#pragma once
// The `email` program after its command line was found not empty.

namespace sender {
int programa(int argc, char** argv);
}
