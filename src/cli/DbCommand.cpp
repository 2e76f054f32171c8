// veltrik-cli db push|pull: the server's item table through the MariaDB
// connector, configured by MariaDB option files.
#include "cli/CommandLine.h"
#include "cli/Commands.h"
#include "cli/InputText.h"
#include "cli/ItemJson.h"

#include "common/AtomicFile.h"
#include "common/Encoding.h"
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

struct TDbArguments {
    std::string Action;
    std::string OptionFile;
    bool Replace = false;
    std::string Input = "-";
    std::string Output; // pull: the file written; empty: standard output
};

// push [--defaults-file FILE] [--replace] [FILE] | pull [--defaults-file FILE] [-o FILE]; none when the command
// is not to run, `status` then its exit status.
std::optional<TDbArguments> ParseArguments(const Arguments& args, std::ostream& out, std::ostream& err, int& status) {
    TDbArguments a;
    a.OptionFile = DefaultOptionFile();
    CommandLine line("db", "The server's item table through the MariaDB connector. Connection settings: ~/.my.cnf "
                           "or --defaults-file FILE, groups [client] and [veltrik] (table=, default item_db2); the "
                           "password is asked when absent.");
    CLI::App& push = *line.App().add_subcommand(
        "push", "Writes item database lines (FILE or standard input; a later line for an ID wins) to the server's "
                "item table; IDs the table holds refuse the push unless --replace.");
    CLI::App& pull = *line.App().add_subcommand("pull", "Prints the table as item database lines ordered by ID.");
    // Never taken, only refused: a password on the command line is seen by
    // every user of the machine.
    std::string password;
    std::vector<CLI::Option*> passwords;
    for (CLI::App* action : {&push, &pull}) {
        line.AddOption(*action, "--defaults-file", a.OptionFile, "FILE", "the MariaDB option file (default ~/.my.cnf)");
        passwords.push_back(action->add_option("-p,--password", password)->expected(0, 1)->group(""));
    }
    line.AddFlag(push, "--replace", a.Replace,
                 "updates the rows of IDs the table holds, first saving them in backup/item_db2-table.<time>.txt");
    line.AddOption(push, "FILE", a.Input, "FILE", "the item database lines (none or \"-\": standard input)");
    line.AddOption(pull, "-o,--output", a.Output, "FILE", "the file written (default: standard output)")
        ->check([](const std::string& file) { return file.empty() ? std::string("needs a FILE") : std::string(); });
    // Refused before the parser sees them, so that no message repeats what
    // follows them (a look-alike such as --passwordx=... included).
    const std::string_view kRefusedPassword =
        "a password is never taken on the command line: give it in the option file, or type it when asked";
    for (const std::string& arg : args)
        if (arg.rfind("--pass", 0) == 0 || (arg.rfind("-p", 0) == 0 && arg.rfind("--", 0) != 0)) {
            status = 2;
            line.UsageError(std::string(kRefusedPassword), err);
            return std::nullopt;
        }
    if (const std::optional<int> parsed = line.Parse(args, out, err)) {
        status = *parsed;
        return std::nullopt;
    }
    status = 2;
    if (!push.parsed() && !pull.parsed()) {
        line.UsageError("no action given: push or pull", err);
        return std::nullopt;
    }
    a.Action = push.parsed() ? "push" : "pull";
    for (const CLI::Option* given : passwords)
        if (given->count() > 0) {
            line.UsageError(std::string(kRefusedPassword), err);
            return std::nullopt;
        }
    if (a.OptionFile.empty()) {
        line.UsageError("no option file: HOME is not set, give --defaults-file FILE", err);
        return std::nullopt;
    }
    return a;
}

// The input of a push, read from its start for each pass.
class InputLines : public PushLineSource {
public:
    explicit InputLines(InputStream& input) : input_(input) {}
    void ForEachLine(const std::function<void(std::size_t, std::string_view)>& each) override {
        std::size_t number = 0;
        ForEachInputLine(input_.FromStart(), input_.Source(), [&](std::string_view line) { each(++number, line); });
    }

private:
    InputStream& input_;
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
    int status = 0;
    const std::optional<TDbArguments> parsed = ParseArguments(args, out, err, status);
    if (!parsed) return status;
    const TDbArguments& a = *parsed;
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
        if (a.Action == "push") input.emplace(a.Input, in);
        // A bare "password" line asks before connecting; without any, the
        // connection goes without one, and asks once when the server wants one.
        const auto ask = [&] { return askPassword ? askPassword(AccountText(settings)) : std::nullopt; };
        const auto noPassword = [&] {
            err << prefix << "no password in " << a.OptionFile
                << " and no terminal to ask for it (put password= into the option file)\n";
            return 2;
        };
        std::optional<std::string> password;
        if (settings.AskPassword) {
            password = ask();
            if (!password) return noPassword();
        }
        std::optional<ItemDatabase> connection;
        try {
            connection.emplace(settings, password);
        } catch (const PasswordWanted& e) {
            password = ask();
            if (!password) {
                err << prefix << MessageText(e.what(), names) << "\n";
                return noPassword();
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
            err << input->Source() << ":" << p.Line << ": " << Cp1252ToUtf8(p.Message) << "\n"; // as given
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
