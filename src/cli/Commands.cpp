// The usage text, and the subcommands on the process's own streams.
#include "cli/Commands.h"

#include <iostream>

namespace veltrik::cli {

const char* UsageText() {
    return "usage: veltrik-cli generate [FILE]\n"
           "       veltrik-cli read [--item FILE] [--each-line]\n"
           "       veltrik-cli check [--data FOLDER] [--json] FILE...\n"
           "       veltrik-cli --help\n"
           "\n"
           "generate  reads a JSON array of item objects from FILE (none or \"-\": standard input),\n"
           "          generates them in order and writes a JSON array of results.\n"
           "read      reads an item database line (with --each-line: every line) from standard\n"
           "          input back into an item and writes it as JSON; --item FILE gives the item\n"
           "          the lines are read into.\n"
           "check     checks item database files as the server reads them, in the order given;\n"
           "          one line per problem, FILE:LINE: error|warning: message [code] (--json: an\n"
           "          array); --data FOLDER also looks the IDs up in its display-name tables.\n"
           "exit status: 0 success, 1 a generation failed (check: an error found), 2 bad input or usage\n";
}

int RunGenerate(int argc, char** argv) {
    return RunGenerate(Arguments(argv, argv + argc), std::cin, std::cout, std::cerr);
}
int RunRead(int argc, char** argv) { return RunRead(Arguments(argv, argv + argc), std::cin, std::cout, std::cerr); }
int RunCheck(int argc, char** argv) { return RunCheck(Arguments(argv, argv + argc), std::cin, std::cout, std::cerr); }

} // namespace veltrik::cli
