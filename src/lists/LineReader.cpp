#include "lists/LineReader.h"

#include "generate/ItemColumns.h"
#include "generate/LineFields.h"

#include <span>

namespace veltrik {
namespace {

// The read table of each choice, by the item field it sets.
struct TChoiceReadTable {
    int TItemDefinition::*Choice;
    std::span<const TReadCodeRow> Rows;
};

const std::array<TChoiceReadTable, 5> kChoiceReadTables{{
    {&TItemDefinition::ItemType, ReadItemTypeTable},
    {&TItemDefinition::Slots, ReadSlotsTable},
    {&TItemDefinition::Gender, ReadGenderTable},
    {&TItemDefinition::WeaponLevel, ReadWeaponLevelTable},
    {&TItemDefinition::Refineable, ReadRefineTable},
}};

std::span<const TReadCodeRow> ReadTableOf(int TItemDefinition::*choice) {
    for (const auto& table : kChoiceReadTables)
        if (table.Choice == choice) return table.Rows;
    return {};
}

// A value matching no row leaves the choice as it was.
void Decode(std::span<const TReadCodeRow> table, std::string_view value, int& choice) {
    for (const auto& row : table) {
        if (row.Value == value) {
            choice = row.Choice;
            return;
        }
    }
}

} // namespace

void ReadItemLine(TItemDefinition& item, std::string& pickBuffer, std::string& codeScratch) {
    const TLineFields fields = SplitLineFields(pickBuffer);
    // The columns in line order; every code and mask passes through
    // codeScratch, which is left holding the last (the refineable code).
    for (std::size_t index = 0; index < ItemColumnTable.size(); ++index) {
        const TItemColumn& column = ItemColumnTable[index];
        const std::string_view value = FieldValue(fields, index);
        switch (column.Kind) {
        case ColumnKind::Text:
        case ColumnKind::Script: item.*column.Text = value; break;
        case ColumnKind::Choice:
            codeScratch = value;
            Decode(ReadTableOf(column.Choice), codeScratch, item.*column.Choice);
            break;
        case ColumnKind::JobMask:
            codeScratch = value;
            item.*column.Text = codeScratch;
            item.UseJobMaskFromFile = true;
            break;
        case ColumnKind::LocationMask:
            codeScratch = value;
            item.*column.Text = codeScratch;
            item.UseLocationMaskFromFile = true;
            break;
        }
    }

    std::string rest;
    if (fields.Count == kLineFieldCount) {
        const std::string_view unequip = fields.Raw[kLineFieldCount - 1];
        const std::size_t end = BlockEnd(unequip);
        if (end != std::string_view::npos) rest = unequip.substr(end);
    }
    // The display name is the line's now; the client's tables take it from there.
    item.ClientDisplayName.clear();
    item.FromFile =
        TLineOrigin{std::move(pickBuffer), item.ItemType, item.Slots, item.Gender, item.Refineable, item.WeaponLevel};
    pickBuffer = std::move(rest);
}

} // namespace veltrik
