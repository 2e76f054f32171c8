#pragma once
// The command line of a subcommand, read by CLI11: `--opt value` and
// `--opt=value`, each option at most once, -h/--help for every subcommand,
// and one style for a usage error (exit status 2):
//   veltrik-cli NAME: MESSAGE (veltrik-cli NAME --help lists the options)
#include "cli/Commands.h"

#include "common/Encoding.h"

#include <CLI/CLI.hpp>

#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>

namespace veltrik::cli {

// The subcommand `name` ("read", "db") as CLI11 reads it; `description` heads
// its --help.
class CommandLine {
public:
    CommandLine(std::string_view name, std::string description);

    CLI::App& App() { return app_; }
    // A value option, at most once: "--item FILE" or "--item=FILE"; a
    // positional where `names` is "FILE".
    template <typename T>
    CLI::Option* AddOption(CLI::App& app, const std::string& names, T& value, const std::string& valueName,
                           const std::string& help) {
        CLI::Option* option = app.add_option(names, value, help);
        return Once(option->type_name(option->get_positional() ? "" : valueName));
    }
    // A flag, at most once.
    CLI::Option* AddFlag(CLI::App& app, const std::string& names, bool& value, const std::string& help) {
        return Once(app.add_flag(names, value, help));
    }
    // --client-codepage NAME: one of the known numbers (1252, 949, ...).
    CLI::Option* AddClientCodePage(CLI::App& app, CodePage& page);

    // Reads args (args[0] is the subcommand's name). None when the command
    // is to run; else its exit status: 0 after --help printed the options on
    // `out`, 2 after a usage error on `err`.
    std::optional<int> Parse(const Arguments& args, std::ostream& out, std::ostream& err);
    // A usage error the parsing leaves to the command, in the same style;
    // returns 2.
    int UsageError(std::string_view message, std::ostream& err) const;

private:
    static CLI::Option* Once(CLI::Option* option);
    // "--json given twice" for CLI11's count mismatch of an option taken once.
    std::optional<std::string> GivenTwice() const;
    // The subcommand the error names: "veltrik-cli db push" once "push" is read.
    std::string CommandName() const;

    CLI::App app_;
};

} // namespace veltrik::cli
