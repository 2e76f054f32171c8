#pragma once
// The subcommands of veltrik-cli. Each takes the arguments from its own name
// on (args[0] is the subcommand's name), reads `in` where the command reads
// standard input, writes its results to `out` and its messages to `err`,
// and returns the exit status: 0 success, 1 a generation (or read) failed,
// 2 bad input or usage. The tests run them on string streams; veltrik-cli
// runs them on the process's own streams.
#include <iosfwd>
#include <string>
#include <vector>

namespace veltrik::cli {

using Arguments = std::vector<std::string>;

// The usage lines printed for a missing or unknown command.
const char* UsageText();

int RunGenerate(const Arguments& args, std::istream& in, std::ostream& out, std::ostream& err);
int RunRead(const Arguments& args, std::istream& in, std::ostream& out, std::ostream& err);
// 0 no error found (warnings allowed), 1 an error found, 2 usage or a file
// that cannot be read.
int RunCheck(const Arguments& args, std::istream& in, std::ostream& out, std::ostream& err);

// The same on standard input, output and error (argv[0] is the subcommand).
int RunGenerate(int argc, char** argv);
int RunRead(int argc, char** argv);
int RunCheck(int argc, char** argv);

} // namespace veltrik::cli
