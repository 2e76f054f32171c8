#include "model/ItemDefinition.h"

#include <gtest/gtest.h>

#include <ostream>

#include <set>

namespace veltrik {
namespace {

struct CodeCase {
    CodeTable Table;
    int Index;
    std::optional<std::string> Code;
};

std::ostream& operator<<(std::ostream& os, const CodeCase& c) {
    return os << "table " << static_cast<int>(c.Table) << " index " << c.Index;
}

class LookupCodeTest : public ::testing::TestWithParam<CodeCase> {};

TEST_P(LookupCodeTest, GivesTheRowsCode) {
    const CodeCase& c = GetParam();
    EXPECT_EQ(LookupCode(c.Table, c.Index), c.Code);
}

INSTANTIATE_TEST_SUITE_P(Tables, LookupCodeTest, ::testing::Values(
    // An empty code is a code, not the absence of one.
    CodeCase{CodeTable::Slots, 0, ""}, CodeCase{CodeTable::Slots, 4, "4"},
    CodeCase{CodeTable::WeaponLevel, 0, ""}, CodeCase{CodeTable::WeaponLevel, 3, "3"},
    CodeCase{CodeTable::Gender, 0, "1"}, CodeCase{CodeTable::Gender, 1, "0"}, CodeCase{CodeTable::Gender, 2, "2"},
    CodeCase{CodeTable::Refine, 0, "1"}, CodeCase{CodeTable::Refine, 1, "0"},
    CodeCase{CodeTable::ItemType, 0, "0"}, CodeCase{CodeTable::ItemType, 1, "2"},
    CodeCase{CodeTable::ItemType, 8, "10"}, CodeCase{CodeTable::ItemType, 9, "11"},
    // Outside the table there is no code.
    CodeCase{CodeTable::Slots, -1, std::nullopt}, CodeCase{CodeTable::Slots, 5, std::nullopt},
    CodeCase{CodeTable::Gender, -1, std::nullopt}, CodeCase{CodeTable::Refine, 2, std::nullopt},
    CodeCase{CodeTable::ItemType, -1, std::nullopt}, CodeCase{CodeTable::ItemType, 10, std::nullopt},
    CodeCase{CodeTable::WeaponLevel, -1, std::nullopt}));

TEST(CodeTables, EntriesOfTheChoiceLists) {
    EXPECT_EQ(TableEntry(CodeTable::Gender, 0), "M\xE4nnlich");
    EXPECT_EQ(TableEntry(CodeTable::Gender, 2), "Beide");
    EXPECT_EQ(TableEntry(CodeTable::ItemType, 9), "Scrolls or skillitems (like gemstones)");
    EXPECT_EQ(TableEntry(CodeTable::Slots, 0), "Keine");
    EXPECT_EQ(TableEntry(CodeTable::WeaponLevel, 0), "Keins");
    EXPECT_EQ(TableEntry(CodeTable::Refine, -1), std::nullopt);
    EXPECT_EQ(ClassWordsOf(0), "Healing Item");
    EXPECT_EQ(ClassWordsOf(9), "Scroll");
    EXPECT_EQ(ClassWordsOf(-1), std::nullopt);
}

TEST(CodeTables, MaskBitsAreDistinctPowersOfTwoSummingToTheFullMasks) {
    std::uint32_t jobs = 0;
    for (const TJobRow& row : JobMaskTable) {
        EXPECT_EQ(row.Bit & (row.Bit - 1), 0) << row.Caption;
        EXPECT_EQ(jobs & static_cast<std::uint32_t>(row.Bit), 0u) << row.Caption;
        jobs |= static_cast<std::uint32_t>(row.Bit);
    }
    EXPECT_EQ(jobs, 536870911u);
    std::uint32_t locations = 0;
    for (const TLocationRow& row : EquipLocationTable) {
        EXPECT_EQ(locations & static_cast<std::uint32_t>(row.Bit), 0u) << row.Caption;
        locations |= static_cast<std::uint32_t>(row.Bit);
        EXPECT_TRUE(row.PositionWord.ends_with(' ')) << row.Caption;
    }
    EXPECT_EQ(locations, 33791u);
}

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
    EXPECT_EQ(TGeneratorState{}.JobMask, 0);
    EXPECT_TRUE(TGeneratorState{}.SlotsCode.empty());
}

} // namespace
} // namespace veltrik
