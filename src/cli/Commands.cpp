// The usage text, and the subcommands on the process's own streams.
#include "cli/Commands.h"

#include "common/Encoding.h"
#include "common/Path.h"

#include <iostream>
#include <utility>

namespace veltrik::cli {

// A string literal, so the pointer stays valid and is not to be freed. Its summaries repeat the
// descriptions the commands give to CommandLine; a changed option has to be edited in both places.
const char* UsageText() {
    return "usage: veltrik-cli generate [--client-codepage NAME] [FILE]\n"
           "       veltrik-cli read [--item FILE] [--each-line] [--client-codepage NAME]\n"
           "       veltrik-cli check [--data FOLDER] [--json] [--strict] FILE...\n"
           "       veltrik-cli db push [--defaults-file FILE] [--replace] [FILE]\n"
           "       veltrik-cli db pull [--defaults-file FILE] [-o FILE]\n"
           "       veltrik-cli COMMAND --help\n"
           "       veltrik-cli --help\n"
           "\n"
           "An option's value goes as --opt VALUE or --opt=VALUE, each option at most once;\n"
           "COMMAND --help lists the command's options.\n"
           "\n"
           "generate  reads a JSON array of item objects from FILE (none or \"-\": standard input),\n"
           "          generates them in order and writes a JSON array of results.\n"
           "read      reads an item database line (with --each-line: every line) from standard\n"
           "          input back into an item and writes it as JSON; --item FILE gives the item\n"
           "          the lines are read into.\n"
           "          --client-codepage NAME: the code page of the client's texts (1252, 949, 936,\n"
           "          950, 932, 874, 1250, 1251; default 1252); resource names are always CP949.\n"
           "check     checks item database files as the server reads them, in the order given;\n"
           "          one line per problem, FILE:LINE: error|warning: message [code] (--json: an\n"
           "          array); --data FOLDER also looks the IDs up in its display-name tables;\n"
           "          --strict: notes count in the exit status too.\n"
           "db push   writes item database lines (FILE or standard input; a later line for an ID\n"
           "          wins) to the server's item table; IDs the table holds refuse the push unless\n"
           "          --replace. db pull prints the table as item database lines ordered by ID\n"
           "          (-o FILE: writes them to FILE).\n"
           "          Connection settings: ~/.my.cnf or --defaults-file FILE, groups [client] and\n"
           "          [veltrik] (table=, default item_db2); the password is asked when absent.\n"
           "          --replace first saves the rows it overwrites in backup/item_db2-table.<time>.txt.\n"
           "exit status: 0 success, 1 a generation failed (check: an error found), 2 bad input or usage,\n"
           "             3 db push: result unknown (the connection was lost during COMMIT)\n";
}

// Scans the message once from left to right, splitting it into names, which go out as given, and
// the stretches between them, which are converted from Windows-1252.
std::string MessageText(std::string_view message, const std::vector<std::string>& names) {
    // The pointers refer into names, which outlives the call. An empty name is left out: a match
    // of no length would not move i on, and the loop would never end.
    std::vector<std::pair<std::string, const std::string*>> texts; // a name's text, the name
    for (const std::string& name : names)
        if (!name.empty()) texts.emplace_back(PathText(name), &name);
    std::string out, own;
    for (std::size_t i = 0; i < message.size();) {
        const std::pair<std::string, const std::string*>* found = nullptr;
        // The longest text matching at this position wins, whatever the order of names. With the
        // texts "db" and "db2", a message holding "db2" there takes "db2"; taking "db" would leave
        // the "2" behind as ordinary text. Of equal texts the first is kept.
        for (const auto& t : texts)
            if (message.substr(i).starts_with(t.first) && (!found || t.first.size() > found->first.size())) found = &t;
        if (!found) {
            own += message[i++];
            continue;
        }
        // The stretch before the name is converted first, to keep the order of the message. The
        // name is added after the conversion, since converting its UTF-8 bytes as Windows-1252
        // would garble them.
        out += Cp1252ToUtf8(own) + *found->second;
        own.clear();
        // Moves on by the length of the text found in the message, not of the name put out: an ü
        // is one byte in Windows-1252 and two in UTF-8.
        i += found->first.size();
    }
    // What follows the last name; where no name was found, this converts the whole message.
    return out + Cp1252ToUtf8(own);
}

// The streams must be the process's own objects: the overload called compares their addresses with
// std::cin and std::cout to enlarge the input pipe and to send a spooled result by the kernel.
int RunGenerate(int argc, char** argv) {
    return RunGenerate(Arguments(argv, argv + argc), std::cin, std::cout, std::cerr);
}
int RunRead(int argc, char** argv) { return RunRead(Arguments(argv, argv + argc), std::cin, std::cout, std::cerr); }
// std::cin only fills the common signature here; the check does not read it.
int RunCheck(int argc, char** argv) { return RunCheck(Arguments(argv, argv + argc), std::cin, std::cout, std::cerr); }

} // namespace veltrik::cli
