/*
 * Compares byte for byte the table texts that GenerateItemTexts builds from an item, then the two
 * stored copies of a typed display name, and last the switch of an item and its tables to another
 * code page. The helper Generate gives a test a fresh state and fresh texts; the test of repeated
 * generation keeps both on purpose. Characters outside ASCII stand as escapes of the bytes in
 * their page, because the strings carry no mark of their encoding. The switch is measured against
 * a new generation for the target page.
 */
#include "generate/ClientTables.h"

#include "TestItems.h"
#include "common/Encoding.h"
#include "generate/ItemLine.h"

#include <gtest/gtest.h>

#include <ostream>

namespace veltrik {
namespace {

using test::RedRibbon;

// Starts from an empty state and empty texts on each call, so calling it twice for one item gives
// the same result. What the generation leaves in the state is dropped.
TItemTexts Generate(const TItemDefinition& item) {
    TGeneratorState state;
    TItemTexts texts;
    GenerateItemTexts(item, state, texts);
    return texts;
}

TEST(ClientTables, WorkedExample) {
    TItemDefinition item = RedRibbon();
    item.Description = "A red ribbon.";
    item.UnidentifiedDescription = "A plain hat.";
    item.UnidentifiedName = "Hat";
    item.ResourceName = "ribbon";
    // Set directly instead of through SetDetailEnabled, so the text is the one given here and no
    // proposal is involved.
    item.Detail(DetailKind::DetailClass) = {true, "Armor"};
    const TItemTexts t = Generate(item);
    EXPECT_EQ(t.IdNum2ItemDescTable,
              "30001#\r\nA red ribbon.\r\nClass : ^777777Armor^000000\r\nWeight : ^777777100^000000\r\n#\r\n");
    EXPECT_EQ(t.IdNum2ItemDisplayNameTable, "30001#Red Ribbon#\r\n");
    EXPECT_EQ(t.IdNum2ItemResNameTable, "30001#ribbon#\r\n");
    // The table for the unidentified item has its own description and the weight line, but not the
    // enabled Class line, which would tell the player what the item is.
    EXPECT_EQ(t.Num2ItemDescTable, "30001#\r\nA plain hat.\r\nWeight : ^777777100^000000\r\n#\r\n");
    EXPECT_EQ(t.Num2ItemDisplayNameTable, "30001#Hat#\r\n");
    EXPECT_EQ(t.Num2ItemResNameTable, "30001#ribbon#\r\n");
    EXPECT_EQ(t.ItemSlotCountTable, "30001#1#");
}

TEST(ClientTables, EmptyItemStillGivesEveryLine) {
    const TItemTexts t = Generate(TItemDefinition{});
    // The empty description still takes up a line, hence the two line ends in a row, and the empty
    // weight leaves the two colour codes side by side.
    EXPECT_EQ(t.IdNum2ItemDescTable, "#\r\n\r\nWeight : ^777777^000000\r\n#\r\n");
    EXPECT_EQ(t.Num2ItemDescTable, "#\r\n\r\nWeight : ^777777^000000\r\n#\r\n");
    EXPECT_EQ(t.IdNum2ItemDisplayNameTable, "##\r\n");
    EXPECT_EQ(t.ItemSlotCountTable, "##"); // slot "Keine", no line end
}

TEST(ClientTables, AllEightDetailsWithTheWeightLineFifth) {
    TItemDefinition item;
    item.Id = "7";
    item.Weight = "50";
    item.Description = "d";
    const char* texts[] = {"Armor", "12", "3", "Upper ", "4", "10", "All Jobs ", "Fire"};
    // The texts follow the index in Details. Weight is no detail but a field of its own, written
    // after the fourth of them. "Upper " and "All Jobs " keep their trailing blank in front of the
    // closing colour code.
    for (std::size_t k = 0; k < kDetailCount; ++k) item.Details[k] = {true, texts[k]};
    EXPECT_EQ(Generate(item).IdNum2ItemDescTable, "7#\r\nd\r\n"
                                                  "Class : ^777777Armor^000000\r\n"
                                                  "Attack : ^77777712^000000\r\n"
                                                  "Defense : ^7777773^000000\r\n"
                                                  "Equipped On : ^777777Upper ^000000\r\n"
                                                  "Weight : ^77777750^000000\r\n"
                                                  "Weapon Level : ^7777774^000000\r\n"
                                                  "Required Level : ^77777710^000000\r\n"
                                                  "Applicable Job : ^777777All Jobs ^000000\r\n"
                                                  "Property : ^777777Fire^000000\r\n"
                                                  "#\r\n");
}

struct DetailCase {
    DetailKind Kind;
    std::string Line; // the one detail line, placed before or after the weight line
    bool BeforeWeight;
};

// GoogleTest prints the parameter with this when a case fails; without it the message would show
// raw bytes. It relies on the value of Kind being the row in DetailTable.
std::ostream& operator<<(std::ostream& os, const DetailCase& c) {
    return os << DetailTable[static_cast<std::size_t>(c.Kind)].Name;
}

class SingleDetailTest : public ::testing::TestWithParam<DetailCase> {};

TEST_P(SingleDetailTest, OnlyEnabledLinesInTheirPlace) {
    TItemDefinition item;
    item.Id = "1";
    item.Weight = "9";
    // Every detail gets "x" and then one is enabled with "v", so an "x" in the output would betray
    // a disabled line.
    for (auto& d : item.Details) d.Text = "x"; // disabled lines carry text but are not written
    item.Detail(GetParam().Kind) = {true, "v"};
    const std::string weight = "Weight : ^7777779^000000\r\n";
    const std::string detail = GetParam().Line + "\r\n";
    // For Class the detail comes first: 1#, an empty line, Class with v, Weight with 9, #. For
    // Property the weight line comes before it. The empty line is the item's empty description.
    const std::string expected = "1#\r\n\r\n" + (GetParam().BeforeWeight ? detail + weight : weight + detail) + "#\r\n";
    EXPECT_EQ(Generate(item).IdNum2ItemDescTable, expected);
    EXPECT_EQ(Generate(item).Num2ItemDescTable, "1#\r\n\r\n" + weight + "#\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, SingleDetailTest,
    ::testing::Values(DetailCase{DetailKind::DetailClass, "Class : ^777777v^000000", true},
                      DetailCase{DetailKind::DetailAttack, "Attack : ^777777v^000000", true},
                      DetailCase{DetailKind::DetailDefense, "Defense : ^777777v^000000", true},
                      DetailCase{DetailKind::DetailEquippedOn, "Equipped On : ^777777v^000000", true},
                      DetailCase{DetailKind::DetailWeaponLevel, "Weapon Level : ^777777v^000000", false},
                      DetailCase{DetailKind::DetailRequiredLevel, "Required Level : ^777777v^000000", false},
                      DetailCase{DetailKind::DetailApplicableJob, "Applicable Job : ^777777v^000000", false},
                      DetailCase{DetailKind::DetailProperty, "Property : ^777777v^000000", false}));

TEST(ClientTables, EachTextHoldsOnlyTheNewEntry) {
    TGeneratorState state;
    TItemTexts texts;
    TItemDefinition item;
    item.Id = "1";
    GenerateItemTexts(item, state, texts);
    item.Id = "2";
    item.Slots = 2;
    // Uses the same state and texts again: the second entry must replace the first, giving "2##"
    // and not "1##" followed by "2##".
    GenerateItemTexts(item, state, texts);
    EXPECT_EQ(texts.IdNum2ItemResNameTable, "2##\r\n");
    EXPECT_EQ(texts.ItemSlotCountTable, "2#2#");
}

// A typed display name: the server's Windows-1252 copy, and the client's
// own for a client of another page; a character the client's page lacks
// changes nothing.
TEST(SetDisplayName, ServerAndClientCopies) {
    struct Case {
        const char* name;
        CodePage client;
        std::string utf8;
        std::string server;  // expected DisplayName
        std::string ownCopy; // expected ClientDisplayName
        bool refused;
    };
    // The first row turns the UTF-8 bytes C3 BC into the single byte FC and empties the client's
    // copy, as the server's copy serves a 1252 client. In the Korean row EC 9D B4 becomes C0 CC
    // for the client and '?' for the server. Its literals are split before "A" because A is a hex
    // digit and would be drawn into the escape.
    const Case cases[] = {
        {"1252 client", CodePage::Cp1252, "R\xC3\xBC", "R\xFC", "", false},
        {"1252 client lacks it", CodePage::Cp1252, "\xEC\x9D\xB4", "old", "was", true},
        {"Korean client", CodePage::Cp949,
         "\xEC\x9D\xB4"
         "A",
         "?A",
         "\xC0\xCC"
         "A",
         false},
        {"Korean client lacks it", CodePage::Cp949, "\xE0\xB8\x81", "old", "was", true},
        {"Cyrillic client", CodePage::Cp1251, "\xD0\x96", "?", "\xC6", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TItemDefinition item;
        item.DisplayName = "old";
        item.ClientDisplayName = "was";
        if (c.refused) {
            EXPECT_THROW(SetDisplayName(item, c.utf8, c.client), UnwritableCharacter);
        } else {
            SetDisplayName(item, c.utf8, c.client);
        }
        EXPECT_EQ(item.DisplayName, c.server);
        EXPECT_EQ(item.ClientDisplayName, c.ownCopy);
        // A 1252 client is given the server's copy, any other page tested here its own.
        if (!c.refused)
            EXPECT_EQ(DisplayNameFor(item, c.client).Bytes, c.client == CodePage::Cp1252 ? c.server : c.ownCopy);
    }
}

// The client's page changes after a generation: the generated tables become
// what a generation for the new page gives, or, where the new page lacks a
// character of the item or of a table, nothing changes.
TEST(ChangeClientCodePage, TablesFollowTheNewPageAllOrNone) {
    TItemDefinition item = RedRibbon();
    // B0 is the degree sign and 80, in the name below, the euro sign in Windows-1252. The three
    // pages of the loop have both, but not always at the same byte: CP1251 has the euro sign at
    // 88.
    item.Description = "Warm to 10\xB0.";
    item.UnidentifiedName = "Hat \x80";
    TGeneratorState state;
    TItemTexts texts;
    GenerateItemTexts(item, state, texts, CodePage::Cp1252);
    for (const CodePage page : {CodePage::Cp949, CodePage::Cp936, CodePage::Cp1251}) {
        SCOPED_TRACE(static_cast<int>(page));
        // Works on copies, so that each page starts from the same 1252 item and texts, and these
        // remain to compare with after the way back.
        TItemDefinition switched = item;
        TItemTexts switchedTexts = texts;
        ChangeClientCodePage(switched, switchedTexts, CodePage::Cp1252, page);
        TGeneratorState again;
        TItemTexts fresh;
        GenerateItemTexts(switched, again, fresh, page);
        EXPECT_EQ(switchedTexts, fresh);
        // and back again
        ChangeClientCodePage(switched, switchedTexts, page, CodePage::Cp1252);
        // The way back must restore every byte, which works only because no character was replaced
        // by '?' on the way there.
        EXPECT_EQ(switchedTexts, texts);
        EXPECT_EQ(switched, item);
    }
    // Makes sure that the degree sign did reach a table, as the comparisons above would also hold
    // for plain ASCII.
    EXPECT_NE(texts.IdNum2ItemDescTable.find("10\xB0."), std::string::npos);

    // A table generated before the item changed holds a character CP949
    // lacks ("\x8A"); the item itself could switch.
    TItemDefinition edited = item;
    // Only this one table is altered, so a refusal can come from nothing but the table, and the
    // message must name its file.
    TItemTexts stale = texts;
    stale.Num2ItemDisplayNameTable = "30001#\x8A#\r\n";
    try {
        ChangeClientCodePage(edited, stale, CodePage::Cp1252, CodePage::Cp949);
        ADD_FAILURE() << "switched";
    } catch (const VeltrikError& e) {
        EXPECT_NE(std::string(e.what()).find("num2itemdisplaynametable.txt"), std::string::npos) << e.what();
    }
    // The item could be converted, yet it must stay in the old page: item and tables change
    // together or not at all. The description table holds the degree sign, so a half-done switch
    // would show in it.
    EXPECT_EQ(edited, item);
    EXPECT_EQ(stale.IdNum2ItemDescTable, texts.IdNum2ItemDescTable);
    // The item lacks it: refused too, the tables unchanged.
    edited.Description = "\x8A";
    TItemTexts kept = texts;
    EXPECT_THROW(ChangeClientCodePage(edited, kept, CodePage::Cp1252, CodePage::Cp949), VeltrikError);
    EXPECT_EQ(kept, texts);
    EXPECT_EQ(edited.Description, "\x8A");
}

TEST(DescriptionLine, JoinsWithNothingBetween) {
    EXPECT_EQ(DescriptionLine("Weight : ^777777", "100"), "Weight : ^777777100^000000");
    // The closing code is written even when there is nothing to colour, and no line end is added.
    EXPECT_EQ(DescriptionLine("", ""), "^000000");
}

} // namespace
} // namespace veltrik
