#include "cli/Commands.h"

#include <cstdio>
#include <exception>
#include <string_view>

namespace veltrik::cli {

const char* UsageText() {
    return "usage: veltrik-cli generate [FILE]\n"
           "       veltrik-cli read [--item FILE] [--each-line]\n"
           "       veltrik-cli --help\n"
           "\n"
           "generate  reads a JSON array of item objects from FILE (none or \"-\": standard input),\n"
           "          generates them in order and writes a JSON array of results.\n"
           "read      reads an item database line (with --each-line: every line) from standard\n"
           "          input back into an item and writes it as JSON; --item FILE gives the item\n"
           "          the lines are read into.\n"
           "exit status: 0 success, 1 a generation failed, 2 bad input or usage\n";
}

} // namespace veltrik::cli

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fputs(veltrik::cli::UsageText(), stderr);
        return 2;
    }
    const std::string_view command = argv[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::fputs(veltrik::cli::UsageText(), stdout);
        return 0;
    }
    try {
        if (command == "generate") return veltrik::cli::RunGenerate(argc - 1, argv + 1);
        if (command == "read") return RunRead(argc - 1, argv + 1);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "veltrik-cli: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "veltrik-cli: unknown command \"%.*s\"\n", static_cast<int>(command.size()), command.data());
    std::fputs(veltrik::cli::UsageText(), stderr);
    return 2;
}
