/*
 * Checks the table that ties a control name to a caption, a group and the start of a script
 * command. One test compares chosen rows at fixed positions, which also pins the table's order;
 * the other walks through all rows for unique names, valid groups, a well-formed prefix and a
 * lookup that finds the row again. A new row therefore shifts the expected indices after it and
 * changes its group's count.
 */
#include "scripts/qt/BonusCommandTable.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace veltrik::ui {
namespace {

struct BonusCase {
    const char* Control;
    const char* Caption;
    int Group;
    const char* Prefix;
};

// The rows whose prefixes do not follow their captions, and one of each group
// at its place in the table.
TEST(BonusCommandTable, RowsAtTheirPlaces) {
    const struct {
        std::size_t Index;
        BonusCase Row;
    } cases[] = {
        {0, {"Button1", "STR bonus", 1, " bonus bStr,"}},
        {6, {"Button12", "AllStats bonus", 1, " bonus bAllStats,"}},
        {10, {"Button11", "max SP rate", 1, " bonus bMaxSPrate,"}},
        {11, {"bonusATK1", "bonus ATK", 2, " bonus bAtk,"}},
        {18, {"bonusMATKrate1", "bonus MATK rate", 2, " bonus bMAtkRate,"}},
        {19, {"bonusDEF1", "bonus Def", 3, " bonus bDef,"}},
        {24, {"bonusMDEF21", "bonus Mdef rate", 3, " bonus bMdefrate,"}},
        {25, {"bonusMDef2rate1", "bonus Mdef2 rate", 3, " bonus bMdef2rate,"}},
        {26, {"bonusHit1", "bonus Hit", 4, " bonus bHit,"}},
        {27, {"bonusHitrate1", "bonus Hit rate", 4, " bonus bHiRrate,"}},
        {29, {"bonusCritcalrate1", "bonus Critcal rate", 4, " bonus bCriticalRate,"}},
        {45, {"bonusdoubblerate1", "bonus doubble rate", 4, " bonus bdoubleRate,"}},
        {55, {"bonusMiscAtkDef1", "bonus Misc Atk Def", 4, " bonus bMistAtkDef,"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Row.Control);
        const TBonusRow& row = BonusCommandTable.at(c.Index);
        EXPECT_EQ(row.Control, c.Row.Control);
        EXPECT_EQ(row.Caption, c.Row.Caption);
        EXPECT_EQ(row.Group, c.Row.Group);
        EXPECT_EQ(row.Prefix, c.Row.Prefix);
    }
}

TEST(BonusCommandTable, ShapeOfEveryRow) {
    std::set<std::string_view> controls;
    // Slot 0 stays unused so that a group number indexes its own counter. The two ASSERTs below
    // stop the test before a bad group could write outside the array.
    int perGroup[5] = {};
    for (const auto& row : BonusCommandTable) {
        SCOPED_TRACE(std::string(row.Control));
        EXPECT_TRUE(controls.insert(row.Control).second) << "control twice";
        ASSERT_GE(row.Group, 1);
        ASSERT_LE(row.Group, 4);
        ++perGroup[row.Group];
        // " bonus b<Name>," : one space, bonus, one space, the name, one comma.
        const std::string_view p = row.Prefix;
        // " bonus b" takes 8 characters and the comma one, so 10 is the shortest prefix with a
        // name in it.
        ASSERT_GT(p.size(), 9u);
        EXPECT_EQ(p.substr(0, 8), " bonus b");
        EXPECT_EQ(p.back(), ',');
        // The search starts at the b at position 7, behind the two permitted blanks at 0 and 6.
        EXPECT_EQ(p.find(' ', 7), std::string_view::npos);
        EXPECT_EQ(p.find(','), p.size() - 1);
        // Compares addresses: the lookup must return the table's own row, not an equal copy.
        EXPECT_EQ(FindBonusRow(row.Control), &row);
    }
    // The four counts add up to 56 rows, which fits index 55 as the last place checked above.
    EXPECT_EQ(perGroup[1], 11);
    EXPECT_EQ(perGroup[2], 8);
    EXPECT_EQ(perGroup[3], 7);
    EXPECT_EQ(perGroup[4], 30);
    EXPECT_EQ(FindBonusRow("Button2"), nullptr);
}

} // namespace
} // namespace veltrik::ui
