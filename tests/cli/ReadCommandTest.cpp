/*
 * Feeds bytes to the read command and checks its exit status, its JSON and its error output. The
 * small tests cover line ends, code pages, merging into an item file, --each-line and bad
 * arguments. The corpus tests compare the output with ReadItemLine called directly, and pass it on
 * to generate, which must give back the lines of the file byte for byte. They skip themselves when
 * the corpus is absent.
 */
#include "CliRun.h"

#include "support/Corpus.h"
#include "cli/ItemJson.h"
#include "common/LineFile.h"
#include "lists/LineReader.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace veltrik {
namespace {

using nlohmann::json;
using test::RunCommand;
using test::TCliRun;
using test::TempDir;

// Has 22 columns; the commas inside braces belong to the script and do not separate columns.
// Several columns are looked up in a list and stored as an index: type 4 becomes ItemType 3, and
// the 1 before the view id becomes Refineable 0.
const std::string kExample = "1234,My_Item,My Item,4,100,50,80,40,0,1,2,0x01,7,2,2,3,10,1,5,{ bonus bStr,2; },{},{}";

// One line on standard error, nothing on standard output.
void ExpectBadUsage(const TCliRun& run) {
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    // Has to stop here on an empty text: find would return npos, and size() - 1 wraps around to
    // the same value, so the next check would pass with no message at all.
    ASSERT_FALSE(run.Err.empty());
    // The first newline is also the last character, which makes the message exactly one line.
    EXPECT_EQ(run.Err.find('\n'), run.Err.size() - 1) << run.Err;
}

TEST(ReadCommand, WorkedExampleWithEveryLineEnd) {
    // The empty string stands for input that simply stops; the other three must give the same item
    // as that one.
    for (const std::string end : {"", "\n", "\r\n", "\r"}) {
        SCOPED_TRACE(::testing::Message() << "line end of " << end.size());
        const std::string input = kExample + end;
        const auto run = RunCommand({"read"}, input);
        ASSERT_EQ(run.Status, 0) << run.Err;
        EXPECT_EQ(run.Err, "");
        const json out = json::parse(run.Out);
        // The three keys in this order.
        const auto item = run.Out.find("\"Item\""), pick = run.Out.find("\"PickBuffer\""),
                   scratch = run.Out.find("\"CodeScratch\"");
        // The order is checked in the raw text because a parsed nlohmann object sorts its keys.
        // The searched names include their quotes, so "Item" does not match "ItemName" or
        // "ItemType".
        EXPECT_LT(item, pick);
        EXPECT_LT(pick, scratch);
        EXPECT_EQ(out.size(), 3u);
        // PickBuffer and CodeScratch are what ReadItemLine leaves in its two working strings once
        // the line is taken apart; the corpus test below compares them with a direct call.
        EXPECT_EQ(out["PickBuffer"], "}");
        EXPECT_EQ(out["CodeScratch"], "1");
        const json& i = out["Item"];
        EXPECT_EQ(i["Id"], "1234");
        EXPECT_EQ(i["ItemName"], "My_Item");
        EXPECT_EQ(i["DisplayName"], "My Item");
        EXPECT_EQ(i["ItemType"], 3);
        EXPECT_EQ(i["Price"], "100");
        EXPECT_EQ(i["Sell"], "50");
        EXPECT_EQ(i["Weight"], "80");
        EXPECT_EQ(i["Attack"], "40");
        EXPECT_EQ(i["Defence"], "0");
        EXPECT_EQ(i["Range"], "1");
        EXPECT_EQ(i["Slots"], 2);
        EXPECT_EQ(i["JobMaskFromFile"], "0x01");
        EXPECT_EQ(i["UseJobMaskFromFile"], true);
        EXPECT_EQ(i["Upper"], "7");
        EXPECT_EQ(i["Gender"], 2);
        EXPECT_EQ(i["LocationMaskFromFile"], "2");
        EXPECT_EQ(i["UseLocationMaskFromFile"], true);
        EXPECT_EQ(i["WeaponLevel"], 3);
        EXPECT_EQ(i["EquipLevel"], "10");
        EXPECT_EQ(i["Refineable"], 0);
        EXPECT_EQ(i["ViewId"], "5");
        // The blanks just inside the braces belong to the script and are kept; only the braces go.
        EXPECT_EQ(i["Script"], " bonus bStr,2; ");
        EXPECT_EQ(i["EquipScript"], "");
        EXPECT_EQ(i["UnequipScript"], "");
    }
}

TEST(ReadCommand, OnlyOneTrailingLineEndIsDropped) {
    // "\r\n" counts as one line end, so "\r\n\r\n" loses its last two bytes. "\n\r" is two line
    // ends, of which only the "\r" goes. Empty input is still one line and yields an item.
    const struct {
        std::string Input;
        std::string Line; // what the read took as the line
    } cases[] = {
        {"1234,My_Item", "1234,My_Item"},
        {"1234,My_Item\r\n", "1234,My_Item"},
        {"1234,My_Item\r\n\r\n", "1234,My_Item\r\n"},
        {"1234,My_Item\n\n", "1234,My_Item\n"},
        {"1234,My_Item\n\r", "1234,My_Item\n"},
        {"", ""},
    };
    for (const auto& c : cases) {
        // Printed as JSON so that the line ends are visible in a failure message.
        SCOPED_TRACE(json(c.Input).dump());
        const auto run = RunCommand({"read"}, c.Input);
        ASSERT_EQ(run.Status, 0) << run.Err;
        const json out = json::parse(run.Out);
        EXPECT_EQ(out["Item"]["FromFile"]["Line"], c.Line);
    }
}

TEST(ReadCommand, Windows1252BytesComeOutAsUtf8) {
    const std::string input = "1,\xC4pfel,Gr\xFC\x6E \x80,,,,,,,,,,,,,,,,,{\xE9},{},{}\n";
    const auto run = RunCommand({"read"}, input);
    ASSERT_EQ(run.Status, 0) << run.Err;
    // The parser throws on text that is not valid UTF-8, so a byte passed through unconverted
    // would already fail here. Converted, \xC4 takes two bytes and \x80, the euro sign, takes
    // three.
    const json out = json::parse(run.Out);
    EXPECT_EQ(out["Item"]["ItemName"], "\xC3\x84pfel");
    EXPECT_EQ(out["Item"]["DisplayName"], "Gr\xC3\xBCn \xE2\x82\xAC");
    EXPECT_EQ(out["Item"]["Script"], "\xC3\xA9");
}

TEST(ReadCommand, IntoTheItemOfAFile) {
    TempDir dir;
    // Only some keys are given, which is allowed. The file is UTF-8 like the command's output,
    // hence the two bytes for "ä".
    const json base = {
        {"ItemType", 5}, {"Gender", 0}, {"ResourceName", "res"}, {"Jobs", {"Novice"}}, {"Description", "D\xC3\xA4"}};
    test::PutFile(dir / "item.json", base.dump());
    // Type " 4" and an empty gender match no row: the file's choices stay.
    const std::string input = "1, n,,  4,,,,,,,,,,,,,,,,{},{},{}";
    const auto run = RunCommand({"read", "--item", dir / "item.json"}, input);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const json i = json::parse(run.Out)["Item"];
    // The blank before the name is kept, since columns are not trimmed. For the same reason the
    // type with blanks in front finds no row.
    EXPECT_EQ(i["ItemName"], " n");
    EXPECT_EQ(i["ItemType"], 5);
    EXPECT_EQ(i["Gender"], 0);
    EXPECT_EQ(i["ResourceName"], "res");
    EXPECT_EQ(i["Jobs"], json({"Novice"}));
    EXPECT_EQ(i["Description"], "D\xC3\xA4");
    EXPECT_EQ(i["Refineable"], 1);
}

TEST(ReadCommand, EachLineIntoAFreshCopy) {
    TempDir dir;
    test::PutFile(dir / "item.json", json{{"ItemType", 6}, {"Slots", 4}}.dump());
    // Four lines with mixed ends: the example, an empty line, a comment ended by a lone "\r", and
    // a short item. The closing "\r\n" ends the last line and does not start a fifth.
    const std::string input = kExample + "\n\n// Weapons\r9,x,y,zz,,,,,,,7,\r\n";
    const auto run = RunCommand({"read", "--each-line", "--item", dir / "item.json"}, input);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const json out = json::parse(run.Out);
    ASSERT_TRUE(out.is_array());
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0]["Item"]["ItemType"], 3);
    EXPECT_EQ(out[0]["PickBuffer"], "}");
    // The empty line and the comment are their lines, no items.
    EXPECT_EQ(out[1], (json{{"Line", ""}}));
    EXPECT_EQ(out[2], (json{{"Line", "// Weapons"}}));
    // A fresh copy: the first line's type does not carry over.
    EXPECT_EQ(out[3]["Item"]["Id"], "9");
    // Neither the type "zz" nor the slot number 7 is found in its list, so the 6 and the 4 of the
    // item file stay.
    EXPECT_EQ(out[3]["Item"]["ItemType"], 6);
    EXPECT_EQ(out[3]["Item"]["Slots"], 4);
    for (const json& o : {out[0], out[3]}) EXPECT_EQ(o.size(), 3u);

    // With --each-line, empty input has no lines and gives an empty array, whereas plain read
    // takes it as one empty line.
    const std::string none;
    const auto empty = RunCommand({"read", "--each-line"}, none);
    ASSERT_EQ(empty.Status, 0) << empty.Err;
    EXPECT_EQ(json::parse(empty.Out), json::array());
}

// Comment and blank lines go through read and generate as their lines: a
// bulk edit of every element's item (jq 'map(.Item.Weight="99")') changes
// the items alone, also with another client code page; a comment's bytes
// are never converted.
TEST(ReadCommand, CommentAndBlankLinesComeBackAsTheyWere) {
    // The item stands last, and the loops below rely on that: they run while i + 1 < size and so
    // cover just the comments and blank lines. The indented comment contains commas, which must
    // not make it an item.
    const std::vector<std::string> lines{"// Healing items",          "",      "  \t", "  // indented, 501,a,b",
                                         "// \xC0\xCC\xB8\xA7 \xA0x", kExample};
    std::string input;
    for (const std::string& line : lines) input += line + "\n";
    const auto read = RunCommand({"read", "--each-line"}, input);
    ASSERT_EQ(read.Status, 0) << read.Err;
    json elements = json::parse(read.Out);
    ASSERT_EQ(elements.size(), lines.size());
    for (std::size_t i = 0; i + 1 < lines.size(); ++i)
        EXPECT_EQ(elements[i], (json{{"Line", cli::TextToJson(lines[i])}}));
    // On an element holding only "Line", the subscript creates an "Item" object, just as the jq
    // edit would. Generate has to accept that extra key and still return the line.
    for (json& e : elements) e["Item"]["Weight"] = "99";
    for (const char* page : {"1252", "949"}) {
        SCOPED_TRACE(page);
        const auto run = RunCommand({"generate", "--client-codepage", page}, elements.dump());
        ASSERT_EQ(run.Status, 0) << run.Err;
        const json results = json::parse(run.Out);
        ASSERT_EQ(results.size(), lines.size());
        for (std::size_t i = 0; i + 1 < lines.size(); ++i) {
            // The line is turned back without naming a page even when the client's page is 949,
            // because a comment's bytes do not depend on it.
            EXPECT_EQ(cli::TextFromJson(results[i]["ItemLine"].get<std::string>(), "ItemLine"), lines[i]);
            EXPECT_EQ(results[i]["Line"], results[i]["ItemLine"]);
            EXPECT_TRUE(results[i]["Error"].is_null());
        }
        // The item itself did change: its weight 80 was replaced by 99.
        EXPECT_NE(results.back()["ItemLine"].get<std::string>().find(",99,"), std::string::npos);
    }
    // A "Line" holds a comment or blank line only, beside nothing but "Item".
    for (const json& bad : {json::array({{{"Line", kExample}}}), json::array({{{"Line", "// x"}, {"Foo", 1}}}),
                            json::array({{{"Line", 5}}})}) {
        // One bad element is enough to refuse the whole input with status 2 and no partial output.
        const auto run = RunCommand({"generate"}, bad.dump());
        EXPECT_EQ(run.Status, 2) << bad.dump();
        EXPECT_EQ(run.Out, "");
    }
}

TEST(ReadCommand, BadArgumentsAndItemFiles) {
    TempDir dir;
    // Writes the file and returns its path, so that each case can create its item file inside the
    // table.
    const auto put = [&](const char* name, const std::string& text) {
        test::PutFile(dir / name, text);
        return dir / name;
    };
    // Each case has one fault. In the files these are broken syntax, an array in place of an
    // object, an unknown key, a text where an index belongs, Gender 3 past the last index 2, a
    // character CP1252 lacks, and a repeated key, which is refused instead of letting the last
    // value win.
    const cli::Arguments cases[] = {
        {"read", "--bogus"},
        {"read", "extra"},
        {"read", "--item"},
        {"read", "--each-line", "--each-line"},
        {"read", "--item", dir / "missing.json"},
        {"read", "--item", "-"},
        {"read", "--item", put("bad.json", "{ not json")},
        {"read", "--item", put("array.json", "[{}]")},
        {"read", "--item", put("key.json", R"({"Nope": 1})")},
        {"read", "--item", put("type.json", R"({"Slots": "1"})")},
        {"read", "--item", put("index.json", R"({"Gender": 3})")},
        {"read", "--item", put("cp.json", R"({"Id": "\u4e00"})")},
        {"read", "--item", put("twice.json", R"({"Id": "501", "Id": "502"})")},
    };
    for (const cli::Arguments& args : cases) {
        SCOPED_TRACE(args.back());
        // The line on standard input is a good one, so the failure can only come from the
        // arguments or the item file.
        ExpectBadUsage(RunCommand(args, kExample));
    }
}

// ------------------------------------------------------------ the corpus

TEST(ReadCommandCorpus, EachLineMatchesTheReaderFieldByField) {
    const std::string file = test::CorpusItemDb();
    if (!FileExists(file)) GTEST_SKIP() << "corpus not present";
    const std::string bytes = ReadWholeFile(file);
    const std::vector<std::string> lines = SplitLines(bytes);
    const auto run = RunCommand({"read", "--each-line"}, bytes);
    ASSERT_EQ(run.Status, 0) << run.Err;
    const json out = json::parse(run.Out);
    ASSERT_EQ(out.size(), lines.size());
    for (std::size_t n = 0; n < lines.size(); ++n) {
        SCOPED_TRACE(::testing::Message() << "line " << n + 1);
        // Only comments starting in the first column are set apart. Blank lines and indented
        // comments also come without an item and would fail further down, so the corpus must not
        // contain any.
        if (lines[n].starts_with("//")) {
            // A comment is its line, no item.
            EXPECT_EQ(out[n], (json{{"Line", cli::TextToJson(lines[n])}}));
            continue;
        }
        TItemDefinition expected;
        // A copy, because ReadItemLine works on the string it is given and leaves the unread rest
        // in it; that rest is what PickBuffer must show.
        std::string buffer = lines[n], scratch;
        ReadItemLine(expected, buffer, scratch);
        EXPECT_TRUE(cli::ItemFromJson(out[n]["Item"], TItemDefinition{}, "line") == expected);
        EXPECT_EQ(cli::TextFromJson(out[n]["PickBuffer"].get<std::string>(), "PickBuffer"), buffer);
        EXPECT_EQ(cli::TextFromJson(out[n]["CodeScratch"].get<std::string>(), "CodeScratch"), scratch);
    }
}

// The generate results for read's output; items taken out of the objects
// unless `whole` (generate then gets read's output as it stands).
json ReadThenGenerate(const std::string& bytes, bool whole, TCliRun* generateRun) {
    const auto read = RunCommand({"read", "--each-line"}, bytes);
    // EXPECT and not ASSERT, since ASSERT can only be used in a function that returns void.
    EXPECT_EQ(read.Status, 0) << read.Err;
    std::string input = read.Out;
    if (!whole) {
        json items = json::array();
        // A comment has no "Item" and is passed on as its "Line" object, which keeps result n
        // lined up with line n of the file.
        for (const json& o : json::parse(read.Out)) items.push_back(o.contains("Item") ? o["Item"] : o);
        input = items.dump();
    }
    *generateRun = RunCommand({"generate"}, input);
    // Without output this returns null, whose size is 0, so the caller's size check reports the
    // failure instead of the parser throwing.
    return generateRun->Out.empty() ? json() : json::parse(generateRun->Out);
}

// Every line of the file, comments included, comes back byte for byte.
void ExpectRegeneratedFile(const std::vector<std::string>& lines, const json& results) {
    ASSERT_EQ(results.size(), lines.size());
    std::size_t same = 0;
    for (std::size_t n = 0; n < lines.size(); ++n) {
        SCOPED_TRACE(::testing::Message() << "line " << n + 1 << ": " << lines[n]);
        // Stops at the first error because the following lines assume a usable result. A line that
        // merely differs is reported and the loop goes on.
        ASSERT_TRUE(results[n]["Error"].is_null()) << results[n]["Error"];
        const std::string line = cli::TextFromJson(results[n]["ItemLine"].get<std::string>(), "ItemLine");
        EXPECT_EQ(line, lines[n]);
        if (line == lines[n]) ++same;
    }
    EXPECT_EQ(same, lines.size());
}

TEST(ReadCommandCorpus, ReadEachLineThenGenerateRegeneratesTheFile) {
    const std::string file = test::CorpusItemDb();
    if (!FileExists(file)) GTEST_SKIP() << "corpus not present";
    const std::string bytes = ReadWholeFile(file);
    TCliRun gen;
    // Passes false, so generate gets bare items without the PickBuffer and CodeScratch that read
    // put beside them.
    const json results = ReadThenGenerate(bytes, false, &gen);
    EXPECT_EQ(gen.Status, 0) << gen.Err;
    ExpectRegeneratedFile(SplitLines(bytes), results);
}

TEST(ReadCommandCorpus, ReadOutputPipedStraightIntoGenerate) {
    const std::string file = test::CorpusItemDb();
    if (!FileExists(file)) GTEST_SKIP() << "corpus not present";
    const std::string bytes = ReadWholeFile(file);
    TCliRun gen;
    const json results = ReadThenGenerate(bytes, true, &gen);
    ASSERT_EQ(gen.Status, 0) << gen.Err;
    ExpectRegeneratedFile(SplitLines(bytes), results);
}

// For a Korean client too: the comments' CP949 and 0xA0 bytes are never
// converted, and every item comes back.
TEST(ReadCommandCorpus, RegeneratedForAKoreanClient) {
    const std::string file = test::CorpusItemDb();
    if (!FileExists(file)) GTEST_SKIP() << "corpus not present";
    const std::string bytes = ReadWholeFile(file);
    const auto read = RunCommand({"read", "--each-line", "--client-codepage", "949"}, bytes);
    ASSERT_EQ(read.Status, 0) << read.Err;
    // Both commands need the same page: read uses it to turn the client's bytes into UTF-8, and
    // generate has to turn them back.
    const auto gen = RunCommand({"generate", "--client-codepage", "949"}, read.Out);
    ASSERT_EQ(gen.Status, 0) << gen.Err;
    ExpectRegeneratedFile(SplitLines(bytes), json::parse(gen.Out));
}

} // namespace
} // namespace veltrik
