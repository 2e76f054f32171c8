/*
 * Checks the generate subcommand from end to end: the item line, SQL statement and client tables
 * it makes from JSON items, and the status and messages it ends with. Status 0 means success, 1
 * that a generation failed while the run went on, and 2 that input or arguments were refused, with
 * nothing on standard output. RunCommand runs a subcommand inside the test process and RunCli runs
 * the program itself; one test holds the two against each other. Later tests give what read prints
 * back to generate, and compare the fast JSON reading with the nlohmann parser alone.
 */
#include "CliRun.h"

#include "common/LineFile.h"
#include "support/Corpus.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace veltrik {
namespace {

using nlohmann::json;
using test::RunCli;
using test::RunCommand;
using test::TempDir;

// A good item shared by several tests; changing it changes the exact strings in
// WorkedExampleFromStandardInput. ItemType and Slots are positions in a list, not codes: ItemType
// 4 comes out as code 5, Slots 1 as code 1. Gender, Refineable and WeaponLevel are left out, so
// their initial values show up as "2", "1" and an empty text.
const json kRedRibbon = {{"Id", "30001"},
                         {"ItemName", "Red_Ribbon"},
                         {"DisplayName", "Red Ribbon"},
                         {"ItemType", 4},
                         {"Price", "20"},
                         {"Sell", "10"},
                         {"Weight", "100"},
                         {"Defence", "3"},
                         {"Slots", 1},
                         {"Jobs", {"Novice", "Swordman"}},
                         {"Locations", {"Upper"}},
                         {"EquipLevel", "10"},
                         {"Script", "bonus bStr,2;"},
                         {"Description", "A red ribbon."},
                         {"UnidentifiedDescription", "A plain hat."},
                         {"UnidentifiedName", "Hat"},
                         {"ResourceName", "ribbon"},
                         {"Details", {{"DetailClass", {{"Enabled", true}, {"Text", "Armor"}}}}}};

// Matched byte for byte, so the missing space before equip_upper is part of the expected text. The
// 23 columns are the 22 fields of the item line in the same order, with the comment column added
// last.
const std::string kHead =
    "INSERT INTO `item_db2` (`id`, `name_english`, `name_japanese`, `type`, `price_buy`, `price_sell`, `weight`, "
    "`attack`, `defence`, `range`, `slots`, `equip_jobs`,`equip_upper`, `equip_genders`, `equip_locations`, "
    "`weapon_level`, `equip_level`, `refineable`, `view`, `script`, `equip_script`, `unequip_script`, `comment`) "
    "VALUES (";

// Feeds the items through standard input and returns the parsed results. Status 1 can be expected
// here too, since a run with a failed generation still prints its whole array and leaves standard
// error empty; input refused with status 2 prints no JSON and needs RunCommand directly.
json RunOk(const json& input, int expectedStatus) {
    const std::string text = input.dump();
    const auto run = RunCommand({"generate"}, text);
    // EXPECT and not ASSERT: gtest's fatal assertions return without a value, so they do not
    // compile in a function that returns json.
    EXPECT_EQ(run.Status, expectedStatus) << run.Err;
    EXPECT_EQ(run.Err, "");
    // Throws if the output is not JSON, which gtest reports as a failure of the calling test.
    return json::parse(run.Out);
}

TEST(GenerateCommand, WorkedExampleFromStandardInput) {
    const json out = RunOk(json::array({kRedRibbon}), 0);
    // Has to stop the test on a wrong size, because indexing a const json array past its end is
    // undefined.
    ASSERT_EQ(out.size(), 1u);
    const json& r = out[0];
    EXPECT_TRUE(r["Error"].is_null());
    // Empty fields are values the item does not give, such as attack after the weight 100. The 3
    // after slot code 1 is the job mask of Novice and Swordman, 7 and 2 are the initial upper and
    // gender values, and 256 is the location Upper.
    EXPECT_EQ(r["ItemLine"], "30001,Red_Ribbon,Red Ribbon,5,20,10,100,,3,,1,3,7,2,256,,10,1,0,{bonus bStr,2;},{},{}");
    // Same values as the item line, but an empty number column becomes DEFAULT while an empty
    // script becomes an empty quoted string.
    EXPECT_EQ(r["SqlStatement"], kHead + "30001,'Red_Ribbon','Red Ribbon',5,20,10,100,DEFAULT,3,DEFAULT,1,3,7,2,256,"
                                         "DEFAULT,10,1,0,'bonus bStr,2;','','','erstellt mit veltrik by Kaldo');");
    // The class line comes from the enabled DetailClass entry. The weight line needs no entry in
    // Details, and the defence of 3 gets no line although the item has one.
    EXPECT_EQ(r["IdNum2ItemDescTable"],
              "30001#\r\nA red ribbon.\r\nClass : ^777777Armor^000000\r\nWeight : ^777777100^000000\r\n#\r\n");
    EXPECT_EQ(r["IdNum2ItemDisplayNameTable"], "30001#Red Ribbon#\r\n");
    EXPECT_EQ(r["IdNum2ItemResNameTable"], "30001#ribbon#\r\n");
    // Built from the unidentified texts: the weight line is there again, the class line is not.
    EXPECT_EQ(r["Num2ItemDescTable"], "30001#\r\nA plain hat.\r\nWeight : ^777777100^000000\r\n#\r\n");
    EXPECT_EQ(r["Num2ItemDisplayNameTable"], "30001#Hat#\r\n");
    EXPECT_EQ(r["Num2ItemResNameTable"], "30001#ribbon#\r\n");
    // Unlike the other tables, this entry ends without a line break.
    EXPECT_EQ(r["ItemSlotCountTable"], "30001#1#");
    // Compares the whole object, so an added or renamed state key fails here as well. The types
    // count too: codes are strings while the masks are numbers, and json holds "3" and 3 to be
    // different. JobMask 3 is written "03" in hex.
    EXPECT_EQ(r["State"], (json{{"SlotsCode", "1"},
                                {"GenderCode", "2"},
                                {"RefineCode", "1"},
                                {"WeaponLevelCode", ""},
                                {"TypeCode", "5"},
                                {"JobMask", 3},
                                {"LocationMask", 256},
                                {"JobMaskHex", "03"},
                                {"ClassText", ""},
                                {"PositionText", ""}}));
}

TEST(GenerateCommand, ItemsFromAFileShareOneStateAndKeysLeftOutTakeTheInitialValue) {
    TempDir dir;
    // The order matters: the second item can only keep codes that the first has set, and the empty
    // third shows that they do not leak further.
    const json input =
        json::array({kRedRibbon, {{"Slots", -1}, {"ItemType", -1}, {"JobsAsHex", true}}, json::object()});
    test::PutFile(dir / "items.json", input.dump());
    // The path argument takes the place of standard input here, unlike in RunOk.
    const auto run2 = RunCommand({"generate", dir / "items.json"});
    ASSERT_EQ(run2.Status, 0) << run2.Err;
    const json out = json::parse(run2.Out);
    ASSERT_EQ(out.size(), 3u);
    // Typed text in the slot and type boxes keeps the codes of the item before.
    EXPECT_EQ(out[1]["ItemLine"], ",,,5,,,,,,,1,0x00,7,2,0,,,1,0,{},{},{}");
    // A key left out is not the same as -1. The type goes back to 0 and the slots to empty, where
    // -1 kept 5 and 1 in the line before.
    EXPECT_EQ(out[2]["ItemLine"], ",,,0,,,,,,,,0,7,2,0,,,1,0,{},{},{}");
}

TEST(GenerateCommand, TextsTravelAsUtf8AndComeBackUnchanged) {
    // The bytes spell three characters outside ASCII, of two and three bytes in UTF-8, which code
    // page 1252 can hold. The script is a'b\c once the C++ escape is resolved.
    const json item = {{"DisplayName", "B\xC3\xA4r \xE2\x82\xAC \xC3\x9F"}, {"Script", "a'b\\c"}};
    const json out = RunOk(json::array({item}), 0);
    EXPECT_EQ(out[0]["ItemLine"], ",,B\xC3\xA4r \xE2\x82\xAC \xC3\x9F,0,,,,,,,,0,7,2,0,,,1,0,{a'b\\c},{},{}");
    EXPECT_NE(out[0]["SqlStatement"].get<std::string>().find("'B\xC3\xA4r \xE2\x82\xAC \xC3\x9F'"), std::string::npos);
    // The statement doubles both the quote and the backslash, giving a''b\\c, while the item line
    // above carries the script as it was typed.
    EXPECT_NE(out[0]["SqlStatement"].get<std::string>().find("'a''b\\\\c'"), std::string::npos);
}

TEST(GenerateCommand, FailedGenerationIsReportedAndTheRunGoesOn) {
    // The space after 12 is what makes the mask unusable. This fault shows up only when the item
    // is generated, so it costs one result and status 1; a fault found while reading the input
    // would refuse the whole run with status 2.
    json bad = {{"Locations", {"Lower"}}, {"UseLocationMaskFromFile", true}, {"LocationMaskFromFile", "12 "}};
    const json out = RunOk(json::array({kRedRibbon, bad, {{"Id", "2"}}}), 1);
    ASSERT_EQ(out.size(), 3u);
    EXPECT_TRUE(out[0]["Error"].is_null());
    ASSERT_TRUE(out[1]["Error"].is_string());
    // Looks for the quotes as well, so the space at the end must survive into the message.
    EXPECT_NE(out[1]["Error"].get<std::string>().find("'12 '"), std::string::npos) << out[1]["Error"];
    // The line and the statement stay those of the generation before; the tables are empty.
    EXPECT_EQ(out[1]["ItemLine"], out[0]["ItemLine"]);
    EXPECT_EQ(out[1]["SqlStatement"], out[0]["SqlStatement"]);
    for (const char* table :
         {"IdNum2ItemDescTable", "IdNum2ItemDisplayNameTable", "IdNum2ItemResNameTable", "Num2ItemDescTable",
          "Num2ItemDisplayNameTable", "Num2ItemResNameTable", "ItemSlotCountTable"})
        EXPECT_EQ(out[1][table], "") << table;
    EXPECT_EQ(out[1]["State"]["LocationMask"], 1); // the computed sum
    // State belongs to the failed item and not to the one before: Red Ribbon had "03", this item
    // names no jobs.
    EXPECT_EQ(out[1]["State"]["JobMaskHex"], "00");
    EXPECT_TRUE(out[2]["Error"].is_null());
    // The item after the failure starts from initial values again, so the slot count between the
    // two # signs is empty.
    EXPECT_EQ(out[2]["ItemSlotCountTable"], "2##");
}

// No items is valid input, not an error: status 0 and an empty array.
TEST(GenerateCommand, EmptyArrayGivesEmptyArray) { EXPECT_EQ(RunOk(json::array(), 0), json::array()); }

struct BadInputCase {
    // Becomes the last part of the gtest name, so it must be unique within the suite and made of
    // letters, digits or underscores.
    const char* Name;
    std::string Input;
    std::string Message; // part of the one line on standard error
};

// gtest prints the parameter with this; without it a failure would show the raw bytes of the
// struct.
std::ostream& operator<<(std::ostream& os, const BadInputCase& c) { return os << c.Name; }

class BadInputTest : public ::testing::TestWithParam<BadInputCase> {};

TEST_P(BadInputTest, OneLineOnStandardErrorAndNothingOnStandardOutput) {
    const auto run = RunCommand({"generate"}, GetParam().Input);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    // Must come before the next check. For an empty string both find and size() - 1 give npos, so
    // the two would compare equal and a missing message would pass.
    ASSERT_FALSE(run.Err.empty());
    // The first line break has to be the last character, which proves there is exactly one line.
    EXPECT_EQ(run.Err.find('\n'), run.Err.size() - 1) << run.Err;
    EXPECT_NE(run.Err.find(GetParam().Message), std::string::npos) << run.Err;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadInputTest,
    ::testing::Values(
        BadInputCase{"NotJson", "items", "standard input: not valid JSON: parse error at line 1"},
        BadInputCase{"Truncated", "[{\"Id\":", "not valid JSON"},
        BadInputCase{"InvalidUtf8", "[{\"Script\":\"\xFF\"}]", "not valid JSON"},
        BadInputCase{"NotAnArray", "{}", "expected a JSON array"},
        BadInputCase{"StringOnTop", "\"[]\"", "expected a JSON array of item objects, got string"},
        BadInputCase{"NumberOnTop", "5", "expected a JSON array of item objects, got number"},
        BadInputCase{"NullOnTop", "null", "expected a JSON array of item objects, got null"},
        BadInputCase{"KeyTwiceInTopObject", "{\"a\":[1],\"a\":2}", "items[1]: key \"a\" given twice"},
        BadInputCase{"TrailingText", "[{\"Id\":\"1\"}] x", "not valid JSON: parse error at line 1, column 14"},
        BadInputCase{"ObjectOfItems", "{\"a\":{\"Name\":\"x\"},\"b\":[1]}", "expected a JSON array"},
        BadInputCase{"ArrayInArray", "[[{\"Id\":\"1\"}]]", "items[0]: expected an item object, got array"},
        BadInputCase{"LastItemBad", "[{\"Id\":\"1\"},{\"Id\":\"2\"},{\"Slots\":-3}]", "items[2].Slots: index -3"},
        BadInputCase{"ItemNotObject", "[{}, 1]", "items[1]: expected an item object"},
        BadInputCase{"UnknownKey", "[{\"Name\":\"x\"}]", "items[0]: unknown key \"Name\""},
        BadInputCase{"TextAsNumber", "[{\"Id\":5}]", "items[0].Id: expected a string"},
        BadInputCase{"TextAsNull", "[{\"Script\":null}]", "items[0].Script: expected a string"},
        BadInputCase{"IndexPastList", "[{\"Slots\":5}]", "items[0].Slots: index 5 is past the list"},
        BadInputCase{"IndexBelowMinusOne", "[{\"Gender\":-2}]", "items[0].Gender: index -2 is below -1"},
        BadInputCase{"IndexHuge", "[{\"ItemType\":18446744073709551615}]", "items[0].ItemType: index"},
        BadInputCase{"IndexFloat", "[{\"Refineable\":1.0}]", "items[0].Refineable: expected a list index"},
        BadInputCase{"IndexString", "[{\"WeaponLevel\":\"1\"}]", "items[0].WeaponLevel: expected a list index"},
        BadInputCase{"FlagNotBool", "[{\"JobsAsHex\":1}]", "items[0].JobsAsHex: expected true or false"},
        BadInputCase{"UnknownJob", "[{\"Jobs\":[\"Novice\",\"Paladin\"]}]",
                     "items[0].Jobs[1]: unknown caption \"Paladin\""},
        BadInputCase{"JobsNotArray", "[{\"Jobs\":\"Novice\"}]", "items[0].Jobs: expected an array"},
        BadInputCase{"UnknownLocation", "[{},{\"Locations\":[\"Head\"]}]",
                     "items[1].Locations[0]: unknown caption \"Head\""},
        BadInputCase{"UnknownDetail", "[{\"Details\":{\"DetailColour\":{}}}]",
                     "items[0].Details: unknown detail \"DetailColour\""},
        BadInputCase{"DetailNotObject", "[{\"Details\":{\"DetailClass\":true}}]", "items[0].Details.DetailClass"},
        BadInputCase{"DetailBadKey", "[{\"Details\":{\"DetailClass\":{\"On\":true}}}]",
                     "items[0].Details.DetailClass: unknown key \"On\""},
        BadInputCase{"DetailEnabledNotBool", "[{\"Details\":{\"DetailAttack\":{\"Enabled\":\"yes\"}}}]",
                     "items[0].Details.DetailAttack.Enabled"},
        BadInputCase{"CharacterOutsideCp1252", "[{\"DisplayName\":\"\\u4e00\"}]",
                     "items[0].DisplayName: das Zeichen U+4E00"},
        BadInputCase{"AstralCharacter", "[{\"Script\":\"\xF0\x9F\x98\x80\"}]", "items[0].Script: das Zeichen U+1F600"},
        BadInputCase{"ReadObjectExtraKey", "[{\"Item\":{},\"Rest\":\"\"}]", "items[0]: unknown key \"Rest\""},
        BadInputCase{"ReadObjectBadItem", "[{\"Item\":{\"Slots\":9},\"PickBuffer\":\"}\"}]",
                     "items[0].Item.Slots: index 9 is past the list"},
        BadInputCase{"NumberTooLarge", "[{},{\"Id\":\"1\",\"Price\":1e400}]", "items[1].Price: number overflow"},
        BadInputCase{"NestedTooDeep", "[" + std::string(64, '[') + std::string(64, ']') + "]",
                     "nesting deeper than 64 levels"},
        BadInputCase{"BadFromFile", "[{\"FromFile\":{\"Line\":\"1\"}}]",
                     "items[0].FromFile: the key \"Choices\" is missing"},
        // A key given twice: the parser would keep the last value alone.
        BadInputCase{"KeyTwice", "[{\"Id\":\"501\",\"Id\":\"502\"}]", "items[0]: key \"Id\" given twice"},
        BadInputCase{"DetailTwice",
                     "[{},{\"Details\":{\"DetailClass\":{\"Enabled\":true},\"DetailClass\":{\"Text\":\"x\"}}}]",
                     "items[1]: key \"DetailClass\" given twice"},
        BadInputCase{"ReadObjectItemTwice", "[{\"Item\":{\"Id\":\"501\"},\"Item\":{\"Id\":\"502\"}}]",
                     "items[0]: key \"Item\" given twice"},
        BadInputCase{"BadDetailText", "[{\"Details\":{\"DetailProperty\":{\"Text\":\"\\u0100\"}}}]",
                     "items[0].Details.DetailProperty.Text: das Zeichen U+0100"}),
    [](const auto& info) { return std::string(info.param.Name); });

// More results than are held in memory: they wait in a temporary file, and
// still nothing is written when a later item is bad.
TEST(GenerateCommand, ManyResultsWaitForTheWholeInput) {
    json items = json::array();
    for (int i = 0; i < 2500; ++i)
        items.push_back({{"Id", std::to_string(10000 + i)}, {"Script", std::string(400, 'x') + ";"}});
    const auto run = RunCommand({"generate"}, items.dump());
    ASSERT_EQ(run.Status, 0) << run.Err;
    // 2u << 20 is 2097152 bytes. The scripts alone, 401 bytes in both the line and the statement
    // of 2500 items, come to about 2.0 million; the SQL head and the other keys carry the output
    // over the mark. With smaller items the test would lose its point, so it stops here.
    ASSERT_GT(run.Out.size(), 2u << 20);
    const json out = json::parse(run.Out);
    ASSERT_EQ(out.size(), items.size());
    // The last id is 10000 + 2499; finding it at the end shows that the order of the items is
    // kept.
    EXPECT_EQ(out.back()["ItemLine"].get<std::string>().substr(0, 6), "12499,");

    // Added as the 2501st item, hence items[2500], after 2500 good results have already been
    // worked out.
    items.push_back({{"Slots", 9}});
    const auto bad = RunCommand({"generate"}, items.dump());
    EXPECT_EQ(bad.Status, 2);
    EXPECT_EQ(bad.Out, "");
    EXPECT_NE(bad.Err.find("items[2500].Slots: index 9 is past the list"), std::string::npos) << bad.Err;
}

struct UsageCase {
    const char* Name;
    // Starts with the subcommand name, as RunCommand expects it.
    cli::Arguments Args;
    std::string Message;
};

std::ostream& operator<<(std::ostream& os, const UsageCase& c) { return os << c.Name; }

class UsageTest : public ::testing::TestWithParam<UsageCase> {};

// Only part of the message is looked for, and unlike in BadInputTest the number of lines is left
// open.
TEST_P(UsageTest, ExitTwoWithMessageAndNoOutput) {
    const auto run = RunCommand(GetParam().Args);
    EXPECT_EQ(run.Status, 2);
    EXPECT_EQ(run.Out, "");
    EXPECT_NE(run.Err.find(GetParam().Message), std::string::npos) << run.Err;
}

// One FILE is accepted, so "a" is taken as the file and the message names "b". The last case
// relies on /tmp being a folder on the machine that runs the tests.
INSTANTIATE_TEST_SUITE_P(
    Cases, UsageTest,
    ::testing::Values(UsageCase{"TooManyFiles", {"generate", "a", "b"}, "argument was not expected: b"},
                      UsageCase{"MissingFile",
                                {"generate", "/nonexistent/items.json"},
                                "/nonexistent/items.json: cannot open the file"},
                      UsageCase{"FolderAsFile", {"generate", "/tmp"}, "/tmp: is a folder"}),
    [](const auto& info) { return std::string(info.param.Name); });

// With the top array this makes 64 levels, one fewer than NestedTooDeep in BadInputTest; together
// the two pin the limit from both sides.
TEST(GenerateCommand, NestingUpToTheLimitIsJustBadItems) {
    // 63 levels inside the top array are still parsed, and then refused as
    // no item object (not as nesting).
    const std::string input = "[" + std::string(63, '[') + std::string(63, ']') + "]";
    const auto run = RunCommand({"generate"}, input);
    EXPECT_EQ(run.Status, 2);
    EXPECT_NE(run.Err.find("items[0]: expected an item object"), std::string::npos) << run.Err;
}

// ------------------------------------------------------------ the program

TEST(Cli, HelpPrintsTheUsageAndSucceeds) {
    // Help that was asked for goes to standard output with status 0; the next test expects the
    // same usage on standard error with status 2.
    for (const char* args : {"--help", "-h", "help"}) {
        const auto run = RunCli(args);
        EXPECT_EQ(run.Status, 0) << args;
        EXPECT_NE(run.Out.find("usage: veltrik-cli generate [--client-codepage NAME] [FILE]"), std::string::npos);
        EXPECT_EQ(run.Err, "");
    }
}

// For the empty command line the usage is the whole message, so both searches look for the same
// text; an unknown command must name itself and give the usage as well.
TEST(Cli, MissingOrUnknownCommandExitsTwoWithTheUsage) {
    const struct {
        const char* Args;
        const char* Message;
    } cases[] = {{"", "usage: veltrik-cli generate [--client-codepage NAME] [FILE]"},
                 {"frobnicate", "unknown command \"frobnicate\""}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Args);
        const auto run = RunCli(c.Args);
        EXPECT_EQ(run.Status, 2);
        EXPECT_EQ(run.Out, "");
        EXPECT_NE(run.Err.find(c.Message), std::string::npos) << run.Err;
        EXPECT_NE(run.Err.find("usage: veltrik-cli generate [--client-codepage NAME] [FILE]"), std::string::npos)
            << run.Err;
    }
}

// The program's exit status is the subcommand's, and its own standard
// streams carry what the subcommand writes on the streams it is given.
TEST(Cli, SubcommandsOnTheProcessStreams) {
    const std::string good = json::array({kRedRibbon}).dump();
    // "x" is no number, so this item passes the reading and fails in generation, which gives
    // status 1.
    const std::string failing =
        json::array({{{"UseLocationMaskFromFile", true}, {"LocationMaskFromFile", "x"}}}).dump();
    // Ends with a line break because one case joins the line to itself and needs two separate
    // lines.
    const std::string line = "1201,Knife,Knife ,18,50,,400,17,,1,03,0x00000000,7,,0X2,1,,,1, {bonus bStr,1;},{},{}\r\n";
    const struct {
        const char* Name;
        cli::Arguments Args;
        std::string Input;
        int Status;
    } cases[] = {
        {"generated", {"generate"}, good, 0},
        {"a generation failed", {"generate"}, failing, 1},
        {"bad input", {"generate"}, "{}", 2},
        {"read", {"read"}, line, 0},
        {"read each line", {"read", "--each-line"}, line + line, 0},
        {"bad argument", {"read", "--bogus"}, line, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        std::string args;
        // RunCli takes one shell command line, so each argument is quoted and joined with a space.
        for (const std::string& arg : c.Args) args += (args.empty() ? "" : " ") + test::ShellQuote(arg);
        const auto process = RunCli(args, &c.Input);
        // Serves as the expected output for the process. A mistake common to both would go
        // unnoticed in that comparison, which is why the status is checked against the table for
        // each of them.
        const auto inProcess = RunCommand(c.Args, c.Input);
        EXPECT_EQ(process.Status, c.Status) << process.Err;
        EXPECT_EQ(inProcess.Status, c.Status) << inProcess.Err;
        EXPECT_EQ(process.Out, inProcess.Out);
        EXPECT_EQ(process.Err, inProcess.Err);
    }
}

// What read prints, edited in one value and given to generate, changes that
// field of the line alone.
TEST(GenerateCommand, OneEditOfAReadItemChangesOneField) {
    // Full of spellings that generate would not produce by itself: "Knife " with a space, 03 for
    // the slots, 0X2 for the location and a space before the script. They must come back untouched
    // unless their own field is edited.
    const std::string line = "1201,Knife,Knife ,18,50,,400,17,,1,03,0x00000000,7,,0X2,1,,,1, {bonus bStr,1;},{},{}";
    const auto read = RunCommand({"read"}, line);
    ASSERT_EQ(read.Status, 0) << read.Err;
    const json printed = json::parse(read.Out);
    // List positions turn into codes here too: ItemType 3 gives 4 and Gender 1 gives 0. Editing
    // the script also drops the space before its brace, since that space belonged to the text that
    // was replaced.
    const std::vector<std::tuple<const char*, json, std::string>> edits{
        {"Weight", "500", "1201,Knife,Knife ,18,50,,500,17,,1,03,0x00000000,7,,0X2,1,,,1, {bonus bStr,1;},{},{}"},
        {"ItemType", 3, "1201,Knife,Knife ,4,50,,400,17,,1,03,0x00000000,7,,0X2,1,,,1, {bonus bStr,1;},{},{}"},
        {"Gender", 1, "1201,Knife,Knife ,18,50,,400,17,,1,03,0x00000000,7,0,0X2,1,,,1, {bonus bStr,1;},{},{}"},
        {"Script", "x;", "1201,Knife,Knife ,18,50,,400,17,,1,03,0x00000000,7,,0X2,1,,,1,{x;},{},{}"},
        {"LocationMaskFromFile", "16",
         "1201,Knife,Knife ,18,50,,400,17,,1,03,0x00000000,7,,16,1,,,1, {bonus bStr,1;},{},{}"},
    };
    json items = json::array({printed}); // unedited first
    for (const auto& [key, value, expected] : edits) {
        // Starts from a fresh copy each time, so the edits do not pile up.
        json edited = printed;
        edited["Item"][key] = value;
        items.push_back(edited);
    }
    const auto run = RunCommand({"generate"}, items.dump());
    ASSERT_EQ(run.Status, 0) << run.Err;
    const json results = json::parse(run.Out);
    ASSERT_EQ(results.size(), edits.size() + 1);
    EXPECT_EQ(results[0]["ItemLine"], line);
    // Shifted by one, because results[0] is the unedited item.
    for (std::size_t i = 0; i < edits.size(); ++i)
        EXPECT_EQ(results[i + 1]["ItemLine"], std::get<2>(edits[i])) << std::get<0>(edits[i]);
}

// ------------------------------------------- the fast reading of the input

// The elements as one array, one a line; first, an element that the nlohmann
// parser alone reads: simdjson refuses an integer past 64 bits (in an "Item"
// beside a comment line, which is passed over), so the nlohmann parser reads
// the input from its start, as it read every input before.
std::string AsArray(const std::vector<std::string>& elements, bool nlohmannAlone) {
    std::string text = nlohmannAlone ? "[{\"Line\":\"//\",\"Item\":{\"x\":18446744073709551616}}"
                                     : "[{\"Line\":\"//\"}";
    for (const std::string& element : elements) text += ",\n" + element;
    return text + "\n]\n";
}

// Each stream generated with the fast reading and with the nlohmann parser
// alone: the same bytes on both streams, the same status. The streams mix
// what the fast reading takes with what it hands to the parser on the way
// (an object it would refuse, a text the client cannot hold).
TEST(GenerateCommand, FastReadingGivesWhatTheParserAloneGives) {
    const std::string item = kRedRibbon.dump();
    const std::string unwritable = R"({"Id":"7","Description":"\u00e4\u0100"})";
    const std::vector<std::pair<const char*, std::vector<std::string>>> streams = {
        {"items and lines",
         {item, R"({"Line":"// x"})", R"({"Line":"","Item":{"Id":"1","a":[1,{"b":null}]}})",
          R"({"Item":{"Id":"2","Slots":-1},"PickBuffer":"}","CodeScratch":""})", R"({"Id":"3","Jobs":["Novice"]})"}},
        {"a failed generation between",
         {item, R"({"UseLocationMaskFromFile":true,"LocationMaskFromFile":"12 "})", R"({"Id":"4"})"}},
        {"a text the client cannot hold between", {item, unwritable, R"({"Id":"5"})"}},
        {"an object given to the parser between",
         {item, R"({"Line":"//","Item":{"a":1,"a":2}})", R"({"Id":"6"})"}},
        {"bad input at the end", {item, R"({"Id":"8"})", R"({"Slots":9})"}},
        {"a key twice at the end", {item, R"({"Id":"8","Id":"9"})"}},
        {"an item line as a comment", {item, R"({"Line":"1,a,b"})"}},
    };
    for (const auto& [name, elements] : streams)
        for (const char* client : {"1252", "949"}) {
            SCOPED_TRACE(std::string(name) + ", " + client);
            const auto alone = RunCommand({"generate", "--client-codepage", client}, AsArray(elements, true));
            const auto fast = RunCommand({"generate", "--client-codepage", client}, AsArray(elements, false));
            EXPECT_EQ(fast.Status, alone.Status);
            EXPECT_EQ(fast.Out, alone.Out);
            EXPECT_EQ(fast.Err, alone.Err);
        }
    // The streams are not all taken alike.
    const auto unwritableRun = RunCommand({"generate", "--client-codepage", "949"}, AsArray({unwritable}, false));
    // Equal results would also come from streams that all ended the same way. These two checks
    // show that the set really holds a run with a failed generation and one with refused input.
    EXPECT_EQ(unwritableRun.Status, 1);
    EXPECT_EQ(RunCommand({"generate"}, AsArray({item, R"({"Slots":9})"}, false)).Status, 2);
}

// Every item of the real file as read prints it, both ways.
TEST(GenerateCommandCorpus, FastReadingGivesWhatTheParserAloneGives) {
    const std::string file = test::CorpusItemDb();
    // Leaves the test as skipped, not failed, on machines without the file.
    if (!FileExists(file)) GTEST_SKIP() << "corpus not present";
    const auto read = RunCommand({"read", "--each-line"}, ReadWholeFile(file));
    ASSERT_EQ(read.Status, 0) << read.Err;
    const json elements = json::parse(read.Out);
    std::vector<std::string> texts;
    // Written out again one by one, since AsArray joins texts and puts its own first element
    // before them.
    for (const json& element : elements) texts.push_back(element.dump());
    for (const char* client : {"1252", "949"}) {
        SCOPED_TRACE(client);
        const auto alone = RunCommand({"generate", "--client-codepage", client}, AsArray(texts, true));
        const auto fast = RunCommand({"generate", "--client-codepage", client}, AsArray(texts, false));
        EXPECT_EQ(fast.Status, alone.Status);
        // Not EXPECT_EQ, which would print both outputs of the whole corpus on a mismatch.
        EXPECT_TRUE(fast.Out == alone.Out);
        EXPECT_EQ(fast.Err, alone.Err);
    }
}

} // namespace
} // namespace veltrik
