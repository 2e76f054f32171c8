#pragma once
// Reads an item database line (the PickBuffer) back into the item.
#include "model/ItemDefinition.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace veltrik {

// Takes the line apart into its 22 fields (the blocks by counting braces)
// and fills the fields of the item that the line carries; validates nothing
// and never fails. Sets both "Aus Datei gelesen" flags and keeps the line in
// item.FromFile, so that generating again without an edit gives the line back
// byte for byte. pickBuffer is left holding the rest of the unequip block
// from its closing brace on, codeScratch the refineable code.
void ReadItemLine(TItemDefinition& item, std::string& pickBuffer, std::string& codeScratch);

// One row of a code table read backwards: the field's value (compared whole
// and exactly) and the list index it selects. Some tables have a row for the
// empty value that the generation never writes.
struct TReadCodeRow {
    std::string_view Value;
    int Choice;
};

inline constexpr std::array<TReadCodeRow, 10> ReadItemTypeTable{{
    {"0", 0}, {"2", 1}, {"3", 2}, {"4", 3}, {"5", 4},
    {"6", 5}, {"7", 6}, {"8", 7}, {"10", 8}, {"11", 9},
}};
inline constexpr std::array<TReadCodeRow, 6> ReadSlotsTable{{
    {"", 0}, {"0", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4},
}};
inline constexpr std::array<TReadCodeRow, 3> ReadGenderTable{{
    {"0", 1}, {"1", 0}, {"2", 2},
}};
inline constexpr std::array<TReadCodeRow, 5> ReadWeaponLevelTable{{
    {"", 0}, {"1", 1}, {"2", 2}, {"3", 3}, {"4", 4},
}};
inline constexpr std::array<TReadCodeRow, 3> ReadRefineTable{{
    {"", 1}, {"0", 1}, {"1", 0},
}};

} // namespace veltrik
