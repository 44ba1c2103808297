/*
 * Passes the command line to runner::runLogProgram and returns its result.
 */
#include "runner/log_window.h"

int main(int argc, char** argv) {
    return runner::runLogProgram(argc, argv);
}
