// The options of every subcommand as one parser reads them: --opt=value as
// --opt value, an option given twice, an unknown option, a missing value and
// --help, each subcommand alike.
#include "CliRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace veltrik {
namespace {

using test::RunCommand;
using test::TCliRun;
using test::TempDir;

// A valid line that serves both as file content and as standard input, so that a refused run can
// be put down to its options.
const std::string kLine = "1201,Knife,Knife,4,50,,400,17,,1,3,0xFFFFFFFF,7,2,2,1,,1,1,{ bonus bStr,1; },{},{}";

// A usage error: exit 2, nothing on standard output, one line on standard
// error in the one style, saying `says`.
void ExpectUsageError(const TCliRun& run, const std::string& command, const std::string& says) {
    EXPECT_EQ(run.Status, 2) << run.Err;
    EXPECT_EQ(run.Out, "");
    EXPECT_TRUE(run.Err.starts_with(command + ": ")) << run.Err;
    EXPECT_TRUE(run.Err.ends_with(" (" + command + " --help lists the options)\n")) << run.Err;
    // The first line break must be the last character, which makes the message a single line. Both
    // sides would also match for an empty text, npos against 0 - 1 wrapped round; the starts_with
    // check above rules that out.
    EXPECT_EQ(run.Err.find('\n'), run.Err.size() - 1) << run.Err;
    EXPECT_NE(run.Err.find(says), std::string::npos) << run.Err;
}

TEST(CommandLine, UsageOfEverySubcommand) {
    TempDir dir;
    const std::string items = dir / "items.json", lines = dir / "item_db.txt", item = dir / "item.json";
    // The option file is never created: a db run whose options are accepted stops at the missing
    // file, as the last check of this test shows for push, so no database server is needed.
    const std::string conf = dir / "absent.cnf", pulled = dir / "pulled.txt";
    test::PutFile(items, "[{\"Id\":\"1\",\"DisplayName\":\"\\u0417\"}]");
    test::PutFile(lines, kLine + "\r\n");
    test::PutFile(item, R"({"Slots": 3})");

    struct TCase {
        // For db the name includes the action once it is recognised; with no action, or an unknown
        // one such as fetch, the messages name only veltrik-cli db.
        std::string Command; // as the messages name it
        cli::Arguments Args;
        std::string Says;
    };
    // A value option given twice, once each way, and a flag given twice.
    const std::vector<TCase> twice = {
        {"veltrik-cli generate",
         {"generate", "--client-codepage", "949", "--client-codepage=949"},
         "--client-codepage given twice"},
        {"veltrik-cli read", {"read", "--item=" + item, "--item", item}, "--item given twice"},
        {"veltrik-cli read", {"read", "--each-line", "--each-line"}, "--each-line given twice"},
        {"veltrik-cli read",
         {"read", "--client-codepage=949", "--client-codepage=949"},
         "--client-codepage given twice"},
        {"veltrik-cli check", {"check", "--data", dir.Path(), "--data=" + dir.Path(), lines}, "--data given twice"},
        {"veltrik-cli check", {"check", "--json", "--json", lines}, "--json given twice"},
        {"veltrik-cli check", {"check", "--strict", lines, "--strict"}, "--strict given twice"},
        {"veltrik-cli db push",
         {"db", "push", "--defaults-file", conf, "--defaults-file=" + conf},
         "--defaults-file given twice"},
        {"veltrik-cli db push", {"db", "push", "--replace", "--replace"}, "--replace given twice"},
        {"veltrik-cli db pull",
         {"db", "pull", "--defaults-file=" + conf, "--defaults-file=" + conf},
         "--defaults-file given twice"},
        {"veltrik-cli db pull", {"db", "pull", "-o", pulled, "--output=" + pulled}, "--output given twice"},
    };
    // Surplus positional arguments count as unexpected too: generate and db push take one file,
    // read takes none. Options are not shared between the db actions either: --replace belongs to
    // push and is refused by pull.
    const std::vector<TCase> unknown = {
        {"veltrik-cli generate", {"generate", "--frob"}, "argument was not expected: --frob"},
        {"veltrik-cli generate", {"generate", items, "extra"}, "argument was not expected: extra"},
        {"veltrik-cli read", {"read", "--frob=1"}, "argument was not expected: --frob=1"},
        {"veltrik-cli read", {"read", "extra"}, "argument was not expected: extra"},
        {"veltrik-cli check", {"check", "--frob", lines}, "argument was not expected: --frob"},
        {"veltrik-cli db push", {"db", "push", "--frob"}, "argument was not expected: --frob"},
        {"veltrik-cli db push", {"db", "push", "a", "b"}, "argument was not expected: b"},
        {"veltrik-cli db pull", {"db", "pull", "--replace"}, "argument was not expected: --replace"},
        {"veltrik-cli db", {"db", "fetch"}, "argument was not expected: fetch"},
    };
    // A value is missing when the option comes last, and also when it is joined but empty, as in
    // --output=. A short option is reported under its long name, so -o appears as --output. In
    // check --json the flag takes no value; what is missing there is the FILE itself.
    const std::vector<TCase> missing = {
        {"veltrik-cli generate", {"generate", "--client-codepage"}, "--client-codepage: 1 required NAME missing"},
        {"veltrik-cli read", {"read", "--item"}, "--item: 1 required FILE missing"},
        {"veltrik-cli read", {"read", "--client-codepage"}, "--client-codepage: 1 required NAME missing"},
        {"veltrik-cli check", {"check", lines, "--data"}, "--data: 1 required FOLDER missing"},
        {"veltrik-cli check", {"check", "--json"}, "FILE is required"},
        {"veltrik-cli db push", {"db", "push", "--defaults-file"}, "--defaults-file: 1 required FILE missing"},
        {"veltrik-cli db pull", {"db", "pull", "--defaults-file"}, "--defaults-file: 1 required FILE missing"},
        {"veltrik-cli db pull", {"db", "pull", "-o"}, "--output: 1 required FILE missing"},
        {"veltrik-cli db pull", {"db", "pull", "--output="}, "--output: 1 required FILE missing"},
        {"veltrik-cli db", {"db"}, "no action given: push or pull"},
    };
    for (const auto* table : {&twice, &unknown, &missing})
        for (const TCase& c : *table) {
            SCOPED_TRACE(c.Says);
            ExpectUsageError(RunCommand(c.Args, kLine), c.Command, c.Says);
        }

    // --opt=value runs as --opt value does, where the logic takes over.
    const std::vector<std::pair<cli::Arguments, cli::Arguments>> forms = {
        {{"generate", "--client-codepage=1251", items}, {"generate", "--client-codepage", "1251", items}},
        {{"read", "--item=" + item, "--client-codepage=949"}, {"read", "--item", item, "--client-codepage", "949"}},
        {{"check", "--data=" + dir.Path(), lines}, {"check", "--data", dir.Path(), lines}},
        {{"db", "push", "--defaults-file=" + conf, lines}, {"db", "push", "--defaults-file", conf, lines}},
        {{"db", "pull", "--defaults-file=" + conf, "--output=" + pulled},
         {"db", "pull", "--defaults-file", conf, "-o", pulled}},
    };
    for (const auto& [joined, apart] : forms) {
        SCOPED_TRACE(joined.at(1));
        // Both spellings run on the same input, and the status and both outputs have to agree.
        // Whether the run succeeds is left open here, since db push ends in an error for its
        // missing option file.
        const TCliRun a = RunCommand(joined, kLine), b = RunCommand(apart, kLine);
        EXPECT_EQ(a.Status, b.Status);
        EXPECT_EQ(a.Out, b.Out);
        EXPECT_EQ(a.Err, b.Err);
        // Two identical usage errors would also compare equal. A usage error points to --help, so
        // its absence shows that the options were accepted and that any error came later.
        EXPECT_EQ(a.Err.find("--help"), std::string::npos) << a.Err;
    }
    // Each took its value: the page of the client, the item read into, the option file named.
    EXPECT_NE(RunCommand(forms[0].first).Out.find("1#\xD0\x97#"), std::string::npos);
    // The indexes follow the order of forms above: 0 is generate, 1 read and 3 db push, so a new
    // entry belongs at the end. Equal outputs alone could not show that a value was used; here
    // each command has to give back something that depends on it.
    EXPECT_NE(RunCommand(forms[1].first, kLine).Out.find("\"Slots\": 3"), std::string::npos);
    EXPECT_NE(RunCommand(forms[3].first).Err.find("no option file " + conf), std::string::npos);
}

TEST(CommandLine, HelpOfEverySubcommandListsItsOptions) {
    struct TCase {
        cli::Arguments Args;
        // Texts that must occur somewhere in the help, in no fixed order. The first one is the
        // usage line and also labels the case through front(), so the list must not be empty.
        std::vector<std::string> Lists;
    };
    const TCase cases[] = {
        {{"generate", "--help"}, {"Usage: veltrik-cli generate", "--client-codepage NAME", "FILE"}},
        {{"read", "-h"}, {"Usage: veltrik-cli read", "--item FILE", "--each-line", "--client-codepage NAME"}},
        {{"check", "--help"}, {"Usage: veltrik-cli check", "--data FOLDER", "--json", "--strict", "FILE"}},
        {{"db", "--help"}, {"Usage: veltrik-cli db", "push", "pull"}},
        {{"db", "push", "--help"}, {"Usage: veltrik-cli db push", "--defaults-file FILE", "--replace", "FILE"}},
        {{"db", "pull", "--help"}, {"Usage: veltrik-cli db pull", "--defaults-file FILE", "-o,--output FILE"}},
        // Help wins over what else is wrong, and the command does not run.
        {{"read", "--frob", "--help"}, {"Usage: veltrik-cli read"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Lists.front());
        const TCliRun run = RunCommand(c.Args, kLine);
        EXPECT_EQ(run.Status, 0) << run.Err;
        // Help that was asked for is no error: it exits with 0 and goes to standard output, the
        // reverse of the usage errors above, which leave standard output empty.
        EXPECT_EQ(run.Err, "");
        for (const std::string& text : c.Lists) EXPECT_NE(run.Out.find(text), std::string::npos) << text << run.Out;
        // The password is never an option, not even one to be refused.
        EXPECT_EQ(run.Out.find("--password"), std::string::npos) << run.Out;
    }
    // The built program, through its dispatch.
    const TCliRun process = test::RunCli("db pull --help");
    // RunCommand picks the subcommand's function itself, so only a real process shows that the
    // program's own dispatch passes the arguments and the status on.
    EXPECT_EQ(process.Status, 0) << process.Err;
    EXPECT_NE(process.Out.find("-o,--output FILE"), std::string::npos) << process.Out;
}

} // namespace
} // namespace veltrik
