// veltrik-cli check as a process: the text and JSON forms and the exit status.
#include "CliRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

namespace veltrik {
namespace {

using nlohmann::json;
using test::RunCli;
using test::ShellQuote;
using test::TempDir;

// A complete line of 22 fields that check accepts without any finding, even under --strict, so
// whatever a test sees reported comes from what it adds. Writing the line a second time is enough
// to raise both duplicate warnings, for the ID and for the name.
const std::string kGood = "1201,Knife,Knife,4,50,,400,17,,1,3,0xFFFFFFFF,7,2,2,1,,1,1,{ bonus bStr,1; },{},{}";

TEST(CheckCommand, TextJsonAndExitStatus) {
    TempDir dir;
    const std::string a = dir / "item_db.txt", b = dir / "item_db2.txt", clean = dir / "clean.txt";
    std::ofstream(a, std::ios::binary) << kGood << "\r\n// x\r\n0,Bad,Bad,3,50,,,,,,,,,,,,,,,{},{},{}\r\n";
    // Only the ID repeats: the second field is Knife2 while the third stays Knife, and no
    // duplicate-name warning is expected, so that warning goes by the second field.
    std::ofstream(b, std::ios::binary) << "1201,Knife2,Knife,4,50,,400,17,,1,3,0x1,7,2,2,1,,1,1,{},{},{}\n";
    std::ofstream(clean, std::ios::binary) << kGood << "\n";

    auto run = RunCli("check " + ShellQuote(a) + " " + ShellQuote(b));
    EXPECT_EQ(run.Status, 1) << run.Err;
    // Comparing the whole output pins the order of the findings, the path:line: severity: text
    // [code] form and the absence of anything else. The literal is broken after \xC3\xBC because a
    // hex escape swallows every hex digit after it, and the next word part starts with b and e.
    EXPECT_EQ(run.Out, a +
                           ":3: error: Der Server \xC3\xBC"
                           "berspringt die Zeile: die ID \"0\" liest er als 0, und eine ID unter 1 nimmt er nicht. "
                           "[skipped-by-server]\n" +
                           b + ":1: warning: ID 1201 steht schon in " + a +
                           ", Zeile 1; diese Zeile gilt. [duplicate-id]\n");

    run = RunCli("check --json " + ShellQuote(a) + " " + ShellQuote(b));
    EXPECT_EQ(run.Status, 1);
    const json problems = json::parse(run.Out);
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_EQ(problems[1], (json{{"file", b},
                                 {"line", 1},
                                 {"severity", "warning"},
                                 {"code", "duplicate-id"},
                                 {"message", "ID 1201 steht schon in " + a + ", Zeile 1; diese Zeile gilt."}}));

    // Warnings alone: success.
    run = RunCli("check " + ShellQuote(clean) + " " + ShellQuote(b));
    EXPECT_EQ(run.Status, 0);
    EXPECT_NE(run.Out.find("[duplicate-id]"), std::string::npos);
    run = RunCli("check --json " + ShellQuote(clean));
    EXPECT_EQ(run.Status, 0);
    // A file without findings must still print an empty array; empty output would make json::parse
    // throw.
    EXPECT_EQ(json::parse(run.Out), json::array());

    // Blanks around a number are a note, which counts only with --strict.
    const std::string blanks = dir / "blanks.txt";
    // Two fields carry a blank, the 5th before its number (" 50") and the 12th after it ("0xFF "),
    // hence two notes in field order.
    std::ofstream(blanks, std::ios::binary) << "1201,Knife,Knife,4, 50,,400,17,,1,3,0xFF ,7,2,2,1,,1,1,{},{},{}\n";
    run = RunCli("check --json " + ShellQuote(blanks));
    EXPECT_EQ(run.Status, 0);
    const json notes = json::parse(run.Out);
    ASSERT_EQ(notes.size(), 2u) << run.Out;
    EXPECT_EQ(notes[0]["severity"], "note");
    EXPECT_EQ(notes[0]["code"], "blank-around-number");
    EXPECT_EQ(notes[1]["message"], "Leerzeichen um die Zahl im Feld Job \"0xFF \"; der Server liest 255.");
    EXPECT_EQ(RunCli("check --strict " + ShellQuote(blanks)).Status, 1);
    EXPECT_EQ(RunCli("check --strict " + ShellQuote(clean)).Status, 0);
}

// File and folder names are the file system's UTF-8: messages and JSON give
// them as they were given, also with characters Windows-1252 lacks (which
// came out converted a second time, as if they were Windows-1252), and
// --data finds its folder.
TEST(CheckCommand, NamesComeOutAsGiven) {
    TempDir dir;
    for (const std::string name : {"Tr\xC3\xA4nke", "\xEC\x95\x84\xEC\x9D\xB4\xED\x85\x9C"}) { // Tränke, 아이템
        SCOPED_TRACE(name);
        const std::string file = dir / (name + ".txt"), data = dir / ("Daten-" + name);
        std::ofstream(file, std::ios::binary) << kGood << "\n1202,Bad,Bad,3,5O,,,,,,,,,,,,,,,{},{},{}\n"
                                              << kGood << "\n";
        std::filesystem::create_directory(data);
        for (const char* table : {"/idnum2itemdisplaynametable.txt", "/num2itemdisplaynametable.txt"})
            std::ofstream(data + table, std::ios::binary) << "1201#Knife#\n";

        auto run = RunCli("check --data " + ShellQuote(data) + " " + ShellQuote(file));
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Out, file + ":2: warning: Das Feld Buy \"5O\" liest der Server als 5. [read-differently]\n" +
                               file +
                               ":2: warning: ID 1202 fehlt in idnum2itemdisplaynametable.txt oder "
                               "num2itemdisplaynametable.txt. [missing-client-entry]\n" +
                               file + ":3: warning: ID 1201 steht schon in " + file +
                               ", Zeile 1; diese Zeile gilt. [duplicate-id]\n" + file +
                               ":3: warning: Der Name Knife steht schon in " + file + ", Zeile 1. [duplicate-name]\n");
        run = RunCli("check --json " + ShellQuote(file));
        ASSERT_EQ(run.Status, 0) << run.Err;
        const json problems = json::parse(run.Out);
        // Without --data the client tables are not consulted, so missing-client-entry drops out
        // and three of the four warnings remain; the duplicate name moves to index 2.
        ASSERT_EQ(problems.size(), 3u);
        EXPECT_EQ(problems[2]["file"], file);
        EXPECT_EQ(problems[2]["message"], "Der Name Knife steht schon in " + file + ", Zeile 1.");

        // A missing file or folder is named as given too.
        for (const std::string& args : {ShellQuote(dir / ("fehlt-" + name + ".txt")),
                                        "--data " + ShellQuote(dir / ("fehlt-" + name)) + " " + ShellQuote(file)}) {
            run = RunCli("check " + args);
            EXPECT_EQ(run.Status, 2);
            // One search covers both cases, since the path of the missing folder is also the
            // beginning of the missing file's path, which only adds .txt.
            EXPECT_NE(run.Err.find(dir / ("fehlt-" + name)), std::string::npos) << run.Err;
        }
    }
}

// Two files whose names read the same as text ("\xC3\xA4" in UTF-8 and
// "\xE4" in Windows-1252 are both "ä"), and a file given twice: each
// problem names the file it is in, with its own line numbers.
TEST(CheckCommand, EachFileGivenIsNamedForItsOwnProblems) {
    TempDir dir;
    const std::string utf8 = dir / "\xC3\xA4.txt", cp1252 = dir / "\xE4.txt";
    std::ofstream(utf8, std::ios::binary) << kGood << "\n";
    std::ofstream(cp1252, std::ios::binary) << "0,Bad,Bad,3,50,,,,,,,,,,,,,,,{},{},{}\n";
    auto run = RunCli("check " + ShellQuote(utf8) + " " + ShellQuote(cp1252));
    EXPECT_EQ(run.Status, 1) << run.Err;
    EXPECT_EQ(run.Out, cp1252 + ":1: error: Der Server \xC3\xBC"
                                "berspringt die Zeile: die ID \"0\" liest er als 0, und eine ID unter 1 nimmt er "
                                "nicht. [skipped-by-server]\n");
    run = RunCli("check " + ShellQuote(utf8) + " " + ShellQuote(utf8));
    EXPECT_EQ(run.Out, utf8 + ":1: warning: ID 1201 steht schon in " + utf8 +
                           ", Zeile 1; diese Zeile gilt. [duplicate-id]\n" + utf8 +
                           ":1: warning: Der Name Knife steht schon in " + utf8 + ", Zeile 1. [duplicate-name]\n");
}

TEST(CheckCommand, UsageAndUnreadableFilesAreExitTwo) {
    TempDir dir;
    // The plain arguments are wrapped in std::string because the braced list needs a single
    // element type and the joined ones are already std::string.
    for (const std::string& args : {std::string("check"), std::string("check --data"), std::string("check --frob x"),
                                    "check " + ShellQuote(dir / "missing.txt"),
                                    "check --data " + ShellQuote(dir / "nowhere") + " " + ShellQuote(dir.Path())}) {
        const auto run = RunCli(args);
        // RunCli gives -1 when the program does not exit normally, so a crash cannot pass for the
        // refusal expected here.
        EXPECT_EQ(run.Status, 2) << args;
        EXPECT_EQ(run.Out, "") << args;
        EXPECT_FALSE(run.Err.empty()) << args;
    }
}

} // namespace
} // namespace veltrik
