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
// and exactly) and the list index it selects.
struct TReadCodeRow {
    std::string_view Value;
    int Choice;
};

// The rows of a code table of the model read backwards, each code selecting
// its row, followed by `extra` rows for values the generation never writes.
template <typename Row, std::size_t N, std::size_t E = 0>
constexpr std::array<TReadCodeRow, N + E> ReadTableOf(const std::array<Row, N>& rows,
                                                      const std::array<TReadCodeRow, E>& extra = {}) {
    std::array<TReadCodeRow, N + E> out{};
    for (std::size_t i = 0; i < N; ++i) out[i] = {rows[i].Code, static_cast<int>(i)};
    for (std::size_t i = 0; i < E; ++i) out[N + i] = extra[i];
    return out;
}

inline constexpr auto ReadItemTypeTable = ReadTableOf(ItemTypeTable);
// A slot count of "0" reads as "Keine", like the empty field written for it.
inline constexpr auto ReadSlotsTable = ReadTableOf(SlotsCodeTable, std::array<TReadCodeRow, 1>{{{"0", 0}}});
inline constexpr auto ReadGenderTable = ReadTableOf(GenderCodeTable);
inline constexpr auto ReadWeaponLevelTable = ReadTableOf(WeaponLevelCodeTable);
// An empty refine field reads as "Nein", like "0".
inline constexpr auto ReadRefineTable = ReadTableOf(RefineCodeTable, std::array<TReadCodeRow, 1>{{{"", 1}}});

} // namespace veltrik
