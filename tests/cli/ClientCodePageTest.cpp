// The client's code pages at the command line's edge: JSON holds the human
// text, the generated tables the bytes a client of that language holds.
#include "CliRun.h"
#include "cli/ItemJson.h"
#include "common/Encoding.h"
#include "common/LineFile.h"
#include "generate/ItemLine.h"
#include "support/Corpus.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace veltrik {
namespace {

using nlohmann::json;
using test::RunCommand;

// Feeds the items to generate as standard input, in this process, and hands back only the first
// element of its result array. A status other than 0 gives an object with just Err, also for
// status 1, where the command does print results, so callers that look up tables must expect
// success.
json RunGenerate(const json& items, const std::vector<std::string>& options, int expectedStatus = 0) {
    std::vector<std::string> args{"generate"};
    args.insert(args.end(), options.begin(), options.end());
    const auto run = RunCommand(args, items.dump());
    EXPECT_EQ(run.Status, expectedStatus) << run.Err;
    if (run.Status != 0) return json{{"Err", run.Err}};
    return json::parse(run.Out).at(0);
}

// One display name per client code page, with the bytes that client's
// display-name table holds for it.
struct NameCase {
    const char* Page;
    const char* Utf8;
    const char* Bytes;
};
// One entry for each of the eight pages the option knows. The CP932 bytes are the hardest: their
// second bytes include 0x7C, 0x5B and 0x56, which alone would be the ASCII characters |, [ and V,
// so text in that page cannot be handled byte by byte.
const NameCase kNames[] = {
    {"1252", "Po\xC3\xA7\xC3\xA3o Vermelha", "Po\xE7\xE3o Vermelha"},
    {"949", "\xEB\xB9\xA8\xEA\xB0\x84 \xED\x8F\xAC\xEC\x85\x98", "\xBB\xA1\xB0\xA3 \xC6\xF7\xBC\xC7"}, // 빨간 포션
    {"936", "\xE7\xBA\xA2\xE8\x89\xB2\xE8\x8D\xAF\xE6\xB0\xB4", "\xBA\xEC\xC9\xAB\xD2\xA9\xCB\xAE"},   // 红色药水
    {"950", "\xE7\xB4\x85\xE8\x89\xB2\xE8\x97\xA5\xE6\xB0\xB4", "\xAC\xF5\xA6\xE2\xC3\xC4\xA4\xF4"},   // 紅色藥水
    {"932", "\xE8\xB5\xA4\xE3\x83\x9D\xE3\x83\xBC\xE3\x82\xB7\xE3\x83\xA7\xE3\x83\xB3", // 赤ポーション
     "\x90\xD4\x83\x7C\x81\x5B\x83\x56\x83\x87\x83\x93"},
    {"874", "\xE0\xB8\xA2\xE0\xB8\xB2\xE0\xB9\x81\xE0\xB8\x94\xE0\xB8\x87", "\xC2\xD2\xE1\xB4\xA7"}, // ยาแดง
    {"1250", "\xC5\xBB\xC3\xB3\xC5\x82ty eliksir", "\xAF\xF3\xB3ty eliksir"},                        // Żółty
    {"1251", "\xD0\x97\xD0\xB5\xD0\xBB\xD1\x8C\xD0\xB5", "\xC7\xE5\xEB\xFC\xE5"},                    // Зелье
};

TEST(ClientCodePage, OneDisplayNamePerCodePage) {
    for (const NameCase& c : kNames) {
        SCOPED_TRACE(c.Page);
        // The same text sits in four fields, so the two name tables, the description and the
        // property line all have to convert it; a field that missed the conversion would show up
        // in one of the comparisons.
        const json item = {
            {"Id", "501"},           {"ItemName", "Red_Potion"},
            {"DisplayName", c.Utf8}, {"Weight", "70"},
            {"Description", c.Utf8}, {"UnidentifiedName", c.Utf8},
            {"ResourceName", "x"},   {"Details", {{"DetailProperty", {{"Enabled", true}, {"Text", c.Utf8}}}}}};
        // The JSON shows the human text.
        const json out = RunGenerate(json::array({item}), {"--client-codepage", c.Page});
        const std::string name = c.Utf8;
        EXPECT_EQ(out["IdNum2ItemDisplayNameTable"], "501#" + name + "#\r\n");
        EXPECT_EQ(out["Num2ItemDisplayNameTable"], "501#" + name + "#\r\n");
        // ^777777 and ^000000 enclose a value, so ^77777770^000000 is the marker ^777777 followed
        // by the weight 70.
        EXPECT_EQ(out["IdNum2ItemDescTable"], "501#\r\n" + name +
                                                  "\r\nWeight : ^77777770^000000\r\nProperty : ^777777" + name +
                                                  "^000000\r\n#\r\n");
        EXPECT_TRUE(out["Error"].is_null()) << out["Error"];

        // The tables the window appends hold the client's bytes; the
        // server's line stays Windows-1252.
        const CodePage page = *CodePageOfNumber(c.Page);
        const TItemDefinition parsed = cli::ItemFromJson(item, TItemDefinition{}, "item", page);
        TGeneratorState state;
        TItemTexts texts;
        GenerateItemTexts(parsed, state, texts, page);
        const std::string bytes = c.Bytes;
        EXPECT_EQ(texts.IdNum2ItemDisplayNameTable, "501#" + bytes + "#\r\n");
        EXPECT_EQ(texts.Num2ItemDisplayNameTable, "501#" + bytes + "#\r\n");
        EXPECT_EQ(texts.IdNum2ItemDescTable, "501#\r\n" + bytes +
                                                 "\r\nWeight : ^77777770^000000\r\nProperty : ^777777" + bytes +
                                                 "^000000\r\n#\r\n");
        // The server's line is converted lossily instead of failing, though the client's tables
        // hold the full name. The expected value comes from the same EncodeTextLossy, so this
        // checks that the conversion takes place, not which replacement it picks.
        EXPECT_EQ(texts.ItemLine,
                  "501,Red_Potion," + EncodeTextLossy(CodePage::Cp1252, c.Utf8) + ",0,,,70,,,,,0,7,2,0,,,1,0,{},{},{}");
    }
}

TEST(ClientCodePage, ResourceNameIsKoreanWhateverThePage) {
    const json item = {{"Id", "4442"},
                       {"ResourceName", "\xEC\x9D\xB4\xEB\xA6\x84\xEC\x97\x86\xEB\x8A\x94\xEC\xB9\xB4"
                                        "\xEB\x93\x9C"}}; // 이름없는카드
    for (const char* page : {"1252", "949", "1251", "932"}) {
        SCOPED_TRACE(page);
        const json out = RunGenerate(json::array({item}), {"--client-codepage", page});
        const std::string expected =
            "4442#\xEC\x9D\xB4\xEB\xA6\x84\xEC\x97\x86\xEB\x8A\x94\xEC\xB9\xB4\xEB\x93\x9C#\r\n";
        EXPECT_EQ(out["IdNum2ItemResNameTable"], expected);
        EXPECT_EQ(out["Num2ItemResNameTable"], expected);
        const TItemDefinition parsed = cli::ItemFromJson(item, TItemDefinition{}, "item", *CodePageOfNumber(page));
        // The item itself holds the name in CP949, two bytes for each of the six syllables, even
        // with page 1252, 1251 or 932; in the JSON the same name takes 18 bytes.
        EXPECT_EQ(parsed.ResourceName, "\xC0\xCC\xB8\xA7\xBE\xF8\xB4\xC2\xC4\xAB\xB5\xE5");
    }
    // Without the option too.
    EXPECT_EQ(RunGenerate(json::array({item}), {})["IdNum2ItemResNameTable"],
              "4442#\xEC\x9D\xB4\xEB\xA6\x84\xEC\x97\x86\xEB\x8A\x94\xEC\xB9\xB4\xEB\x93\x9C#\r\n");
}

// A character a client's code page lacks fails its item alone, naming field
// and character, and the item after it is generated; one the server's
// Windows-1252 lacks is bad input for the whole run.
TEST(ClientCodePage, CharactersThePageLacksAreRefusedNamingFieldAndCharacter) {
    struct Case {
        const char* Page;
        json Item;
        const char* Says;
        bool WholeRun; // bad input: exit 2 and nothing written
    };
    // The page that refuses decides the outcome: a character Windows-1252 lacks ends the whole
    // run, one that another page lacks fails only its item. Byte positions count the UTF-8 text
    // from 0: in the first case the ç follows the two bytes of Po and is at 2, and in the script
    // the five bytes of mes " put the Hangul at 5.
    const Case cases[] = {
        // ç is no Korean character, for the client nor for the resource name.
        {"949",
         {{"DisplayName", "Po\xC3\xA7\xC3\xA3o"}},
         "items[0].DisplayName: das Zeichen U+00E7 bei Byte 2 gibt es in CP949 nicht",
         false},
        {"1252",
         {{"ResourceName", "caf\xC3\xA9"}},
         "items[0].ResourceName: das Zeichen U+00E9 bei Byte 3 gibt es in CP949 nicht",
         false},
        // Hangul in a Windows-1252 client's texts, as before.
        {"1252",
         {{"Description", "\xEC\x9D\xB4"}},
         "items[0].Description: das Zeichen U+C774 bei Byte 0 gibt es in Windows-1252 nicht",
         true},
        {"1252", {{"DisplayName", "\xEC\x9D\xB4"}}, "items[0].DisplayName: das Zeichen U+C774", true},
        {"1251",
         {{"UnidentifiedName", "\xE4\xB8\x80"}},
         "items[0].UnidentifiedName: das Zeichen U+4E00 bei Byte 0 gibt es in Windows-1251 nicht",
         false},
        {"874",
         {{"Details", {{"DetailClass", {{"Text", "\xD0\x97"}}}}}},
         "items[0].Details.DetailClass.Text: das Zeichen U+0417",
         false},
        // The server's texts stay Windows-1252 whatever the client's page.
        {"949",
         {{"Script", "mes \"\xEC\x9D\xB4\";"}},
         "items[0].Script: das Zeichen U+C774 bei Byte 5 gibt es in Windows-1252 nicht",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Says);
        const json next = {{"Id", "2"}, {"DisplayName", "Next"}};
        const auto run = RunCommand({"generate", "--client-codepage", c.Page}, json::array({c.Item, next}).dump());
        if (c.WholeRun) {
            EXPECT_EQ(run.Status, 2);
            EXPECT_EQ(run.Out, "");
            EXPECT_NE(run.Err.find(c.Says), std::string::npos) << run.Err;
            continue;
        }
        EXPECT_EQ(run.Status, 1) << run.Err;
        const json results = json::parse(run.Out);
        // The failed item keeps its place in the array with Error set, so results stay aligned
        // with the input. The check has to stop the test here, before the indexing below could go
        // past the end.
        ASSERT_EQ(results.size(), 2u);
        ASSERT_TRUE(results[0]["Error"].is_string());
        EXPECT_NE(results[0]["Error"].get<std::string>().find(c.Says), std::string::npos) << results[0]["Error"];
        EXPECT_TRUE(results[1]["Error"].is_null());
        EXPECT_EQ(results[1]["IdNum2ItemDisplayNameTable"], "2#Next#\r\n");
    }
}

TEST(ClientCodePage, AServersTextTheClientsPageLacksFailsThatGeneration) {
    // A name typed in Windows-1252 that a Korean client cannot show.
    TItemDefinition item;
    item.Id = "7";
    item.DisplayName = "Po\xE7\xE3o";
    TGeneratorState state;
    TItemTexts texts;
    // A marker that shows whether the failing call touched its output: an exception must leave the
    // texts as the caller had them.
    texts.ItemLine = "old";
    try {
        GenerateItemTexts(item, state, texts, CodePage::Cp949);
        FAIL();
    } catch (const VeltrikError& e) {
        EXPECT_NE(std::string(e.what()).find("\"Name:\" (DisplayName): das Zeichen U+00E7 gibt es in CP949 nicht"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(texts.ItemLine, "old"); // nothing changed
    // With the client's own name present, already in CP949 bytes, the item generates although
    // DisplayName still holds the ç that was refused before.
    item.ClientDisplayName = "\xBB\xA1\xB0\xA3";
    GenerateItemTexts(item, state, texts, CodePage::Cp949);
    EXPECT_EQ(texts.IdNum2ItemDisplayNameTable, "7#\xBB\xA1\xB0\xA3#\r\n");
    // A Windows-1252 client takes the server's bytes as before.
    GenerateItemTexts(item, state, texts);
    // ClientDisplayName is still set, but with the default page the table takes DisplayName, so
    // the Korean name does not leak into a Windows-1252 client's tables.
    EXPECT_EQ(texts.IdNum2ItemDisplayNameTable, "7#Po\xE7\xE3o#\r\n");
}

TEST(ClientCodePage, OptionErrors) {
    struct Case {
        std::vector<std::string> Args;
        const char* Says;
    };
    // Pages are known by bare number alone, so cp949 is refused like 65001, and a repeated option
    // is an error even with the same value.
    const Case cases[] = {
        {{"generate", "--client-codepage", "65001"},
         "unknown code page \"65001\" (known: 1252, 949, 936, 950, 932, 874, 1250, 1251)"},
        {{"generate", "--client-codepage", "cp949"}, "unknown code page \"cp949\""},
        {{"generate", "--client-codepage"}, "--client-codepage: 1 required NAME missing"},
        {{"generate", "--client-codepage", "949", "--client-codepage", "949"}, "--client-codepage given twice"},
        {{"read", "--client-codepage", "1"}, "unknown code page \"1\""},
        {{"read", "--client-codepage"}, "--client-codepage: 1 required NAME missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Says);
        const auto run = RunCommand(c.Args, "[]");
        EXPECT_EQ(run.Status, 2);
        EXPECT_NE(run.Err.find(c.Says), std::string::npos) << run.Err;
    }
    // The option and a file, in either order.
    test::TempDir dir;
    // The doubled backslash leaves a JSON escape in the file, so the file is plain ASCII and the З
    // arises only when the JSON is parsed.
    test::PutFile(dir / "items.json", "[{\"Id\":\"1\",\"DisplayName\":\"\\u0417\"}]");
    for (const auto& args : {std::vector<std::string>{"generate", "--client-codepage", "1251", dir / "items.json"},
                             std::vector<std::string>{"generate", dir / "items.json", "--client-codepage", "1251"}}) {
        const auto run = RunCommand(args);
        EXPECT_EQ(run.Status, 0) << run.Err;
        EXPECT_NE(run.Out.find("1#\xD0\x97#"), std::string::npos) << run.Out;
    }
}

TEST(ClientCodePage, ReadShowsTheClientsTextsOfTheBaseItem) {
    test::TempDir dir;
    // The server line read below has no field for these two texts, so read can only take them from
    // the base item.
    test::PutFile(dir / "base.json", json{{"Description", "\xEC\x84\xA4\xEB\xAA\x85"}, // 설명
                                          {"ResourceName", "\xEC\x9D\xB4"}}
                                         .dump());
    const auto run = RunCommand({"read", "--item", dir / "base.json", "--client-codepage", "949"},
                                "501,Red_Potion,Red Potion,0,50,,70,,,,,0xFFFFFFFF,7,2,,,,,,{},{},{}\r\n");
    ASSERT_EQ(run.Status, 0) << run.Err;
    const json out = json::parse(run.Out);
    EXPECT_EQ(out["Item"]["Description"], "\xEC\x84\xA4\xEB\xAA\x85");
    EXPECT_EQ(out["Item"]["ResourceName"], "\xEC\x9D\xB4");
    EXPECT_EQ(out["Item"]["DisplayName"], "Red Potion");
    // Read back and generated for the Korean client.
    const auto gen = RunCommand({"generate", "--client-codepage", "949"}, "[" + run.Out + "]");
    // read prints a single object with the item under Item; generate accepts it as an array
    // element without unwrapping.
    ASSERT_EQ(gen.Status, 0) << gen.Err;
    const json texts = json::parse(gen.Out).at(0);
    // The line comes back as it was read, apart from its line end: empty fields stay empty and
    // 0xFFFFFFFF keeps its spelling.
    EXPECT_EQ(texts["ItemLine"], "501,Red_Potion,Red Potion,0,50,,70,,,,,0xFFFFFFFF,7,2,,,,,,{},{},{}");
    EXPECT_EQ(texts["IdNum2ItemDisplayNameTable"], "501#Red Potion#\r\n");
    EXPECT_EQ(texts["IdNum2ItemResNameTable"], "501#\xEC\x9D\xB4#\r\n");
}

// The real resource-name table: every Korean entry, decoded as the JSON
// gives it, put into the resource name and generated, is the file's line.
TEST(ClientCodePage, RealResourceNameTableRoundTrips) {
    const std::string path = test::CorpusFile("client_pt_crlf/idnum2itemresnametable.txt");
    if (!std::filesystem::exists(path)) GTEST_SKIP() << "no corpus at " << path;
    std::size_t korean = 0;
    std::size_t koreanSections = 0;
    for (const std::string& line : ReadLineFile(path)) {
        const std::size_t hash = line.find('#');
        if (line.starts_with("//")) {
            // Its Korean section titles are CP949 too.
            const std::string utf8 = DecodeText(CodePage::Cp949, line);
            // Decoding leaves ASCII as it is, so an unchanged line has no Korean title to count.
            if (utf8 == line) continue;
            ++koreanSections;
            EXPECT_EQ(EncodeText(CodePage::Cp949, utf8), line);
            EXPECT_EQ(utf8.find("\xEF\xBF\xBD"), std::string::npos) << utf8;
            continue;
        }
        if (hash == std::string::npos || !line.ends_with('#')) continue;
        const std::string id = line.substr(0, hash);
        // For 501#name# the first # is at 3 and the size is 9, so 9 - 3 - 2 = 4 characters are
        // taken. With a single # at the end, as in 501#, the length wraps round to npos and substr
        // gives an empty name, which the ASCII test then skips.
        const std::string name = line.substr(hash + 1, line.size() - hash - 2);
        bool ascii = true;
        // The cast matters where char is signed: a byte such as 0xC0 would be negative there and
        // count as below 0x80.
        for (char ch : name) ascii = ascii && static_cast<unsigned char>(ch) < 0x80;
        if (ascii) continue;
        ++korean;
        SCOPED_TRACE(line);
        const std::string utf8 = DecodeText(CodePage::Cp949, name);
        ASSERT_EQ(utf8.find("\xEF\xBF\xBD"), std::string::npos); // every byte a Korean character
        const json item = {{"Id", id}, {"ResourceName", utf8}};
        const TItemDefinition parsed = cli::ItemFromJson(item, TItemDefinition{}, "item");
        TGeneratorState state;
        TItemTexts texts;
        GenerateItemTexts(parsed, state, texts);
        EXPECT_EQ(texts.IdNum2ItemResNameTable, line + "\r\n");
        EXPECT_EQ(texts.Num2ItemResNameTable, line + "\r\n");
        EXPECT_EQ(cli::TextsToJson(texts)["IdNum2ItemResNameTable"], id + "#" + utf8 + "#\r\n");
    }
    // Fixed counts keep the test from passing because the filters above skipped everything; they
    // belong to this one table and change with it.
    EXPECT_EQ(korean, 300u);
    EXPECT_EQ(koreanSections, 2u);
}

} // namespace
} // namespace veltrik
