/*
 * Turns item definitions into JSON and back and compares the results. ItemToJson and ItemFromJson,
 * which work on nlohmann values, are first checked against literal expectations. They then serve
 * as the reference for the direct paths: the Append functions, which write text without building a
 * value, and ItemFromDom, which reads a simdjson element. A change to the JSON format therefore
 * has to reach both paths at once, or the comparisons fail.
 */
#include "cli/ItemJson.h"

#include "cli/InputText.h"

#include <gtest/gtest.h>
#include <simdjson.h>

#include <optional>
#include <string>

namespace veltrik {
namespace {

// The texts are bytes in the client's code page, not UTF-8: under CP1252 \xE4 is "ä" and \x80 the
// euro sign. The round-trip test spells out what several of these values look like in JSON, so
// changing one here means changing it there.
TItemDefinition FullItem() {
    TItemDefinition item;
    item.Id = "501";
    item.ItemName = "Red_Potion";
    item.DisplayName = "Rote Tr\xE4nke \x80";
    item.Price = "50";
    item.Sell = "25";
    item.Weight = "7";
    item.Attack = "1";
    item.Defence = "2";
    item.Range = "3";
    item.Slots = -1;
    item.Upper = "";
    item.Gender = 0;
    item.Refineable = 1;
    item.WeaponLevel = 4;
    item.ViewId = "9";
    item.EquipLevel = "99";
    item.ResourceName = "potion";
    item.ItemType = 9;
    // Bits 0 and 28 must appear in the JSON as the captions "Novice" and "Wedding", and location
    // bit 10 as "Arrow".
    item.Jobs.set(0);
    item.Jobs.set(28);
    item.UseJobMaskFromFile = true;
    item.JobMaskFromFile = "0xFF";
    item.Locations.set(10);
    item.UseLocationMaskFromFile = true;
    item.LocationMaskFromFile = "$8000";
    item.JobsAsHex = true;
    item.Description = "d";
    item.Script = "itemheal 45,0;";
    item.EquipScript = "e";
    item.UnequipScript = "u";
    item.UnidentifiedDescription = "ud";
    item.UnidentifiedName = "un";
    item.Detail(DetailKind::DetailProperty) = {false, "Fire"};
    item.Detail(DetailKind::DetailClass) = {true, "Scroll"};
    // The five numbers repeat the ItemType, Slots, Gender, Refineable and WeaponLevel set above,
    // the same five that the JSON calls "Choices".
    item.FromFile = TLineOrigin{"501,Red_Potion,\xE4", 9, -1, 0, 1, 4};
    return item;
}

TEST(ItemJson, RoundTripKeepsEveryField) {
    const TItemDefinition item = FullItem();
    const nlohmann::json j = cli::ItemToJson(item);
    // A braced list of plain strings becomes a JSON array, while the list of key and value pairs
    // used for "Details" below becomes an object.
    EXPECT_EQ(j["Jobs"], (nlohmann::json{"Novice", "Wedding"}));
    EXPECT_EQ(j["Locations"], (nlohmann::json{"Arrow"}));
    EXPECT_EQ(j["DisplayName"], "Rote Tr\xC3\xA4nke \xE2\x82\xAC");
    // A detail that is switched off still writes its text, otherwise "Fire" would be lost on the
    // way back.
    EXPECT_EQ(j["Details"]["DetailProperty"], (nlohmann::json{{"Enabled", false}, {"Text", "Fire"}}));
    EXPECT_EQ(j["FromFile"]["Line"], "501,Red_Potion,\xC3\xA4");
    // Counts the top-level keys: 31 plain fields plus "Details" and "FromFile", which count once
    // each however much they hold. A field added to the JSON must raise this number.
    EXPECT_EQ(j.size(), 33u);
    // The base is a default item, so a key that was not written or not read shows up as a default
    // value in the comparison.
    EXPECT_EQ(cli::ItemFromJson(j, TItemDefinition{}, "x"), item);
    // null: no line read back
    TItemDefinition none = cli::ItemFromJson({{"FromFile", nullptr}}, item, "x");
    // The base passed in has an origin. An explicit null removes it, whereas leaving the key out
    // would keep it.
    EXPECT_FALSE(none.FromFile.has_value());
}

TEST(ItemJson, KeysLeftOutKeepTheBase) {
    const TItemDefinition base = FullItem();
    TItemDefinition expected = base;
    expected.Id = "1";
    // The merge goes down into a single detail: only "Text" is given, so Enabled stays true as in
    // the base.
    expected.Detail(DetailKind::DetailClass).Text = "Misc";
    const nlohmann::json j = {{"Id", "1"}, {"Details", {{"DetailClass", {{"Text", "Misc"}}}}}};
    EXPECT_EQ(cli::ItemFromJson(j, base, "x"), expected);
}

TEST(ItemJson, ErrorsNameWhere) {
    // The expected messages also fix the order of the checks. With neither "Line" nor any choice
    // given, the complaint is about "Choices"; the missing "Line" is named only when "Choices" is
    // absent too.
    const std::pair<nlohmann::json, const char*> cases[] = {
        {{{"Slots", 9}}, "file.json: items[3].Slots: index 9 is past the list (last index 4)"},
        {{{"FromFile", {{"Choices", nlohmann::json::object()}}}},
         "file.json: items[3].FromFile.Choices: the key \"ItemType\" is missing"},
        {{{"FromFile", nlohmann::json::object()}}, "file.json: items[3].FromFile: the key \"Line\" is missing"},
        {{{"FromFile", {{"Line", ""}, {"Choices", {{"ItemType", 0}}}}}},
         "file.json: items[3].FromFile.Choices: the key \"Slots\" is missing"},
        {{{"FromFile",
           {{"Line", ""},
            {"Choices", {{"ItemType", 0}, {"Slots", 0}, {"Gender", 7}, {"Refineable", 0}, {"WeaponLevel", 0}}}}}},
         "file.json: items[3].FromFile.Choices.Gender: index 7 is past the list (last index 2)"},
    };
    for (const auto& [input, message] : cases) {
        try {
            cli::ItemFromJson(input, TItemDefinition{}, "file.json: items[3]");
            // Reached only when the call did not throw, which would otherwise pass unnoticed.
            ADD_FAILURE() << input.dump();
        } catch (const cli::InputError& e) {
            EXPECT_STREQ(e.what(), message);
        }
    }
}

// The JSON written without building a value is byte for byte what the
// value prints, for every character class the escaping treats apart.
TEST(ItemJson, WrittenJsonIsWhatTheValuePrints) {
    // Holds the characters 1 to 127. NUL is tested apart in the list below, where the explicit
    // length 3 is needed because a plain literal would end at the NUL.
    std::string every;
    for (int c = 1; c < 0x80; ++c) every += static_cast<char>(c);
    const std::string texts[] = {"", every, std::string("a\0b", 3), "\"\\/", "Tr\xC3\xA4nke \xE2\x82\xAC \xF0\x9F\x98\x80",
                                 "\x1F\x7F\r\n\t\b\f"};
    for (const std::string& text : texts) {
        // The leading "x" shows that the function appends and leaves what was already in the
        // string.
        std::string out = "x";
        cli::AppendJsonString(out, text);
        EXPECT_EQ(out, "x" + nlohmann::json(text).dump()) << nlohmann::json(text).dump();
    }

    // An item for the branches FullItem misses: quotes, a backslash and control characters in the
    // script, no origin, and a detail text starting with a byte above 0x7F.
    TItemDefinition odd = FullItem();
    odd.Script = "{ bonus \"a\\b\";\t}\r\n\x01";
    odd.FromFile.reset();
    odd.Slots = 3;
    odd.Detail(DetailKind::DetailAttack) = {true, "\x80\"x"};
    for (const TItemDefinition& item : {TItemDefinition{}, FullItem(), odd})
        for (const CodePage client : {CodePage::Cp1252, CodePage::Cp949, CodePage::Cp1251}) {
            std::string out;
            cli::AppendItemJson(out, item, client);
            // An nlohmann object prints its keys sorted, so AppendItemJson must write them in that
            // same order, not in the order of the struct's fields.
            EXPECT_EQ(out, cli::ItemToJson(item, client).dump()) << item.Id;
        }

    TItemTexts texts2;
    texts2.ItemLine = "501,Red_Potion,\xE4\r";
    texts2.SqlStatement = "REPLACE INTO `item_db2` VALUES (501,'\"');";
    texts2.IdNum2ItemDescTable = "501#\n\x80#";
    // The bytes \xB0\xA1 are one character in CP949 but two in CP1252, so the two pages must give
    // different JSON.
    texts2.Num2ItemResNameTable = "501#\xB0\xA1#";
    TGeneratorState state;
    state.JobMask = -1;
    state.LocationMask = 32768;
    state.JobMaskHex = "0xFFFFFFFF";
    state.ClassText = "\xE4";
    // Without an error the key is still present and holds null; with one, the quotes inside the
    // message need escaping.
    for (const std::optional<std::string>& error : {std::optional<std::string>{}, std::optional<std::string>{"Fehler \"x\""}})
        for (const CodePage client : {CodePage::Cp1252, CodePage::Cp949}) {
            nlohmann::json value = cli::TextsToJson(texts2, client);
            // StateToJson takes no code page, so the state, including the \xE4 in ClassText, has
            // to come out the same for both clients.
            value["State"] = cli::StateToJson(state);
            value["Error"] = error ? nlohmann::json(*error) : nlohmann::json(nullptr);
            std::string out;
            cli::AppendResultJson(out, texts2, state, error, client);
            EXPECT_EQ(out, value.dump());
        }
}

// Reading an item object as simdjson parsed it gives the item ItemFromJson
// reads, and gives up exactly where ItemFromJson throws or the object gives a
// key twice (which the nlohmann parser of the commands refuses).
TEST(ItemJson, ReadingFromSimdjsonAgreesWithItemFromJson) {
    const std::string full = cli::ItemToJson(FullItem()).dump();
    // Whether a case is readable is not written down here but taken from ItemFromJson, separately
    // for each code page: U+4E00, for instance, exists in CP949 but not in CP1252. The huge index
    // is 2^64-1, which a careless cast to a signed number would turn into -1, the value one step
    // above the refused -2.
    const struct {
        const char* Name;
        std::string Json;
        // Marks input with a repeated key. The plain nlohmann parse used below keeps the last
        // value without complaint, so the reference cannot notice it.
        bool KeyTwice = false;
    } cases[] = {
        {"full item", full},
        {"empty", "{}"},
        {"choices at both ends", R"({"Slots":-1,"Gender":2,"ItemType":-0,"WeaponLevel":4,"Refineable":0})"},
        {"details merge into the base", R"({"Details":{"DetailClass":{"Text":"x"},"DetailAttack":{}}})"},
        {"no line read", R"({"FromFile":null,"Jobs":[],"Locations":["Upper","Upper"]})"},
        {"escapes", R"({"Script":"a\"b\\c\u00e4\ud83d\ude00","DisplayName":"\u20ac"})"},
        {"no object", "[1]"},
        {"unknown key", R"({"Id":"1","Name":"x"})"},
        {"text as number", R"({"Id":1})"},
        {"text as null", R"({"Script":null})"},
        {"index past the list", R"({"Slots":5})"},
        {"index below -1", R"({"Gender":-2})"},
        {"index as float", R"({"Refineable":1.0})"},
        {"index huge", R"({"ItemType":18446744073709551615})"},
        {"index as text", R"({"WeaponLevel":"1"})"},
        {"flag as number", R"({"JobsAsHex":1})"},
        {"unknown caption", R"({"Jobs":["Novice","Paladin"]})"},
        {"captions no array", R"({"Locations":"Upper"})"},
        {"caption no text", R"({"Jobs":[1]})"},
        {"unknown detail", R"({"Details":{"DetailColour":{}}})"},
        {"detail no object", R"({"Details":{"DetailClass":true}})"},
        {"detail unknown key", R"({"Details":{"DetailClass":{"On":true}}})"},
        {"detail text outside the page", R"({"Details":{"DetailClass":{"Text":"\u0100"}}})"},
        {"origin without choices", R"({"FromFile":{"Line":"1"}})"},
        {"origin without line",
         R"({"FromFile":{"Choices":{"ItemType":0,"Slots":0,"Gender":0,"Refineable":0,"WeaponLevel":0}}})"},
        {"origin choice missing", R"({"FromFile":{"Line":"","Choices":{"ItemType":0,"Slots":0,"Gender":0,"Refineable":0}}})"},
        {"origin choice unknown",
         R"({"FromFile":{"Line":"","Choices":{"ItemType":0,"Slots":0,"Gender":0,"Refineable":0,"WeaponLevel":0,"X":0}}})"},
        {"origin unknown key", R"({"FromFile":{"Line":"","Text":""}})"},
        {"origin no object", R"({"FromFile":[]})"},
        {"character outside the page", R"({"DisplayName":"\u4e00"})"},
        {"key twice", R"({"Id":"1","Id":"2"})", true},
        {"key twice apart", R"({"Id":"1","Script":"","Id":"2"})", true},
        {"detail twice", R"({"Details":{"DetailClass":{},"DetailClass":{}}})", true},
        {"detail key twice", R"({"Details":{"DetailClass":{"Text":"a","Text":"b"}}})", true},
        {"origin key twice", R"({"FromFile":{"Line":"","Line":"","Choices":{}}})", true},
        {"choice twice",
         R"({"FromFile":{"Line":"","Choices":{"ItemType":0,"ItemType":1,"Slots":0,"Gender":0,"Refineable":0,"WeaponLevel":0}}})",
         true},
    };
    TItemDefinition base = FullItem();
    // With no origin in the base, an origin in the result can only come from the JSON.
    base.FromFile.reset();
    // One parser serves the whole table. An element points into the parser's memory and is valid
    // only until the next parse, so each is used up within its own round.
    simdjson::dom::parser parser;
    for (const auto& c : cases)
        for (const CodePage client : {CodePage::Cp1252, CodePage::Cp949}) {
            SCOPED_TRACE(std::string(c.Name) + (client == CodePage::Cp949 ? ", CP949" : ""));
            std::optional<TItemDefinition> expected;
            // An InputError leaves `expected` empty, which stands for "must be refused". Other
            // exceptions are not caught and fail the test.
            try {
                expected = cli::ItemFromJson(nlohmann::json::parse(c.Json), base, "x", client);
            } catch (const cli::InputError&) {
            }
            if (c.KeyTwice) expected.reset();
            simdjson::dom::element element;
            // Each case is well-formed JSON, repeated keys included, so a refusal has to come from
            // ItemFromDom and not from the parser.
            ASSERT_EQ(parser.parse(c.Json).get(element), simdjson::SUCCESS);
            TItemDefinition got = base;
            const bool read = cli::ItemFromDom(element, got, client);
            ASSERT_EQ(read, expected.has_value());
            // After a refusal the content of `got` is not compared, so callers cannot rely on it
            // being unchanged.
            if (read) {
                EXPECT_EQ(got, *expected);
            }
        }
}

} // namespace
} // namespace veltrik

