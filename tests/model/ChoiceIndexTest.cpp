// The choice of a text typed into a choice box.
#include "model/ItemDefinition.h"

#include <gtest/gtest.h>

#include <string>

namespace veltrik {
namespace {

TEST(ChoiceIndexOfText, OnlyAnEntryAsItStandsIsChosen) {
    const struct {
        CodeTable Table;
        std::string Text;
        int Index;
    } cases[] = {
        // Every entry of every table chooses its own row.
        {CodeTable::ItemType, "Usable Healing", 0},
        {CodeTable::ItemType, "Card", 5},
        {CodeTable::ItemType, "Scrolls or skillitems (like gemstones)", 9},
        {CodeTable::Slots, "Keine", 0},
        {CodeTable::Slots, "4", 4},
        {CodeTable::Gender, "M\xE4nnlich", 0},
        {CodeTable::Gender, "Beide", 2},
        {CodeTable::Refine, "Nein", 1},
        {CodeTable::WeaponLevel, "Keins", 0},
        {CodeTable::WeaponLevel, "3", 3},
        // Anything else chooses no row: other case, blanks, a part, a code,
        // another table's entry, nothing typed.
        {CodeTable::ItemType, "card", -1},
        {CodeTable::ItemType, "Card ", -1},
        {CodeTable::ItemType, " Card", -1},
        {CodeTable::ItemType, "Scrolls", -1},
        {CodeTable::ItemType, "6", -1},
        {CodeTable::ItemType, "Sword", -1},
        {CodeTable::Slots, "5", -1},
        {CodeTable::Slots, "Keins", -1},
        {CodeTable::WeaponLevel, "Keine", -1},
        {CodeTable::Gender, "Mannlich", -1},
        {CodeTable::Refine, "", -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("table " + std::to_string(static_cast<int>(c.Table)) + " text '" + c.Text + "'");
        EXPECT_EQ(ChoiceIndexOfText(c.Table, c.Text), c.Index);
    }
}

TEST(ChoiceIndexOfText, EveryListEntryComesBackToItsRow) {
    for (const CodeTable table :
         {CodeTable::ItemType, CodeTable::Slots, CodeTable::Gender, CodeTable::Refine, CodeTable::WeaponLevel})
        for (int i = 0; i < static_cast<int>(TableSize(table)); ++i) {
            SCOPED_TRACE("table " + std::to_string(static_cast<int>(table)) + " row " + std::to_string(i));
            EXPECT_EQ(ChoiceIndexOfText(table, *TableEntry(table, i)), i);
        }
}

} // namespace
} // namespace veltrik
