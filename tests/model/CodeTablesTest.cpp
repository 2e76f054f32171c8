// The code tables as the generation, the reader and the detail lines use them.
#include "generate/DetailLines.h"
#include "generate/ItemLine.h"
#include "generate/LineFields.h"
#include "lists/LineReader.h"
#include "model/ItemDefinition.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace veltrik {
namespace {

// Every entry of the five choice lists as the program uses it: the code it
// writes into the item line (an empty code is a code and gives an empty
// field), the entry a line holding that code selects when it is read back,
// and for the item types the words the Class detail line proposes.
struct ChoiceCase {
    // Names the table a row is looked up in, while Choice points to the item's member that holds
    // the row index, so one test body serves all five lists.
    CodeTable Table;
    int TItemDefinition::*Choice;
    std::size_t Column; // field of the item line
    int Index;
    const char* Entry;
    const char* Field;
    const char* ClassWords = nullptr;
};

// googletest prints a failing parameter through this operator. The enumerator's value indexes the
// names, so their order must match the order of CodeTable.
std::ostream& operator<<(std::ostream& os, const ChoiceCase& c) {
    static constexpr const char* kNames[] = {"ItemType", "Slots", "Gender", "Refine", "WeaponLevel"};
    return os << kNames[static_cast<int>(c.Table)] << " " << c.Index;
}

class ChoiceEntryTest : public ::testing::TestWithParam<ChoiceCase> {};

// Sends one choice through the whole round trip: row index to generated item line, the field at
// Column checked, then the line read into a second item, which must end at the same row. For Arrow
// that is row 8, field "10", and row 8 again.
TEST_P(ChoiceEntryTest, GivesItsCodeInTheLineAndIsReadBack) {
    const ChoiceCase& c = GetParam();
    EXPECT_EQ(TableEntry(c.Table, c.Index), c.Entry);

    TItemDefinition item;
    item.*c.Choice = c.Index;
    TGeneratorState state;
    TItemTexts texts;
    GenerateItemTexts(item, state, texts);
    EXPECT_EQ(FieldValue(SplitLineFields(texts.ItemLine), c.Column), c.Field) << texts.ItemLine;

    TItemDefinition back;
    // No row has index -1, so a reader that leaves the choice alone fails here. Without this, the
    // rows that are also the initial values, such as Gender 2, would pass unread.
    back.*c.Choice = -1;
    std::string buffer = texts.ItemLine, scratch;
    ReadItemLine(back, buffer, scratch);
    EXPECT_EQ(back.*c.Choice, c.Index);

    // Only the item type cases carry words. Enabling the Class line on an item whose detail text
    // is still empty fills in the proposal, which follows the type chosen above.
    if (c.ClassWords) {
        SetDetailEnabled(item, state, DetailKind::DetailClass, true);
        EXPECT_EQ(item.Detail(DetailKind::DetailClass).Text, c.ClassWords);
    }
}

constexpr auto kType = CodeTable::ItemType;
constexpr auto kSlots = CodeTable::Slots;
constexpr auto kGender = CodeTable::Gender;
constexpr auto kRefine = CodeTable::Refine;
constexpr auto kWeaponLevel = CodeTable::WeaponLevel;

// Columns count from 0, and a row's index is often not its code: "Usable Other" is row 1 with code
// 2, "Ja" is row 0 with code 1. Keine and Keins expect an empty field, which differs from "0". The
// \xE4 is one single byte, so the entry is compared in a one-byte encoding and not as UTF-8.
INSTANTIATE_TEST_SUITE_P(
    Entries, ChoiceEntryTest,
    ::testing::Values(ChoiceCase{kType, &TItemDefinition::ItemType, 3, 0, "Usable Healing", "0", "Healing Item"},
                      ChoiceCase{kType, &TItemDefinition::ItemType, 3, 1, "Usable Other", "2", "Usable Item"},
                      ChoiceCase{kType, &TItemDefinition::ItemType, 3, 2, "Misc", "3", "Misc"},
                      ChoiceCase{kType, &TItemDefinition::ItemType, 3, 3, "Weapon", "4", "Weapon"},
                      ChoiceCase{kType, &TItemDefinition::ItemType, 3, 4, "Armor", "5", "Armor"},
                      ChoiceCase{kType, &TItemDefinition::ItemType, 3, 5, "Card", "6", "Card"},
                      ChoiceCase{kType, &TItemDefinition::ItemType, 3, 6, "Pet Egg", "7", "Pet Egg"},
                      ChoiceCase{kType, &TItemDefinition::ItemType, 3, 7, "Pet Equipment", "8", "Pet Equipment"},
                      ChoiceCase{kType, &TItemDefinition::ItemType, 3, 8, "Arrow", "10", "Arrow"},
                      ChoiceCase{kType, &TItemDefinition::ItemType, 3, 9, "Scrolls or skillitems (like gemstones)",
                                 "11", "Scroll"},
                      ChoiceCase{kSlots, &TItemDefinition::Slots, 10, 0, "Keine", ""},
                      ChoiceCase{kSlots, &TItemDefinition::Slots, 10, 1, "1", "1"},
                      ChoiceCase{kSlots, &TItemDefinition::Slots, 10, 2, "2", "2"},
                      ChoiceCase{kSlots, &TItemDefinition::Slots, 10, 3, "3", "3"},
                      ChoiceCase{kSlots, &TItemDefinition::Slots, 10, 4, "4", "4"},
                      ChoiceCase{kGender, &TItemDefinition::Gender, 13, 0, "M\xE4nnlich", "1"},
                      ChoiceCase{kGender, &TItemDefinition::Gender, 13, 1, "Weiblich", "0"},
                      ChoiceCase{kGender, &TItemDefinition::Gender, 13, 2, "Beide", "2"},
                      ChoiceCase{kWeaponLevel, &TItemDefinition::WeaponLevel, 15, 0, "Keins", ""},
                      ChoiceCase{kWeaponLevel, &TItemDefinition::WeaponLevel, 15, 1, "1", "1"},
                      ChoiceCase{kWeaponLevel, &TItemDefinition::WeaponLevel, 15, 2, "2", "2"},
                      ChoiceCase{kWeaponLevel, &TItemDefinition::WeaponLevel, 15, 3, "3", "3"},
                      ChoiceCase{kWeaponLevel, &TItemDefinition::WeaponLevel, 15, 4, "4", "4"},
                      ChoiceCase{kRefine, &TItemDefinition::Refineable, 17, 0, "Ja", "1"},
                      ChoiceCase{kRefine, &TItemDefinition::Refineable, 17, 1, "Nein", "0"}));

// Values a line may hold that the generation never writes: a slot count of
// "0" reads as "Keine", an empty refine field as "Nein"; a value of no row
// leaves the choice as it was.
TEST(CodeTables, ValuesTheGenerationNeverWritesAreStillRead) {
    // The starting choices differ from what the line should produce, so a changed value proves a
    // read. Counting from 0, field 10 holds "0" and turns Slots from 3 to 0, field 17 is empty and
    // turns Refineable from 0 to 1, and field 13 holds "9", which no gender row has, so Gender
    // keeps its 1.
    TItemDefinition item;
    item.Slots = 3;
    item.Refineable = 0;
    item.Gender = 1;
    std::string line = "1,a,b,4,,,,,,,0,,7,9,,,,,0,{},{},{}", scratch;
    ReadItemLine(item, line, scratch);
    EXPECT_EQ(item.Slots, 0);
    EXPECT_EQ(item.Refineable, 1);
    EXPECT_EQ(item.Gender, 1);
}

// Tries the nearest index on either side of each table, -1 and the size itself. Both lookups must
// answer nullopt, which is not the same as the empty code of a valid row such as "Keine". The item
// types have rows 0 to 9, hence the 10 for the class words.
TEST(CodeTables, OutsideATableThereIsNoEntryAndNoCode) {
    for (CodeTable table : {kType, kSlots, kGender, kRefine, kWeaponLevel}) {
        const int size = static_cast<int>(TableSize(table));
        for (int index : {-1, size}) {
            EXPECT_EQ(TableEntry(table, index), std::nullopt) << index;
            EXPECT_EQ(LookupCode(table, index), std::nullopt) << index;
        }
    }
    EXPECT_EQ(ClassWordsOf(-1), std::nullopt);
    EXPECT_EQ(ClassWordsOf(10), std::nullopt);
}

TEST(CodeTables, MaskBitsAreDistinctPowersOfTwoSummingToTheFullMasks) {
    std::uint32_t jobs = 0;
    for (const TJobRow& row : JobMaskTable) {
        // Taking the AND with the value one lower clears the lowest set bit, so nothing is left of
        // a power of two: 8 & 7 is 0, but 6 & 5 is 4.
        EXPECT_EQ(row.Bit & (row.Bit - 1), 0) << row.Name;
        // Compares with the bits gathered from the rows before, so a bit used twice is reported at
        // the second row that has it.
        EXPECT_EQ(jobs & static_cast<std::uint32_t>(row.Bit), 0u) << row.Name;
        jobs |= static_cast<std::uint32_t>(row.Bit);
    }
    // This is 2^29 - 1, so the job rows together fill bits 0 to 28 without a gap. A job added or
    // removed changes this number.
    EXPECT_EQ(jobs, 536870911u);
    std::uint32_t locations = 0;
    for (const TLocationRow& row : EquipLocationTable) {
        EXPECT_EQ(locations & static_cast<std::uint32_t>(row.Bit), 0u) << row.Name;
        locations |= static_cast<std::uint32_t>(row.Bit);
        // The blank belongs to the word itself, so trimming the table's texts breaks this check;
        // an empty word fails it too.
        EXPECT_TRUE(row.PositionWord.ends_with(' ')) << row.Name;
    }
    // 33791 is 32768 + 1023: bits 0 to 9 and bit 15 are taken, and bits 10 to 14 belong to no
    // location row.
    EXPECT_EQ(locations, 33791u);
}

// Fixes what a new item holds before anything is entered. The choices are row indices and not
// codes: Gender 2 is "Beide", Refineable 0 is "Ja" and is written as "1", Slots 0 is "Keine" and
// is written as an empty field. Reordering a table therefore changes what an untouched item
// generates, even if these numbers stay the same.
TEST(ItemDefinition, InitialValuesOfTheForm) {
    const TItemDefinition item;
    EXPECT_EQ(item.Upper, "7");
    EXPECT_EQ(item.ViewId, "0");
    EXPECT_EQ(item.Slots, 0);
    EXPECT_EQ(item.Gender, 2);
    EXPECT_EQ(item.Refineable, 0);
    EXPECT_EQ(item.WeaponLevel, 0);
    EXPECT_EQ(item.ItemType, 0);
    EXPECT_TRUE(item.Id.empty());
    EXPECT_TRUE(item.Jobs.none());
    EXPECT_TRUE(item.Locations.none());
    EXPECT_FALSE(item.UseJobMaskFromFile || item.UseLocationMaskFromFile || item.JobsAsHex);
    for (const TDetailLine& d : item.Details) {
        EXPECT_FALSE(d.Enabled);
        EXPECT_TRUE(d.Text.empty());
    }
    // The generator's state starts blank as well: no job bits, and a slots code that is empty like
    // the code of "Keine".
    EXPECT_EQ(TGeneratorState{}.JobMask, 0);
    EXPECT_TRUE(TGeneratorState{}.SlotsCode.empty());
}

} // namespace
} // namespace veltrik
