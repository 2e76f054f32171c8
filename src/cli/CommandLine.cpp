/*
 * Registers a subcommand's options with CLI11, parses its arguments and turns the outcome into an
 * exit status, or into none when the command is to run. Options must be added before Parse, which
 * writes into the variables bound to them. Options added through this class pass through Once, so
 * a repeat makes the parse throw; GivenTwice then looks for the option to name. GivenTwice and
 * CommandName both walk from app_ down the subcommands chosen so far, so what they report depends
 * on how far the parse came.
 */
#include "cli/CommandLine.h"

#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace veltrik::cli {

CommandLine::CommandLine(std::string_view name, std::string description)
    : app_(std::move(description), "veltrik-cli " + std::string(name)) {}

CLI::Option* CommandLine::Once(CLI::Option* option) {
    // CLI11 lets a flag be given again (the last counts); here no option may be.
    return option->multi_option_policy(CLI::MultiOptionPolicy::Throw);
}

// The callback holds page by reference until Parse runs, so page must outlive the parsing; it
// keeps its value when the option is absent. The check runs before the callback, which is why the
// callback may dereference the lookup unasked.
CLI::Option* CommandLine::AddClientCodePage(CLI::App& app, CodePage& page) {
    // For CLI11 an empty string means the value is accepted; other text becomes the error.
    const CLI::Validator known(
        [](std::string& number) -> std::string {
            if (CodePageOfNumber(number)) return {};
            return "unknown code page \"" + number + "\" (known: " + CodePageNumbers() + ")";
        },
        "", "code page");
    CLI::Option* option = app.add_option_function<std::string>(
        "--client-codepage", [&page](const std::string& number) { page = *CodePageOfNumber(number); },
        "the code page of the client's texts (" + CodePageNumbers() +
            "; default 1252); resource names are always CP949");
    return Once(option->type_name("NAME")->check(known));
}

std::string CommandLine::CommandName() const {
    std::string name = app_.get_name();
    // Follows the first chosen subcommand at each level and ends where none is: "veltrik-cli db"
    // becomes "veltrik-cli db push".
    for (const CLI::App* sub = &app_; sub;) {
        const std::vector<CLI::App*> chosen = sub->get_subcommands();
        sub = chosen.empty() ? nullptr : chosen.front();
        if (sub) name += " " + sub->get_name();
    }
    return name;
}

// Positionals and options taking several values may count above one rightly, so both are passed
// over. With none found, Parse falls back on CLI11's own message.
std::optional<std::string> CommandLine::GivenTwice() const {
    for (const CLI::App* app = &app_; app;) {
        for (const CLI::Option* option : app->get_options())
            if (!option->get_positional() && option->get_expected_max() <= 1 && option->count() > 1)
                return option->get_name() + " given twice";
        const std::vector<CLI::App*> chosen = app->get_subcommands();
        app = chosen.empty() ? nullptr : chosen.front();
    }
    return std::nullopt;
}

std::optional<int> CommandLine::Parse(const Arguments& args, std::ostream& out, std::ostream& err) {
    // CLI11 takes the arguments from the back.
    std::vector<std::string> rest;
    // args.rend() - 1 leaves out args[0]: {"check", "--json", "a"} becomes {"a", "--json"}. The
    // size test keeps an empty args from forming an invalid range.
    if (args.size() > 1) rest.assign(args.rbegin(), args.rend() - 1);
    try {
        app_.parse(rest);
    } catch (const CLI::CallForHelp&) {
        out << app_.help(); // the subcommand chosen, where one is
        return 0;
    } catch (const CLI::ArgumentMismatch& e) {
        // This handler and the help one must precede ParseError, their base class, which would
        // otherwise take both.
        return UsageError(GivenTwice().value_or(e.what()), err);
    } catch (const CLI::ParseError& e) {
        return UsageError(e.what(), err);
    }
    return std::nullopt;
}

int CommandLine::UsageError(std::string_view message, std::ostream& err) const {
    const std::string name = CommandName();
    err << name << ": " << message << " (" << name << " --help lists the options)\n";
    return 2;
}

} // namespace veltrik::cli
