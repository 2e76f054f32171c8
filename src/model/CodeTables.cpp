/*
 * Looks up rows of the code tables by index or by entry text. WithTable picks the array a
 * CodeTable value stands for and hands it to the caller's lambda. Lookups by index go through
 * RowIndex, so an index outside the table, such as -1 for no selection, comes back as nullopt.
 */
#include "model/ItemDefinition.h"

namespace veltrik {
namespace {

template <typename Rows>
std::optional<std::size_t> RowIndex(const Rows& rows, int index) {
    // The sign is tested before the cast, which would turn -1 into a huge size.
    if (index < 0 || static_cast<std::size_t>(index) >= rows.size()) return std::nullopt;
    return static_cast<std::size_t>(index);
}

// The arrays differ in type, so fn is instantiated for each one and must return the same type for
// all of them.
template <typename Fn>
auto WithTable(CodeTable table, Fn&& fn) {
    switch (table) {
    case CodeTable::ItemType: return fn(ItemTypeTable);
    case CodeTable::Slots: return fn(SlotsCodeTable);
    case CodeTable::Gender: return fn(GenderCodeTable);
    case CodeTable::Refine: return fn(RefineCodeTable);
    case CodeTable::WeaponLevel: break;
    }
    return fn(WeaponLevelCodeTable);
}

} // namespace

std::size_t TableSize(CodeTable table) {
    return WithTable(table, [](const auto& rows) { return rows.size(); });
}

std::optional<std::string_view> TableEntry(CodeTable table, int index) {
    return WithTable(table, [index](const auto& rows) -> std::optional<std::string_view> {
        if (auto i = RowIndex(rows, index)) return rows[*i].Entry;
        return std::nullopt;
    });
}

int ChoiceIndexOfText(CodeTable table, std::string_view text) {
    return WithTable(table, [text](const auto& rows) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].Entry == text) return static_cast<int>(i);
        return -1;
    });
}

std::optional<std::string> LookupCode(CodeTable table, int index) {
    return WithTable(table, [index](const auto& rows) -> std::optional<std::string> {
        // Slots index 0 gives an empty string, index 5 gives nullopt.
        if (auto i = RowIndex(rows, index)) return std::string(rows[*i].Code);
        return std::nullopt;
    });
}

std::optional<std::string> ClassWordsOf(int itemTypeIndex) {
    if (auto i = RowIndex(ItemTypeTable, itemTypeIndex)) return std::string(ItemTypeTable[*i].ClassWords);
    return std::nullopt;
}

} // namespace veltrik
