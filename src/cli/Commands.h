#pragma once
// The subcommands of veltrik-cli. Each takes the arguments from its own name
// on (args[0] is the subcommand's name), reads `in` where the command reads
// standard input, writes its results to `out` and its messages to `err`,
// and returns the exit status: 0 success, 1 a generation (or read) failed,
// 2 bad input or usage. The tests run them on string streams; veltrik-cli
// runs them on the process's own streams.
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veltrik::cli {

using Arguments = std::vector<std::string>;

// The usage lines printed for a missing or unknown command, and for
// veltrik-cli --help; each command's own --help lists its options.
const char* UsageText();

int RunGenerate(const Arguments& args, std::istream& in, std::ostream& out, std::ostream& err);
int RunRead(const Arguments& args, std::istream& in, std::ostream& out, std::ostream& err);
// 0 no error found (warnings allowed), 1 an error found, 2 usage or a file
// that cannot be read.
int RunCheck(const Arguments& args, std::istream& in, std::ostream& out, std::ostream& err);
// Asks for the password of `who` ("user@host") when the option file holds
// none; none when there is no way to ask.
using PasswordSource = std::function<std::optional<std::string>(const std::string& who)>;
// db push|pull: 0 success, 1 the push refused (a bad line, a value the
// table cannot hold, an ID the table holds, the server refused a row), 2
// usage, unreadable input, no option file or password, no connection or
// table (the server's message), no backup of the rows --replace overwrites;
// 3 the result unknown: the connection was lost during COMMIT, the rows may
// be written or not.
int RunDb(const Arguments& args, std::istream& in, std::ostream& out, std::ostream& err,
          const PasswordSource& askPassword);
// The terminal's answer without echo; none when standard input is no terminal.
std::optional<std::string> AskPasswordOnTerminal(const std::string& who);

// A message of the logic (Windows-1252) in UTF-8, each of `names` (file or
// table names the command was given, in UTF-8) standing in it as given. The
// logic names them by their Windows-1252 text, or where a name has none by
// its bytes as they are (PathText), which converting the whole message
// would garble.
std::string MessageText(std::string_view message, const std::vector<std::string>& names);

// The same on standard input, output and error (argv[0] is the subcommand).
int RunGenerate(int argc, char** argv);
int RunRead(int argc, char** argv);
int RunCheck(int argc, char** argv);
int RunDb(int argc, char** argv);

} // namespace veltrik::cli
