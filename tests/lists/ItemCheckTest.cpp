// The checker on small files that each show one fault, on line ends and
// nested braces, and on the real item database's duplicates.
#include "lists/ItemCheck.h"

#include "support/Files.h"
#include "support/TempDir.h"
#include "common/Error.h"
#include "common/LineFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace veltrik {
namespace {

using test::PutFile;
using test::TempDir;

// A line the server takes without a word.
const std::string kGood = "1201,Knife,Knife,4,50,,400,17,,1,3,0xFFFFFFFF,7,2,2,1,,1,1,{ bonus bStr,1; },{},{}";

// Returns the line with one of its first 19 fields, counted from 0, replaced by the value. Only
// those are split at commas, since a script may hold commas of its own, as in "bonus bStr,1;". The
// line must hold at least 19 commas. Calls nest to change several fields: With(1, "Knife2",
// With(0, "2")) gives a new ID and a new AegisName.
std::string With(std::size_t field, const std::string& value, const std::string& line = kGood) {
    std::vector<std::string> f;
    std::size_t pos = 0;
    for (int i = 0; i < 19; ++i) {
        const auto comma = line.find(',', pos);
        f.push_back(line.substr(pos, comma - pos));
        pos = comma + 1;
    }
    std::string out;
    for (std::size_t i = 0; i < f.size(); ++i) out += (i == field ? value : f[i]) + ",";
    // pos now stands just past the 19th comma, so the script blocks are copied uncut.
    return out + line.substr(pos);
}

// One fixture: the lines handed to the checker and the single problem they must give. Line counts
// from 1 and includes comment lines, so an item after an item and a comment is at 3.
struct Fault {
    const char* Code;
    std::vector<std::string> Lines;
    CheckSeverity Severity;
    std::size_t Line;      // where it is reported
    const char* InMessage; // part of the message
};

TEST(ItemCheck, EachCodeOnAFixtureThatShowsIt) {
    // Every row has to give one problem and no other. In the duplicate rows a changed name leaves
    // only the ID to clash, and a changed ID only the name. The long script line has 24 bytes up
    // to its first brace, 1010 of filler and 7 at the end, 1041 in all; the long comment has 2 +
    // 82 + 1000 + 82 = 1166. Selling at 40 what costs 50 gives 40 / 75 = 0.533, more than 50 / 124
    // = 0.403.
    const std::vector<Fault> faults{
        {"skipped-by-server",
         {"1201,Knife,Knife,4,50,,400,17,,1,3,0x1,7,2,2,1,,1,1,{},{}"},
         CheckSeverity::Error,
         1,
         "OnEquip_Script endet nirgends"},
        {"skipped-by-server", {With(0, "0")}, CheckSeverity::Error, 1, "ID \"0\""},
        {"field-count", {kGood + ",{}"}, CheckSeverity::Warning, 1, "23 Felder"},
        {"read-differently", {With(6, "4O0")}, CheckSeverity::Warning, 1, "Weight \"4O0\" liest der Server als 4."},
        {"blank-around-number", {With(0, " 1201")}, CheckSeverity::Note, 1, "ID \" 1201\""},
        {"read-differently", {With(11, "0xFFFFFFFFF")}, CheckSeverity::Warning, 1, "Job \"0xFFFFFFFFF\""},
        {"read-differently", {With(14, "$8000", With(3, "3"))}, CheckSeverity::Warning, 1, "Loc \"$8000\""},
        {"unbalanced-braces", {"1,a,b,3,,,,,,,,,,,,,,,,{ if (a) { b; },{},{}"}, CheckSeverity::Warning, 1, "Klammern"},
        {"unbalanced-braces", {"1,a,b,3,,,,,,,,,,,,,,,,{ a; }},{},{}"}, CheckSeverity::Warning, 1, "Klammern"},
        {"skipped-by-server",
         {"1,a,b,3,,,,,,,,,,,,,,,,{" + std::string(1010, 'x') + "},{},{}"},
         CheckSeverity::Error,
         1,
         "1041 Bytes"},
        // The rest of a long comment is read as a line, and it is no comment.
        {"skipped-by-server", {"//" + kGood + std::string(1000, ' ') + kGood}, CheckSeverity::Error, 1, "1166 Bytes"},
        {"duplicate-id", {kGood, "// between", With(1, "Knife2")}, CheckSeverity::Warning, 3, "Zeile 1"},
        {"duplicate-name", {kGood, With(0, "1202")}, CheckSeverity::Warning, 2, "Knife"},
        {"read-differently", {With(3, "9")}, CheckSeverity::Warning, 1, "Type \"9\" liest der Server als 3"},
        {"unknown-code", {With(13, "3")}, CheckSeverity::Warning, 1, "Gender"},
        {"unknown-code", {With(17, "2")}, CheckSeverity::Warning, 1, "Refineable"},
        {"unknown-code", {With(15, "5")}, CheckSeverity::Warning, 1, "wLV"},
        {"unknown-code", {With(10, "5")}, CheckSeverity::Warning, 1, "Slots"},
        {"sell-price", {With(5, "40")}, CheckSeverity::Warning, 1, "40"},
    };
    for (const Fault& f : faults) {
        // The first 60 bytes are enough to tell the rows apart, and keep the lines of over 1000
        // bytes out of the trace.
        SCOPED_TRACE(f.Code + std::string(": ") + f.Lines[0].substr(0, 60));
        const TCheckReport report = CheckItemLines("item_db.txt", f.Lines);
        const auto& problems = report.Problems;
        // A wrong count ends the test here, because the checks below read problems[0]. The second
        // problem is printed only if it exists, as the count can also be 0.
        ASSERT_EQ(problems.size(), 1u) << (problems.size() > 1 ? report.Format(problems[1]) : "");
        EXPECT_EQ(CodeName(problems[0].Code), f.Code);
        EXPECT_EQ(problems[0].Severity, f.Severity);
        EXPECT_EQ(problems[0].Line, f.Line);
        EXPECT_NE(report.Message(problems[0]).find(f.InMessage), std::string::npos) << report.Message(problems[0]);
    }
}

TEST(ItemCheck, WhatTheServerTakesGivesNoProblem) {
    // These lines are checked together as one file, so their IDs and names must differ or they
    // would be reported as duplicates. In the long comments, "//" and 1021 x's make 1023 bytes,
    // which puts the second "//" exactly where the rest begins. With a buying price of 50, 30 is
    // the highest whole selling price that passes: 31 / 75 = 0.413 is already above 0.403.
    const std::vector<std::string> lines{
        kGood,
        "// a comment, {unbalanced",
        // A long comment whose rest is blank or a comment again.
        "//" + std::string(1021, 'x') + "// " + kGood,
        "//" + std::string(1021, 'x') + std::string(200, ' '),
        "",
        "   ",
        // 30 / 75 = 0.4 is not more than 50 / 124 = 0.403
        With(5, "30", With(1, "Knife2", With(0, "2"))),
        "3,a,b,18,,,,,,,,,,,,,,,,{ if (a) { autobonus \"{ bonus bStr,1; }\",1,1; } },{},{}",
        With(11, "0x0000000", With(1, "Knife4", With(0, "4"))),
        With(14, "-1", With(1, "Knife5", With(0, "5"))),
        With(0, "6", With(1, "")), // no AegisName: nothing to compare
        With(0, "7", With(1, "")),
    };
    const TCheckReport report = CheckItemLines("x", lines);
    // Reports each unexpected problem with its text, where a bare count would not tell which line
    // caused it.
    for (const TCheckProblem& p : report.Problems) ADD_FAILURE() << report.Format(p);
}

TEST(ItemCheck, FilesWithEveryLineEndAndALaterFileOverriding) {
    TempDir dir;
    const std::string a = dir / "item_db.txt", b = dir / "item_db2.txt";
    // Only LF ends a line for the server: the item after the lone CR is
    // part of the comment.
    PutFile(a, "// head\r" + kGood + "\r\n\n" + With(1, "Knife9", With(0, "x1")) + "\r\n" +
                   With(1, "Knife8", With(0, "1208")) + "\r");
    // The second line is kGood unchanged. It gives no duplicate only because the same item in the
    // first file is swallowed by the comment; splitting at the lone CR would add an ID and a name
    // clash here.
    PutFile(b, With(1, "Other", With(0, "1208")) + "\n" + With(1, "Knife") + "\n");
    // The order of the files matters: the repeated 1208 is reported in the later one. Without a
    // folder as second argument no client tables are compared.
    const TCheckReport report = CheckItemFiles({a, b}, std::nullopt);
    const auto& problems = report.Problems;
    ASSERT_EQ(problems.size(), 2u);
    // The literal is split after \xFC because a hex escape takes every hex digit that follows, and
    // the "be" of the next word would become part of it.
    EXPECT_EQ(report.Format(problems[0]), a + ":3: error: Der Server \xFC"
                                              "berspringt die Zeile: die ID \"x1\" liest "
                                              "er als 0, und eine ID unter 1 nimmt er nicht. [skipped-by-server]");
    EXPECT_EQ(report.FileName(problems[1]), b);
    EXPECT_EQ(problems[1].Line, 1u);
    EXPECT_EQ(problems[1].Code, CheckCode::DuplicateId);
    EXPECT_NE(report.Message(problems[1]).find(a + ", Zeile 4"), std::string::npos) << report.Message(problems[1]);
    EXPECT_THROW(CheckItemFiles({dir / "missing.txt"}, std::nullopt), VeltrikError);
}

TEST(ItemCheck, MissingClientEntry) {
    TempDir dir;
    PutFile(dir / "idnum2itemdisplaynametable.txt", "1201#Knife#\r\n1202#Cutter#\r\n");
    PutFile(dir / "num2itemdisplaynametable.txt", "1201#Knife#\r\n");
    // 1201 is in both tables, while 1202 is only in the first, so being in one of them is not
    // enough.
    PutFile(dir / "item_db.txt", kGood + "\n" + With(1, "Cutter", With(0, "1202")) + "\n");
    const auto problems = CheckItemFiles({dir / "item_db.txt"}, dir.Path()).Problems;
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].Code, CheckCode::MissingClientEntry);
    EXPECT_EQ(problems[0].Line, 2u);
}

// The tables' IDs and the line's compare as the server reads them: by their
// number, so leading zeros on either side change nothing.
TEST(ItemCheck, MissingClientEntryComparesIdsByNumber) {
    struct TCase {
        const char* What;
        std::string IdNumTable, NumTable; // the two display-name tables
        std::string Id;                   // of the item line
        bool Missing;
    };
    // An entry counts only if its whole ID is a number: 5O1 with a letter O and 501x do not stand
    // for 501, and neither does 5010, which merely begins with the same digits. Missing is true as
    // soon as one of the two tables lacks the number.
    const std::vector<TCase> cases{
        {"the line's ID with leading zeros", "501#Red_Potion#\r\n", "501#Red_Potion#\r\n", "0501", false},
        {"the tables' IDs with leading zeros", "00501#Red_Potion#\r\n", "0501#Red_Potion#\r\n", "501", false},
        {"the same number, written apart", "0501#Red_Potion#\r\n", "501#Red_Potion#\r\n", "000501", false},
        {"only in idnum2itemdisplaynametable", "501#Red_Potion#\r\n", "502#Orange_Potion#\r\n", "0501", true},
        {"only in num2itemdisplaynametable", "502#Orange_Potion#\r\n", "0501#Red_Potion#\r\n", "501", true},
        {"a table entry that is no number", "501#Red_Potion#\r\n", "5O1#Red_Potion#\r\n", "501", true},
        {"an entry of digits and more", "501x#Red_Potion#\r\n501#Red_Potion#\r\n", "501x#Red_Potion#\r\n", "501", true},
        {"an entry without its ID", "#Red_Potion#\r\n", "#Red_Potion#\r\n", "7", true},
        {"another number", "5010#Red_Potion#\r\n", "5010#Red_Potion#\r\n", "501", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.What);
        // A new folder for each case keeps the tables of one case from reaching the next.
        TempDir dir;
        PutFile(dir / "idnum2itemdisplaynametable.txt", c.IdNumTable);
        PutFile(dir / "num2itemdisplaynametable.txt", c.NumTable);
        // The other fields are kGood's, so a missing client entry is the only problem that can
        // come up.
        PutFile(dir / "item_db.txt", With(0, c.Id) + "\r\n");
        const TCheckReport report = CheckItemFiles({dir / "item_db.txt"}, dir.Path());
        if (!c.Missing) {
            for (const TCheckProblem& p : report.Problems) ADD_FAILURE() << report.Format(p);
            // The checks below read Problems[0], which a case without a missing entry does not
            // have.
            continue;
        }
        ASSERT_EQ(report.Problems.size(), 1u);
        EXPECT_EQ(report.Problems[0].Code, CheckCode::MissingClientEntry);
        // The ID as the line writes it.
        EXPECT_EQ(report.Message(report.Problems[0]),
                  "ID " + c.Id + " fehlt in idnum2itemdisplaynametable.txt oder num2itemdisplaynametable.txt.");
    }
}

TEST(ItemCheckCorpus, TheRealDuplicatesAtTheirLines) {
    const std::string file = std::string(VELTRIK_CORPUS_DIR) + "/item_db.txt";
    if (!FileExists(file)) GTEST_SKIP() << "corpus not present";
    const TCheckReport report = CheckItemFiles({file}, std::nullopt);
    const auto& problems = report.Problems;
    // Line and code are joined into one text per problem, so a single comparison covers which
    // problems there are and their order, and a failure shows both lists.
    std::vector<std::string> seen;
    for (const TCheckProblem& p : problems) {
        EXPECT_EQ(p.Severity, CheckSeverity::Warning) << report.Format(p);
        seen.push_back(std::to_string(p.Line) + " " + std::string(CodeName(p.Code)));
    }
    EXPECT_EQ(seen, (std::vector<std::string>{"4686 duplicate-name", "6722 duplicate-name", "6723 duplicate-name",
                                              "6724 duplicate-name", "6725 duplicate-name", "6740 duplicate-id",
                                              "6740 duplicate-name"}));
    EXPECT_NE(report.Message(problems[5]).find("18503 steht schon in " + file + ", Zeile 6620"), std::string::npos);
}

} // namespace
} // namespace veltrik
