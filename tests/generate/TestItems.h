/*
 * Builds a known item for the generation tests and holds what they label and compare results with.
 * The two row lookups turn a table's caption into its index, and the item uses that index as the
 * bit to set in its job and location sets, so no bit number is written out here. kSqlHead is the
 * start of an insert statement up to the opening bracket, so that the values can follow directly.
 */
#pragma once
// Items shared by the generation tests.
#include "model/ItemDefinition.h"

#include <stdexcept>
#include <string>
#include <string_view>

namespace veltrik::test {

inline std::size_t JobRow(std::string_view caption) {
    for (std::size_t i = 0; i < JobMaskTable.size(); ++i)
        if (JobMaskTable[i].Name == caption) return i;
    // An unknown caption throws, so a misspelt name ends the test instead of setting a wrong bit.
    throw std::invalid_argument(std::string(caption));
}

inline std::size_t LocationRow(std::string_view caption) {
    for (std::size_t i = 0; i < EquipLocationTable.size(); ++i)
        if (EquipLocationTable[i].Name == caption) return i;
    throw std::invalid_argument(std::string(caption));
}

// The red ribbon: Armor, slot 1, Novice and Swordman, position Upper.
inline TItemDefinition RedRibbon() {
    TItemDefinition item;
    item.Id = "30001";
    item.ItemName = "Red_Ribbon";
    item.DisplayName = "Red Ribbon";
    item.ItemType = 4; // Armor
    item.Price = "20";
    item.Sell = "10";
    item.Weight = "100";
    item.Defence = "3";
    item.Slots = 1;
    item.Jobs.set(JobRow("Novice"));
    item.Jobs.set(JobRow("Swordman"));
    item.Locations.set(LocationRow("Upper"));
    item.EquipLevel = "10";
    item.Script = "bonus bStr,2;";
    return item;
}

// A case text for test names: control and non-ASCII bytes as \xNN.
inline std::string Printable(std::string_view text) {
    static const char* hex = "0123456789ABCDEF";
    std::string out = "'";
    for (char ch : text) {
        // Where char is signed, a byte such as 0xE4 is negative and would shift to a negative
        // index into hex. As unsigned it gives 14 and 4, printed as E4.
        const auto b = static_cast<unsigned char>(ch);
        if (b < 0x20 || b >= 0x7F) {
            out += "\\x";
            out += hex[b >> 4];
            out += hex[b & 15];
        } else {
            out += ch;
        }
    }
    return out + "'";
}

inline const std::string kSqlHead =
    "INSERT INTO `item_db2` (`id`, `name_english`, `name_japanese`, `type`, `price_buy`, `price_sell`, `weight`, "
    "`attack`, `defence`, `range`, `slots`, `equip_jobs`,`equip_upper`, `equip_genders`, `equip_locations`, "
    "`weapon_level`, `equip_level`, `refineable`, `view`, `script`, `equip_script`, `unequip_script`, `comment`) "
    "VALUES (";

} // namespace veltrik::test
