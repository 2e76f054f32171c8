// veltrik-cli db push|pull: the server's item table through the MariaDB
// connector, configured by MariaDB option files.
#include "cli/Commands.h"
#include "cli/InputText.h"
#include "cli/ItemJson.h"

#include "common/AtomicFile.h"
#include "common/Encoding.h"
#include "common/LineFile.h"
#include "database/ItemDatabase.h"

#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <functional>
#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace veltrik::cli {
namespace {

constexpr const char* kUsage = "usage: veltrik-cli db push [--defaults-file FILE] [--replace] [FILE]\n"
                               "       veltrik-cli db pull [--defaults-file FILE] [-o FILE]";

struct TDbArguments {
    std::string Action;
    std::string OptionFile;
    bool Replace = false;
    std::string Input = "-";
    std::string Output; // pull: the file written; empty: standard output
};

// The reason a command line is refused; empty when it is fine.
std::string ParseArguments(const Arguments& args, TDbArguments& a) {
    if (args.size() < 2) return "no action given";
    a.Action = args[1];
    if (a.Action != "push" && a.Action != "pull") return "unknown action \"" + a.Action + "\"";
    a.OptionFile = DefaultOptionFile();
    bool inputGiven = false;
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--defaults-file") {
            if (i + 1 >= args.size()) return "--defaults-file needs a FILE";
            a.OptionFile = args[++i];
        } else if (arg.starts_with("--defaults-file=")) {
            a.OptionFile = std::string(arg.substr(16));
        } else if ((arg == "-o" || arg == "--output") && a.Action == "pull") {
            if (i + 1 >= args.size() || args[i + 1].empty()) return std::string(arg) + " needs a FILE";
            a.Output = args[++i];
        } else if (arg == "--replace" && a.Action == "push") {
            a.Replace = true;
        } else if (arg.starts_with("--password") || arg == "-p" || (arg.starts_with("-p") && arg.size() > 2)) {
            return "a password is never taken on the command line: give it in the option file, or type it when "
                   "asked";
        } else if (arg != "-" && arg.starts_with("-")) {
            return "unknown argument \"" + std::string(arg) + "\"";
        } else if (a.Action == "push" && !inputGiven) {
            a.Input = std::string(arg);
            inputGiven = true;
        } else {
            return "unexpected argument \"" + std::string(arg) + "\"";
        }
    }
    if (a.OptionFile.empty()) return "no option file: HOME is not set, give --defaults-file FILE";
    return {};
}

// The input of a push, read from its start for each pass: lines end at
// LF, CR LF or a lone CR, as SplitLines splits them.
class InputLines : public PushLineSource {
public:
    explicit InputLines(InputStream& input) : input_(input) {}
    void ForEachLine(const std::function<void(std::size_t, std::string_view)>& each) override {
        std::istream& in = input_.FromStart();
        std::size_t number = 0;
        while (std::getline(in, buffer_)) {
            // Ended by LF (CR LF when a CR stands before it), else by the
            // end of the input, where an empty rest is no line.
            const bool ended = !in.eof();
            std::string_view rest = buffer_;
            if (ended && rest.ends_with('\r')) rest.remove_suffix(1);
            for (std::size_t cr; (cr = rest.find('\r')) != std::string_view::npos;) {
                each(++number, rest.substr(0, cr));
                rest.remove_prefix(cr + 1);
            }
            if (ended || !rest.empty()) each(++number, rest);
        }
        if (in.bad()) throw InputError(input_.Source() + ": cannot be read");
    }

private:
    InputStream& input_;
    std::string buffer_;
};

} // namespace

std::optional<std::string> AskPasswordOnTerminal(const std::string& who) {
    if (!::isatty(STDIN_FILENO)) return std::nullopt;
    termios old{};
    if (::tcgetattr(STDIN_FILENO, &old) != 0) return std::nullopt;
    termios quiet = old;
    quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
    std::cerr << "Passwort f\xC3\xBCr " << who << ": " << std::flush;
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    std::string password;
    const bool read = static_cast<bool>(std::getline(std::cin, password));
    ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
    std::cerr << '\n';
    if (!read) return std::nullopt;
    return password;
}

int RunDb(const Arguments& args, std::istream& in, std::ostream& out, std::ostream& err,
          const PasswordSource& askPassword) {
    TDbArguments a;
    if (const std::string problem = ParseArguments(args, a); !problem.empty()) {
        err << "veltrik-cli db: " << problem << "\n" << kUsage << "\n";
        return 2;
    }
    const std::string prefix = "veltrik-cli db " + a.Action + ": ";
    // The names the messages of the logic may hold, to be shown as given.
    std::vector<std::string> names = {a.OptionFile};
    if (a.Input != "-") names.push_back(a.Input);
    if (!a.Output.empty()) names.push_back(a.Output);
    try {
        const TDatabaseSettings settings = ReadDatabaseSettings(a.OptionFile);
        names.push_back(settings.Table);
        for (const std::string& warning : settings.Warnings)
            err << prefix << "Warnung: " << MessageText(warning, names) << "\n";
        if (!settings.Exists) {
            err << prefix << "no option file " << a.OptionFile << " (groups [client] and [veltrik])\n";
            return 2;
        }
        // The input first: a bad file ends the command before any question.
        // A push reads it twice (the check, then the writing), standard
        // input from a copy.
        std::optional<InputStream> input;
        std::string source;
        if (a.Action == "push") {
            source = a.Input == "-" ? "standard input" : a.Input;
            input.emplace(a.Input, in);
        }
        // A bare "password" line asks before connecting; without any, the
        // connection goes without one, and asks once when the server wants one.
        std::optional<std::string> password;
        if (settings.AskPassword) {
            password = askPassword ? askPassword(AccountText(settings)) : std::nullopt;
            if (!password) {
                err << prefix << "no password in " << a.OptionFile
                    << " and no terminal to ask for it (put password= into the option file)\n";
                return 2;
            }
        }
        std::optional<ItemDatabase> connection;
        try {
            connection.emplace(settings, password);
        } catch (const PasswordWanted& e) {
            password = askPassword ? askPassword(AccountText(settings)) : std::nullopt;
            if (!password) {
                err << prefix << MessageText(e.what(), names) << "\n"
                    << prefix << "no password in " << a.OptionFile
                    << " and no terminal to ask for it (put password= into the option file)\n";
                return 2;
            }
            connection.emplace(settings, password);
        }
        ItemDatabase& db = *connection;
        if (a.Action == "pull" && !a.Output.empty()) {
            // Replaced only by a whole pull: on any failure the old file stays.
            AtomicFile file(a.Output);
            const std::vector<std::string> pulled = db.PullLines();
            std::string bytes;
            for (const std::string& line : pulled) bytes += line + "\r\n";
            file.Write(bytes);
            file.Commit();
            out << pulled.size() << " rows written to " << a.Output << "\n";
            return 0;
        }
        if (a.Action == "pull") {
            for (const std::string& line : db.PullLines()) out << line << "\r\n";
            out.flush();
            if (!out) {
                err << prefix << "cannot write standard output\n";
                return 2;
            }
            return 0;
        }
        // The rows a replacing push overwrites are kept in backup/ of the
        // current directory first, told before any row is written.
        TReplaceBackup backup;
        backup.Written = [&](const std::string& file, std::size_t rows) {
            if (rows == 0)
                out << "no row replaced: no backup written\n";
            else
                out << rows << " rows to be replaced saved in " << file << "\n";
            out.flush();
        };
        InputLines lines(*input);
        const TPushOutcome outcome = PushLines(db, lines, a.Replace, {}, &backup);
        for (const TPushProblem& p : outcome.Problems)
            err << source << ":" << p.Line << ": " << Cp1252ToUtf8(p.Message) << "\n"; // source: as given
        for (const std::string& clash : outcome.Clashes) err << MessageText(clash, names) << "\n";
        if (!outcome.Problems.empty() || !outcome.Clashes.empty()) {
            err << prefix << "nothing written" << (outcome.Clashes.empty() ? "" : " (--replace updates those rows)")
                << "\n";
            return 1;
        }
        out << outcome.Written << " rows written to " << MessageText(db.Shape().Table, names) << "\n";
        return 0;
    } catch (const DatabaseError& e) {
        err << prefix << MessageText(e.what(), names) << "\n";
        if (e.What() == DatabaseError::Kind::Unknown) return 3; // the rows may be written or not
        return e.What() == DatabaseError::Kind::Connection ? 2 : 1;
    } catch (const VeltrikError& e) {
        err << prefix << MessageText(e.what(), names) << "\n";
        return 2;
    }
}

int RunDb(int argc, char** argv) {
    return RunDb(Arguments(argv, argv + argc), std::cin, std::cout, std::cerr, AskPasswordOnTerminal);
}

} // namespace veltrik::cli
