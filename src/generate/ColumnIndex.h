#pragma once
// Columns of the item database line found by their name: where each stands
// in the line comes from ItemColumnTable alone.
#include "common/Error.h"
#include "generate/ItemColumns.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace veltrik {

// The position in the line of the column that item_db2 names `sqlName`
// ("id", "price_buy", ...). Throws VeltrikError naming it when the table
// holds no such column.
inline std::size_t ColumnIndex(std::string_view sqlName) {
    for (std::size_t i = 0; i < ItemColumnTable.size(); ++i)
        if (ItemColumnTable[i].SqlName == sqlName) return i;
    throw VeltrikError("Die Itemzeile hat keine Spalte \"" + std::string(sqlName) + "\".");
}

// Where the columns stand that the logic reads apart from the others, each
// found by its name.
struct TColumnPositions {
    std::size_t Id, Name, DisplayName, Type, Buy, Sell, Slots, Job, Upper, Gender, Location, WeaponLevel, Refineable;

    // The two names (the item's and the one shown).
    bool IsName(std::size_t column) const { return column == Name || column == DisplayName; }
};

// The positions, found once.
inline const TColumnPositions& ColumnPositions() {
    static const TColumnPositions positions{.Id = ColumnIndex("id"),
                                            .Name = ColumnIndex("name_english"),
                                            .DisplayName = ColumnIndex("name_japanese"),
                                            .Type = ColumnIndex("type"),
                                            .Buy = ColumnIndex("price_buy"),
                                            .Sell = ColumnIndex("price_sell"),
                                            .Slots = ColumnIndex("slots"),
                                            .Job = ColumnIndex("equip_jobs"),
                                            .Upper = ColumnIndex("equip_upper"),
                                            .Gender = ColumnIndex("equip_genders"),
                                            .Location = ColumnIndex("equip_locations"),
                                            .WeaponLevel = ColumnIndex("weapon_level"),
                                            .Refineable = ColumnIndex("refineable")};
    return positions;
}

} // namespace veltrik
