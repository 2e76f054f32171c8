#include "lists/LineReader.h"

#include "generate/LineFields.h"

#include <span>

namespace veltrik {
namespace {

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
    auto value = [&fields](std::size_t index) { return std::string(FieldValue(fields, index)); };
    auto code = [&](std::size_t index, std::span<const TReadCodeRow> table, int& choice) {
        codeScratch = value(index);
        Decode(table, codeScratch, choice);
    };

    item.Id = value(0);
    item.ItemName = value(1);
    item.DisplayName = value(2);
    code(3, ReadItemTypeTable, item.ItemType);
    item.Price = value(4);
    item.Sell = value(5);
    item.Weight = value(6);
    item.Attack = value(7);
    item.Defence = value(8);
    item.Range = value(9);
    code(10, ReadSlotsTable, item.Slots);
    codeScratch = value(11);
    item.JobMaskFromFile = codeScratch;
    item.UseJobMaskFromFile = true;
    item.Upper = value(12);
    code(13, ReadGenderTable, item.Gender);
    codeScratch = value(14);
    item.LocationMaskFromFile = codeScratch;
    item.UseLocationMaskFromFile = true;
    code(15, ReadWeaponLevelTable, item.WeaponLevel);
    item.EquipLevel = value(16);
    code(17, ReadRefineTable, item.Refineable);
    item.ViewId = value(18);
    item.Script = value(kFirstBlockField);
    item.EquipScript = value(kFirstBlockField + 1);
    item.UnequipScript = value(kFirstBlockField + 2);

    std::string rest;
    if (fields.Count == kLineFieldCount) {
        const std::string_view unequip = fields.Raw[kLineFieldCount - 1];
        const std::size_t end = BlockEnd(unequip);
        if (end != std::string_view::npos) rest = unequip.substr(end);
    }
    item.FromFile = TLineOrigin{std::move(pickBuffer), item.ItemType, item.Slots,
                                item.Gender,          item.Refineable, item.WeaponLevel};
    pickBuffer = std::move(rest);
}

} // namespace veltrik
