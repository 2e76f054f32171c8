/*
 * Checks which text a detail line proposes when it is switched on, and what switching it off or
 * generating the tables does to that text. Each test gets its own red ribbon and generator state
 * from the fixture, changes them, and mostly goes through Check, which enables one kind and
 * returns its text. Proposals for class, weapon level and position also live in the state, so the
 * order of calls counts: an earlier Check, AppendPositionWord or generation decides what a later
 * one finds.
 */
#include "generate/DetailLines.h"

#include "TestItems.h"
#include "common/Error.h"
#include "generate/ItemLine.h"

#include <gtest/gtest.h>

namespace veltrik {
namespace {

using test::LocationRow;
using test::RedRibbon;

class DetailLinesTest : public ::testing::Test {
protected:
    TItemDefinition item = RedRibbon();
    TGeneratorState state;

    // Changes the fixture's item and state as well as reading them. The checks are EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    std::string Check(DetailKind kind) {
        SetDetailEnabled(item, state, kind, true);
        EXPECT_TRUE(item.Detail(kind).Enabled);
        EXPECT_FALSE(DetailLocked(item, kind));
        return item.Detail(kind).Text;
    }
};

TEST_F(DetailLinesTest, ProposalsInTheClientsPageAndThePropertyKeptByteForByte) {
    // "Caf\xE9" is Windows-1252; CP1250 writes the same character as 0xE9 too,
    // CP1251 has none and takes '?'.
    item.Attack = "Caf\xE9";
    SetDetailEnabled(item, state, DetailKind::DetailAttack, true, CodePage::Cp1251);
    EXPECT_EQ(item.Detail(DetailKind::DetailAttack).Text, "Caf?");
    // The property holds the client's bytes (CP949: two bytes a character)
    // and keeps them through either change of its box.
    const std::string korean = "\xC0\xCC\xB8\xA7";
    // Two characters of two bytes each. Read as Windows-1252 they would be four other characters,
    // so any conversion would alter them.
    item.Detail(DetailKind::DetailProperty).Text = korean;
    for (const bool on : {true, false, true}) {
        SetDetailEnabled(item, state, DetailKind::DetailProperty, on, CodePage::Cp949);
        EXPECT_EQ(item.Detail(DetailKind::DetailProperty).Text, korean);
    }
}

TEST_F(DetailLinesTest, ProposalsTakenFromTheItem) {
    item.Attack = "55";
    item.WeaponLevel = 3;
    EXPECT_EQ(Check(DetailKind::DetailClass), "Armor");
    EXPECT_EQ(state.ClassText, "Armor");
    EXPECT_EQ(Check(DetailKind::DetailAttack), "55");
    EXPECT_EQ(Check(DetailKind::DetailDefense), "3");
    // Empty because the words for this line come from AppendPositionWord, which was not called.
    EXPECT_EQ(Check(DetailKind::DetailEquippedOn), "");
    EXPECT_EQ(Check(DetailKind::DetailWeaponLevel), "3");
    EXPECT_EQ(state.WeaponLevelCode, "3");
    EXPECT_EQ(Check(DetailKind::DetailRequiredLevel), "10");
    EXPECT_EQ(Check(DetailKind::DetailApplicableJob), "All Jobs ");
    EXPECT_EQ(Check(DetailKind::DetailProperty), "");
}

TEST_F(DetailLinesTest, ChoiceOutsideItsTableKeepsTheStoredText) {
    state.ClassText = "Misc";
    state.WeaponLevelCode = "2";
    // -1 is no row of the table, so the text stored in the state is proposed and stays there.
    item.ItemType = -1;
    item.WeaponLevel = -1;
    EXPECT_EQ(Check(DetailKind::DetailClass), "Misc");
    EXPECT_EQ(Check(DetailKind::DetailWeaponLevel), "2");
    // 0 is a row of the table, with an empty code: it replaces the stored "2", unlike -1 above.
    item.WeaponLevel = 0; // "Keins"
    SetDetailEnabled(item, state, DetailKind::DetailWeaponLevel, false);
    EXPECT_EQ(Check(DetailKind::DetailWeaponLevel), "");
    EXPECT_EQ(state.WeaponLevelCode, "");
}

TEST_F(DetailLinesTest, UncheckingLocksAndEmptiesExceptProperty) {
    for (const TDetailRow& row : DetailTable) {
        SetDetailEnabled(item, state, row.Kind, true);
        item.Detail(row.Kind).Text = "typed";
        SetDetailEnabled(item, state, row.Kind, false);
        EXPECT_TRUE(DetailLocked(item, row.Kind)) << row.Name;
        EXPECT_EQ(item.Detail(row.Kind).Text, row.Kind == DetailKind::DetailProperty ? "typed" : "") << row.Name;
    }
    // Checking again proposes afresh; the property comes back as it was.
    item.Attack = "77";
    EXPECT_EQ(Check(DetailKind::DetailAttack), "77");
    EXPECT_EQ(Check(DetailKind::DetailProperty), "typed");
}

TEST_F(DetailLinesTest, PositionWordsInTheOrderOfChecking) {
    const std::size_t upper = LocationRow("Upper");
    // Checking appends the word, while unchecking neither appends nor removes: on, off, on gives
    // "Upper " twice.
    AppendPositionWord(state, upper, true);
    AppendPositionWord(state, upper, false);
    AppendPositionWord(state, upper, true);
    EXPECT_EQ(Check(DetailKind::DetailEquippedOn), "Upper Upper ");

    state.PositionText.clear();
    AppendPositionWord(state, LocationRow("Accessior 1"), true);
    AppendPositionWord(state, LocationRow("Accessior 2"), true);
    AppendPositionWord(state, LocationRow("Foot Gear"), true);
    // The words are the table's own, not the names of the rows: both accessory rows give "Misc ".
    EXPECT_EQ(state.PositionText, "Misc Misc Feed ");
    try {
        // The size of the table is the first row number beyond it, here 11. The call must throw
        // before it touches the text, which is checked below.
        AppendPositionWord(state, EquipLocationTable.size(), true);
        ADD_FAILURE() << "a row beyond the table accepted";
    } catch (const VeltrikError& e) {
        EXPECT_STREQ(e.what(), "Die Positionstabelle hat keine Zeile 11 (nur die Zeilen 0 bis 10).");
    }
    EXPECT_EQ(state.PositionText, "Misc Misc Feed ");
}

TEST_F(DetailLinesTest, GenerationEmptiesTheProposals) {
    AppendPositionWord(state, LocationRow("Upper"), true);
    EXPECT_EQ(Check(DetailKind::DetailClass), "Armor");
    TItemTexts texts;
    // With a type outside the table the class proposal falls back on the stored text, "Armor"
    // until now. That it comes out empty below shows that the generation cleared the state.
    item.ItemType = -1;
    GenerateItemTexts(item, state, texts);
    SetDetailEnabled(item, state, DetailKind::DetailEquippedOn, false);
    SetDetailEnabled(item, state, DetailKind::DetailClass, false);
    EXPECT_EQ(Check(DetailKind::DetailEquippedOn), "");
    EXPECT_EQ(Check(DetailKind::DetailClass), ""); // typed, unlisted type after a generation
}

TEST_F(DetailLinesTest, ApplicableJobIgnoresTheJobs) {
    item.Jobs.reset();
    EXPECT_EQ(Check(DetailKind::DetailApplicableJob), "All Jobs ");
}

TEST(SetAllJobs, ChecksAndUnchecksAll29) {
    TItemDefinition item;
    // One job is set beforehand, and later one is missing: SetAllJobs must set the bits, not flip
    // them.
    item.Jobs.set(3);
    SetAllJobs(item, true);
    EXPECT_TRUE(item.Jobs.all());
    EXPECT_EQ(item.Jobs.size(), 29u);
    item.Jobs.reset(5);
    SetAllJobs(item, true);
    EXPECT_TRUE(item.Jobs.all());
    SetAllJobs(item, false);
    EXPECT_TRUE(item.Jobs.none());
}

} // namespace
} // namespace veltrik
