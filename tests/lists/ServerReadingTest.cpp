// One table of lines with what the server's loader does with each, run
// through the model, the check, the generation and the database pull: the
// check reports an error exactly where the server skips or splits a line, a
// warning where it reads another value, and the generation and the pull
// never write a line the server would skip or split.
#include "lists/ServerReading.h"

#include "common/Error.h"
#include "common/LineFile.h"
#include "database/ItemRows.h"
#include "generate/ItemLine.h"
#include "lists/ItemCheck.h"
#include "lists/LineReader.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

namespace veltrik {
namespace {

// The first 19 fields of a weapon the server takes as written.
const std::string kHead = "1201,Knife,Knife,4,50,,400,17,,1,3,0xFFFFFFFF,7,2,2,1,,1,1";
// The script block holds a comma of its own, so the three blocks can't be told apart by commas
// alone; Head() below therefore works on the head and never on a whole line.
const std::string kBlocks = "{ bonus bStr,1; },{},{}";
const std::string kGood = kHead + "," + kBlocks;

// The head with field `index` (from 0) replaced.
std::string Head(std::size_t index, const std::string& value, const std::string& head = kHead) {
    // A plain split at commas and a join again, blind to quotes and braces. Empty fields are kept,
    // as fields 5, 8 and 16 of kHead are empty and the places after them must not shift.
    std::vector<std::string> f;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t comma = head.find(',', pos);
        // At the last field `comma` is npos, and `npos - pos` is a count far past the end, which
        // substr cuts to the rest of the string.
        f.push_back(head.substr(pos, comma - pos));
        // Leaving has to come after the push, or the last field would be lost, and before the next
        // step, as npos + 1 wraps to 0 and would start the head over.
        if (comma == std::string::npos) break;
        pos = comma + 1;
    }
    // The index is not checked: it must be below the head's 19 fields. A value with a comma in it
    // would add a column and move those behind it.
    f[index] = value;
    std::string out;
    for (std::size_t i = 0; i < f.size(); ++i) out += (i ? "," : "") + f[i];
    return out;
}

// Changes one field of kHead. A row that needs two changed fields nests Head() instead, as Head(3,
// "5", Head(14, "0x10")) does for an armour with a hex location.
std::string With(std::size_t index, const std::string& value, const std::string& blocks = kBlocks) {
    return Head(index, value) + "," + blocks;
}

// A line of `bytes` bytes (the line end not counted): the script padded.
std::string OfLength(std::size_t bytes) {
    // The line with its blocks empty: 58 bytes of head and 9 of blocks give 67, so OfLength(1023)
    // pads with 956 bytes. Fewer than 67 bytes must not be asked for, as the unsigned difference
    // would wrap to a huge length.
    const std::string shell = kHead + ",{},{},{}";
    return kHead + ",{" + std::string(bytes - shell.size(), 'x') + "},{},{}";
}

// Ordered from mildest to worst: Worst() compares the values with `>`, so a new one has to be put
// in at its rank.
enum class Expect { Nothing, Note, Warning, Error };

// One row of the table. The same row serves the reading, the check, the pull and the generation,
// so a row added for one of them has to hold for the others too.
struct TCase {
    std::string Name;
    std::string Line; // up to its LF (a CR before it is part of it)
    // What ReadAsServer must give. Skipped also stands for a line the server splits, and Blank and
    // Comment rows are left out of the pull and the generation.
    ServerVerdict Verdict;
    Expect Check;          // the worst the check reports
    // Left empty, no code is looked for, which lets the rows that expect nothing stop after Check.
    std::string Code = {}; // a code it reports at that severity
};

// The fixed rows come first, then the rows made in loops for the type numbers and for the blanks
// around numbers. Each call builds the whole table anew.
std::vector<TCase> Cases() {
    using V = ServerVerdict;
    // Some rows rest on sums. 4294967797 is 2^32 + 501, so an ID cut to 32 bits becomes 501. The
    // two long comments fill 2 + 1021 = 1023 bytes, and what follows is taken as a piece of its
    // own: if that starts with "//" the line is still a comment, if it is an item the line counts
    // as split.
    std::vector<TCase> c{
        {"a good line", kGood, V::Read, Expect::Nothing},
        {"a good line with CR LF", kGood + "\r", V::Read, Expect::Nothing},
        {"an empty line", "", V::Blank, Expect::Nothing},
        {"blanks", " \t ", V::Blank, Expect::Nothing},
        {"a CR alone", "\r", V::Blank, Expect::Nothing},
        {"a comment", "// Weapons", V::Comment, Expect::Nothing},
        {"a comment after blanks", "  \t// " + kGood, V::Comment, Expect::Nothing},
        {"a comment with braces", "// {unbalanced", V::Comment, Expect::Nothing},
        // IDs
        {"ID 0", With(0, "0"), V::Skipped, Expect::Error, "skipped-by-server"},
        {"ID -5", With(0, "-5"), V::Skipped, Expect::Error, "skipped-by-server"},
        {"ID empty", With(0, ""), V::Skipped, Expect::Error, "skipped-by-server"},
        {"ID no number", With(0, "x1"), V::Skipped, Expect::Error, "skipped-by-server"},
        {"ID with a blank before", With(0, " 525"), V::Read, Expect::Note, "blank-around-number"},
        {"ID with a blank after", With(0, "525 "), V::Read, Expect::Note, "blank-around-number"},
        {"ID with leading zeros", With(0, "0501"), V::Read, Expect::Nothing},
        {"ID beyond 32 bits", With(0, "4294967797"), V::Read, Expect::Warning, "read-differently"},
        {"ID then text", With(0, "501x"), V::Read, Expect::Warning, "read-differently"},
        // numbers
        {"Buy with a blank before", With(4, " 50"), V::Read, Expect::Note, "blank-around-number"},
        {"Buy with a blank after", With(4, "50 "), V::Read, Expect::Note, "blank-around-number"},
        {"Buy with a tab", With(4, "\t50"), V::Read, Expect::Note, "blank-around-number"},
        {"Buy as a ratio", With(4, "100:50"), V::Read, Expect::Warning, "read-differently"},
        {"Buy in hex", With(4, "0x10"), V::Read, Expect::Warning, "read-differently"},
        {"Weight with a letter O", With(6, "4O0"), V::Read, Expect::Warning, "read-differently"},
        {"Upper 7", With(12, "7"), V::Read, Expect::Nothing},
        {"Upper 8 keeps three bits", With(12, "8"), V::Read, Expect::Warning, "read-differently"},
        {"Upper 15", With(12, "15"), V::Read, Expect::Warning, "read-differently"},
        // masks
        {"Job decimal", With(11, "16"), V::Read, Expect::Nothing},
        {"Job hex", With(11, "0x10"), V::Read, Expect::Nothing},
        {"Job hex upper case X", With(11, "0X1f"), V::Read, Expect::Nothing},
        {"Job 0", With(11, "0"), V::Read, Expect::Nothing},
        {"Job 00", With(11, "00"), V::Read, Expect::Nothing},
        {"Job octal-looking", With(11, "0777"), V::Read, Expect::Warning, "read-differently"},
        {"Job 08", With(11, "08"), V::Read, Expect::Warning, "read-differently"},
        {"Job 0x alone", With(11, "0x"), V::Read, Expect::Warning, "read-differently"},
        {"Job beyond 32 bits in hex", With(11, "0x100000000"), V::Read, Expect::Warning, "read-differently"},
        {"Job beyond 32 bits", With(11, "4294967296"), V::Read, Expect::Warning, "read-differently"},
        {"Job all bits", With(11, "4294967295"), V::Read, Expect::Nothing},
        {"Job -1", With(11, "-1"), V::Read, Expect::Nothing},
        {"Job hex with a blank after", With(11, "0xFF "), V::Read, Expect::Note, "blank-around-number"},
        {"Job hex with a blank before", With(11, " 0xFF"), V::Read, Expect::Note, "blank-around-number"},
        {"Loc decimal", With(14, "16"), V::Read, Expect::Nothing},
        {"Loc with leading zeros", With(14, "010"), V::Read, Expect::Nothing},
        {"Loc hex on a misc item", Head(3, "3", Head(14, "0x10")) + "," + kBlocks, V::Read, Expect::Warning,
         "read-differently"},
        {"Loc hex on an armour", Head(3, "5", Head(14, "0x10")) + "," + kBlocks, V::Read, Expect::Warning,
         "read-differently"},
        {"an armour without location", Head(3, "5", Head(14, "")) + "," + kBlocks, V::Read, Expect::Warning,
         "read-differently"},
        {"a card without location", Head(3, "6", Head(14, "")) + "," + kBlocks, V::Read, Expect::Nothing},
        // names
        {"a name of 49 bytes", With(2, std::string(49, 'n')), V::Read, Expect::Nothing},
        {"a name of 50 bytes", With(2, std::string(50, 'n')), V::Read, Expect::Warning, "read-differently"},
        // blocks
        {"a script without its brace", kHead + ",bonus bStr;,{},{}", V::Skipped, Expect::Error, "skipped-by-server"},
        {"a blank before the script's brace", kHead + ", {},{},{}", V::Skipped, Expect::Error, "skipped-by-server"},
        {"a tab before the script's brace", kHead + ",\t{},{},{}", V::Skipped, Expect::Error, "skipped-by-server"},
        {"a blank before the script's comma", kHead + ",{} ,{},{}", V::Skipped, Expect::Error, "skipped-by-server"},
        {"a blank before the OnEquip brace", kHead + ",{}, {},{}", V::Skipped, Expect::Error, "skipped-by-server"},
        {"a blank before the OnEquip comma", kHead + ",{},{} ,{}", V::Skipped, Expect::Error, "skipped-by-server"},
        {"a blank before the OnUnequip brace", kHead + ",{},{}, {}", V::Skipped, Expect::Error, "skipped-by-server"},
        {"a blank after the OnUnequip block", kHead + ",{},{},{} ", V::Read, Expect::Nothing},
        {"no OnUnequip block", kHead + ",{},{}", V::Skipped, Expect::Error, "skipped-by-server"},
        {"the script block alone", kHead + ",{}", V::Skipped, Expect::Error, "skipped-by-server"},
        {"no block", kHead + ",", V::Skipped, Expect::Error, "skipped-by-server"},
        {"18 fields", Head(0, "1201").substr(0, kHead.rfind(',')), V::Skipped, Expect::Error, "skipped-by-server"},
        {"a doubled block", kHead + ",{},{},{},{}", V::Read, Expect::Warning, "field-count"},
        {"two blocks in the script column", kHead + ",{}{},{},{}", V::Read, Expect::Warning, "unbalanced-braces"},
        {"nested blocks", kHead + ",{ if (a) { if (b) { c; } } },{ d; },{}", V::Read, Expect::Nothing},
        {"quoted braces", kHead + R"(,{ autobonus "{ bonus bAtk,10; }",10,1000; },{},{})", V::Read, Expect::Nothing},
        {"an unbalanced OnUnequip block", kHead + ",{},{},{ a; ", V::Skipped, Expect::Error, "skipped-by-server"},
        {"}, in a string of the script", kHead + R"(,{ mes "},"; },{},{})", V::Skipped, Expect::Error,
         "skipped-by-server"},
        {"}, in a string of the OnEquip script", kHead + R"(,{},{ mes "},"; },{})", V::Skipped, Expect::Error,
         "skipped-by-server"},
        {"}, in a string of the OnUnequip script", kHead + R"(,{},{},{ mes "},"; })", V::Skipped, Expect::Error,
         "skipped-by-server"},
        {"// hides the script's brace", kHead + ",{ bonus bStr,1; // +1 },{},{}", V::Read, Expect::Warning,
         "read-differently"},
        {"// hides the OnEquip brace", kHead + ",{},{ a; // x },{}", V::Read, Expect::Warning, "read-differently"},
        {"// hides the OnUnequip brace", kHead + ",{},{},{ a; // x }", V::Read, Expect::Warning, "read-differently"},
        {"// in a string", kHead + R"(,{ mes "http://a"; },{},{})", V::Read, Expect::Nothing},
        {"a /* */ comment", kHead + ",{ a; /* x */ },{},{}", V::Read, Expect::Nothing},
        // NUL
        {"a NUL in the name", Head(2, std::string("Kn\0ife", 6)) + "," + kBlocks, V::Skipped, Expect::Error,
         "skipped-by-server"},
        {"a NUL in the OnUnequip block", kHead + ",{},{},{" + std::string(1, '\0') + "}", V::Skipped, Expect::Error,
         "skipped-by-server"},
        {"a NUL after the last block", kGood + std::string(1, '\0') + "rest", V::Read, Expect::Warning,
         "read-differently"},
        // the line's length
        {"1,022 bytes", OfLength(1022), V::Read, Expect::Nothing},
        {"1,022 bytes and CR", OfLength(1022) + "\r", V::Read, Expect::Nothing},
        {"1,023 bytes", OfLength(1023), V::Read, Expect::Nothing},
        {"1,023 bytes and CR", OfLength(1023) + "\r", V::Read, Expect::Nothing},
        {"1,024 bytes", OfLength(1024), V::Skipped, Expect::Error, "skipped-by-server"},
        {"1,024 bytes and CR", OfLength(1024) + "\r", V::Skipped, Expect::Error, "skipped-by-server"},
        {"1,025 bytes", OfLength(1025), V::Skipped, Expect::Error, "skipped-by-server"},
        {"1,023 bytes and blanks", OfLength(1023) + "   ", V::Read, Expect::Nothing},
        {"a long comment whose rest is a comment", "//" + std::string(1021, 'x') + "// " + kGood, V::Comment,
         Expect::Nothing},
        {"a long comment whose rest is an item", "//" + std::string(1021, 'x') + kGood, V::Skipped, Expect::Error,
         "skipped-by-server"},
        // Two items joined by a lone CR are one line: the second is swallowed
        // by the first's OnUnequip block.
        {"two items joined by a lone CR", kGood + "\r" + Head(0, "1202") + "," + kBlocks, V::Read, Expect::Warning,
         "field-count"},
    };
    // Every type number.
    for (int type = 0; type <= 20; ++type) {
        // The known types are 0, 2 to 8, 10, 11 and 18. Of the numbers tried, 1, 9, 12 to 17, 19
        // and 20 are left: the server still reads such a line, but stores another type, which
        // makes it a warning and not an error.
        const bool known = type == 0 || (type >= 2 && type <= 8) || type == 10 || type == 11 || type == 18;
        c.push_back({"type " + std::to_string(type), With(3, std::to_string(type)), V::Read,
                     known ? Expect::Nothing : Expect::Warning, known ? "" : "read-differently"});
    }
    // Blanks around every numeric column.
    for (const std::size_t column : {0, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18}) {
        // The value must be one that draws no warning of its own, or the blank's note would not be
        // the worst. Type 1 is unknown and would warn, so column 3 takes 4; the job mask takes a
        // hex value, which tries blanks around that form too. The name columns 1 and 2 are not
        // numbers and are left out.
        const std::string value = column == 11 ? "0x1" : column == 3 ? "4" : "1";
        // A blank before, a blank after, and a blank before with a tab after: three rows for each
        // of the 17 columns, 51 in all.
        for (const std::string& blanked : {" " + value, value + " ", " " + value + "\t"})
            c.push_back({std::string(ServerColumnName(column)) + " \"" + blanked + "\"", With(column, blanked), V::Read,
                         Expect::Note, "blank-around-number"});
    }
    return c;
}

// The highest severity among the report's problems, or Nothing for a report without any. A row
// thus passes with milder problems beside the expected one, but not with a worse one.
Expect Worst(const TCheckReport& report) {
    Expect worst = Expect::Nothing;
    for (const TCheckProblem& p : report.Problems) {
        // Any severity that is neither Error nor Warning is counted as a note.
        const Expect e = p.Severity == CheckSeverity::Error     ? Expect::Error
                         : p.Severity == CheckSeverity::Warning ? Expect::Warning
                                                                : Expect::Note;
        if (e > worst) worst = e;
    }
    return worst;
}

// Runs each row through the reading and the check side by side, so that a change to one of them
// that the other does not follow shows up under the row's name.
TEST(ServerReading, EachLineAsTheServerReadsIt) {
    for (const TCase& c : Cases()) {
        SCOPED_TRACE(c.Name);
        const TServerReading server = ReadAsServer(c.Line);
        EXPECT_EQ(static_cast<int>(server.Verdict), static_cast<int>(c.Verdict));
        // The check gets a list of this one line, so no problem can come from a neighbour such as
        // a second item of the same ID.
        const TCheckReport report = CheckItemLines("item_db.txt", {c.Line});
        // All problems as text, used twice: as the message of a failed comparison and as the place
        // where the row's code is looked for.
        std::string all;
        for (const TCheckProblem& p : report.Problems) all += report.Format(p) + "\n";
        EXPECT_EQ(static_cast<int>(Worst(report)), static_cast<int>(c.Check)) << all;
        // An error exactly where the server skips or splits the line.
        EXPECT_EQ(report.HasErrors(), c.Verdict == ServerVerdict::Skipped) << all;
        if (!c.Code.empty()) {
            // The brackets are part of the search, so a code that is only a piece of a longer one
            // does not match.
            EXPECT_NE(all.find("[" + c.Code + "]"), std::string::npos) << all;
        }
    }
}

// Each column as the server stores it.
TEST(ServerReading, TheValuesTheServerStores) {
    // Value has 64 bits because the job mask is stored unsigned: "-1" in column 11 gives
    // 4294967295, while the weight in column 6 is signed and can give -1.
    struct TValue {
        std::string Line;
        std::size_t Column;
        std::int64_t Value;
    };
    // The numbers follow from how far each column is read. "100:50" stops at the colon and gives
    // 100. "0777" as a job is octal, 7*64 + 7*8 + 7 = 511. 0x100000001 keeps its low 32 bits, 1.
    // Upper 15 keeps its low three bits, 7. A location is read as decimal, so "0x10" stops at the
    // x and gives 0; on an armour that lack of a location turns the type into kEtcType.
    const std::vector<TValue> values{
        {With(0, " 525"), 0, 525},
        {With(0, "4294967797"), 0, 501},
        {With(4, "100:50"), 4, 100},
        {With(4, "50 "), 4, 50},
        {Head(3, "3", Head(14, "0x10")) + "," + kBlocks, 14, 0},
        {Head(3, "5", Head(14, "0x10")) + "," + kBlocks, 3, kEtcType},
        {With(3, "1"), 3, kEtcType},
        {With(3, "18"), 3, 18},
        {With(11, "0777"), 11, 511},
        {With(11, "0x1F"), 11, 31},
        {With(11, "0xFF "), 11, 255},
        {With(11, "0x100000001"), 11, 1},
        {With(11, "-1"), 11, 4294967295},
        {With(12, "15"), 12, 7},
        {With(6, "99999999999999999999"), 6, -1}, // LONG_MAX's low 32 bits
    };
    for (const TValue& v : values) {
        SCOPED_TRACE(v.Line);
        const TServerReading server = ReadAsServer(v.Line);
        // The stored values are compared only for a line taken as an item. ASSERT leaves the whole
        // test, so after a failure here the values and checks further down are not tried.
        ASSERT_TRUE(server.IsItem());
        EXPECT_EQ(server.Values[v.Column], v.Value);
    }
    // A name of 60 bytes is cut to its first 49, the longest the server keeps; the table's rows of
    // 49 and 50 bytes stand on either side of that limit.
    const std::string longName = With(2, std::string(60, 'n'));
    const TServerReading named = ReadAsServer(longName);
    EXPECT_EQ(named.Stored(2), std::string(49, 'n'));
    // 1100 bytes are above the 1023 that still pass as one line, and the reason has to be the
    // split, not a fault in one of the pieces.
    const TServerReading split = ReadAsServer(OfLength(1100));
    EXPECT_EQ(split.Reason, SkipReason::Split);
    // The server ends a block at the first "}," without regard to quotes. The script is cut inside
    // its string, after `{ mes "}`, and the next column then starts with the closing quote where
    // the OnEquip block's brace should be.
    const std::string quoted = kHead + ",{ mes \"},\"; },{},{}";
    const TServerReading cut = ReadAsServer(quoted);
    EXPECT_EQ(cut.Columns[19], "{ mes \"}");
    EXPECT_EQ(cut.Reason, SkipReason::EquipNoBrace);
}

// The columns of a line as a row of the item table: scripts without their
// braces, as the pull gets them.
std::vector<std::optional<std::string>> RowOf(const std::string& line) {
    const TLineFields fields = SplitLineFields(line);
    std::vector<std::optional<std::string>> row(kLineFieldCount);
    // Every column gets a value: an empty field becomes an empty string, never a missing one, so
    // rows with NULL columns are not tried here.
    for (std::size_t i = 0; i < kLineFieldCount; ++i) row[i] = std::string(FieldValue(fields, i));
    return row;
}

// Both scans of a script skip its strings and comments alike; a typed
// script's "//" comment ends at CR or LF, one on the server's line only at
// LF.
TEST(ServerReading, ScriptScansKnowStringsAndComments) {
    const struct {
        std::string_view Script;
        bool HidesTheRest;
    } typed[] = {
        {"bonus bStr,1;", false},
        {"// note\nbonus bStr,1;", true},
        {"bonus bStr,1; // note", false},
        {"bonus bStr,1; // note\n", false},
        {"// a\r\n// b\r\n \t", false},
        {"// a\r\n/* b */\n", false},
        {"// a\rbonus", true},
        {"// a\n\t \n x", true},
        {"// a\n/ b", true},
        {"mes \"// no comment\";\nbonus", false},
        {"mes \"a\\\"// b\";\nbonus", false},
        {"/* // */\nbonus", false},
        {"/* a\n*/ bonus", false},
        {"/* a // b\n c */ bonus", false},
    };
    for (const auto& c : typed) {
        SCOPED_TRACE(std::string(c.Script));
        EXPECT_EQ(LineCommentHidesTheRest(c.Script), c.HidesTheRest);
    }

    const struct {
        std::string_view Block;
        ScriptLoss Loss;
    } blocks[] = {
        {"{}", ScriptLoss::None},
        {"{ bonus bStr,1; } \t", ScriptLoss::None},
        {"{ a } b", ScriptLoss::TextAfterBlock},
        {"{ // note }", ScriptLoss::CommentHidesBrace},
        {"{ // note\n }", ScriptLoss::None},
        {"{ // note\r }", ScriptLoss::CommentHidesBrace},
        {"{ mes \"}\"; }", ScriptLoss::None},
        {"{ mes \"a\\\"}\"; }", ScriptLoss::None},
        {"{ /* } */ }", ScriptLoss::None},
        {"{ /* }", ScriptLoss::Unbalanced},
        {"{ \"open }", ScriptLoss::Unbalanced},
        {"{ { }", ScriptLoss::Unbalanced},
        {"}", ScriptLoss::Unbalanced},
        // Past eight bytes the marks are found a word at a time.
        {"{ bonus bStr,1; bonus bAgi,2; /* x */ mes \"{\"; if (a) { end; } }", ScriptLoss::None},
        {"{ bonus bStr,1; bonus bAgi,2; } and some more text", ScriptLoss::TextAfterBlock},
        {"{ bonus bStr,1; bonus bAgi,2; // a comment to the end }", ScriptLoss::CommentHidesBrace},
        {"{ bonus bStr,1; bonus bAgi,2; \"a string left open }", ScriptLoss::Unbalanced},
    };
    for (const auto& c : blocks) {
        SCOPED_TRACE(std::string(c.Block));
        EXPECT_EQ(static_cast<int>(BlockLoss(c.Block)), static_cast<int>(c.Loss));
    }
}

// Two outcomes are right for each row: the writer refuses with a VeltrikError, or the line it
// writes is read as an item with its blocks intact. Which of the two happens is not checked, only
// that no bad line comes out.
TEST(ServerReading, GenerationAndPullNeverWriteALineTheServerSkips) {
    for (const TCase& c : Cases()) {
        // Blank lines and comments hold no item, so there is no row or definition to write from
        // them.
        if (c.Verdict == ServerVerdict::Comment || c.Verdict == ServerVerdict::Blank) continue;
        SCOPED_TRACE(c.Name);
        std::string text = c.Line;
        // The CR belongs to the line end and would otherwise become part of the last block. Only
        // one at the very end goes; the CR between two joined items stays.
        if (text.ends_with('\r')) text.pop_back();

        // The pull: the row's values written as a line.
        try {
            // If this throws, the checks below it are passed over and the test goes on with the
            // generation of the same row.
            const std::string line = RowToItemLine(RowOf(text));
            const TServerReading server = ReadAsServer(line);
            EXPECT_TRUE(server.IsItem()) << line;
            // Only the block columns are held to this. A number such as "100:50" may still be read
            // as another value without failing the test.
            for (std::size_t i = kFirstBlockField; i < kLineFieldCount; ++i)
                EXPECT_NE(server.Readings[i], ColumnReading::Differently) << line;
            // The reading alone would not show this: a NUL behind the last block still leaves a
            // line the server takes as an item.
            EXPECT_EQ(line.find('\0'), std::string::npos);
        } catch (const VeltrikError&) {
            // refused, naming the row
        }

        // The generation: the line read back, every field then counted as
        // typed.
        TItemDefinition item;
        std::string buffer = text, scratch;
        ReadItemLine(item, buffer, scratch);
        item.FromFile.reset();
        // New for each row, so that nothing a generation keeps in it can reach the next row.
        TGeneratorState state;
        TItemTexts texts;
        try {
            GenerateItemTexts(item, state, texts);
        } catch (const VeltrikError&) {
            continue; // refused, naming the field
        }
        const TServerReading server = ReadAsServer(texts.ItemLine);
        // An item without an ID is generated as well, though the server skips its line, so such a
        // row is held only to the length below. An ID of 0 or -5 is not excepted: it has to be
        // refused above or it fails here.
        if (!TrimBlanks(item.Id).empty()) {
            EXPECT_TRUE(server.IsItem()) << texts.ItemLine;
            for (std::size_t i = kFirstBlockField; i < kLineFieldCount; ++i)
                EXPECT_NE(server.Readings[i], ColumnReading::Differently) << texts.ItemLine;
        }
        // Holds for the line without an ID too. The rows of 1,024 bytes and more must therefore be
        // refused or come out shorter.
        EXPECT_LE(texts.ItemLine.size(), kMaxServerLine);
    }
}

} // namespace
} // namespace veltrik
