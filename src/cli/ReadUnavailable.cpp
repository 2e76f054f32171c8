/*
 * Answers the read command with a notice on standard error and status 2.
 */
#include "cli/Commands.h"

#include <cstdio>

int RunRead(int, char**) {
    std::fputs("read: not available\n", stderr);
    return 2;
}
