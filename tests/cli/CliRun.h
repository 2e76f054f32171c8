#pragma once
// Runs veltrik-cli's subcommands for the tests: in this process on string
// streams (RunCommand), or the built program through the shell (RunCli) for
// what only a process shows, the exit status of main and its own streams.
#include "cli/Commands.h"
#include "support/Files.h"
#include "support/TempDir.h"

#include <sys/wait.h>

#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace veltrik::test {

struct TCliRun {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// The subcommand args[0] ("generate", "read", "check" or "db", which has no
// password to give) with `input` as its standard input.
inline TCliRun RunCommand(const cli::Arguments& args, const std::string& input = {}) {
    std::istringstream in(input);
    std::ostringstream out, err;
    TCliRun run;
    if (args.at(0) == "generate")
        run.Status = cli::RunGenerate(args, in, out, err);
    else if (args.at(0) == "read")
        run.Status = cli::RunRead(args, in, out, err);
    else if (args.at(0) == "check")
        run.Status = cli::RunCheck(args, in, out, err);
    else if (args.at(0) == "db")
        run.Status = cli::RunDb(args, in, out, err, [](const std::string&) { return std::nullopt; });
    else
        throw std::invalid_argument("no subcommand " + args.at(0));
    run.Out = out.str();
    run.Err = err.str();
    return run;
}

// The built veltrik-cli: args is appended to the command line as it stands
// (already quoted); stdinText, when given, is the process's standard input.
inline TCliRun RunCli(const std::string& args, const std::string* stdinText = nullptr) {
    TempDir dir;
    std::string command = ShellQuote(VELTRIK_CLI_PATH) + " " + args;
    if (stdinText) {
        PutFile(dir / "in", *stdinText);
        command += " < " + ShellQuote(dir / "in");
    } else {
        command += " < /dev/null";
    }
    command += " > " + ShellQuote(dir / "out") + " 2> " + ShellQuote(dir / "err");
    TCliRun run;
    const int raw = std::system(command.c_str());
    run.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.Out = GetFile(dir / "out");
    run.Err = GetFile(dir / "err");
    return run;
}

} // namespace veltrik::test
