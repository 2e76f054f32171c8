/*
 * Picks the subcommand from the first argument and returns its exit status. A missing or unknown
 * command prints the usage to standard error and gives 2; asked-for help goes to standard output
 * and gives 0.
 */
#include "cli/Commands.h"

#include <cstdio>
#include <exception>
#include <ios>
#include <string_view>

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
    // The streams are read and written in large blocks, not a character at
    // a time through the C library.
    std::ios::sync_with_stdio(false);
    try {
        // The shifted arguments put the command's name where a program's own name would stand.
        if (command == "generate") return veltrik::cli::RunGenerate(argc - 1, argv + 1);
        if (command == "read") return veltrik::cli::RunRead(argc - 1, argv + 1);
        if (command == "check") return veltrik::cli::RunCheck(argc - 1, argv + 1);
        if (command == "db") return veltrik::cli::RunDb(argc - 1, argv + 1);
    } catch (const std::exception& e) {
        // Reached by exceptions the command did not handle itself.
        std::fprintf(stderr, "veltrik-cli: %s\n", e.what());
        return 1;
    }
    std::fprintf(stderr, "veltrik-cli: unknown command \"%.*s\"\n", static_cast<int>(command.size()), command.data());
    std::fputs(veltrik::cli::UsageText(), stderr);
    return 2;
}
