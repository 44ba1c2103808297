// `email`: "config" shows the SMTP settings; any other first argument is a recipient to send to.
#include "sender/programa.h"

int main(int argc, char** argv) {
    if (argc < 2 || argv[1][0] == '\0') return 0; // nothing to do, and no window
    return sender::programa(argc, argv);
}
