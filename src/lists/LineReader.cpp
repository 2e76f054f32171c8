#include "lists/LineReader.h"

#include <algorithm>
#include <span>

namespace veltrik {
namespace {

// The text before the first c; empty when the buffer holds no c.
std::string TakeUpTo(const std::string& buffer, char c) {
    const auto p = buffer.find(c);
    return p == std::string::npos ? std::string() : buffer.substr(0, p);
}

// The buffer keeps at most kReadCutLimit characters from k places after the
// first c on. Without a c it keeps them from place k (counted from 1), so
// with k = 1 only the limit cuts.
void DropThrough(std::string& buffer, char c, std::size_t k) {
    const auto p = buffer.find(c);
    const std::size_t start = (p == std::string::npos) ? k - 1 : p + k;
    if (start >= buffer.size()) {
        buffer.clear();
        return;
    }
    const std::size_t count = std::min(kReadCutLimit, buffer.size() - start);
    if (start == 0) buffer.resize(count);
    else buffer = buffer.substr(start, count);
}

// A value matching no row leaves the choice as it was.
void Decode(std::span<const TReadCodeRow> table, const std::string& value, int& choice) {
    for (const auto& row : table) {
        if (row.Value == value) {
            choice = row.Choice;
            return;
        }
    }
}

} // namespace

void ReadItemLine(TItemDefinition& item, std::string& pickBuffer, std::string& codeScratch) {
    auto text = [&](std::string& target) {
        target = TakeUpTo(pickBuffer, ',');
        DropThrough(pickBuffer, ',', 1);
    };
    auto code = [&](std::span<const TReadCodeRow> table, int& choice) {
        codeScratch = TakeUpTo(pickBuffer, ',');
        Decode(table, codeScratch, choice);
        DropThrough(pickBuffer, ',', 1);
    };
    auto mask = [&](std::string& target, bool& fromFile) {
        codeScratch = TakeUpTo(pickBuffer, ',');
        target = codeScratch;
        fromFile = true;
        DropThrough(pickBuffer, ',', 1);
    };

    text(item.Id);
    text(item.ItemName);
    text(item.DisplayName);
    code(ReadItemTypeTable, item.ItemType);
    text(item.Price);
    text(item.Sell);
    text(item.Weight);
    text(item.Attack);
    text(item.Defence);
    text(item.Range);
    code(ReadSlotsTable, item.Slots);
    mask(item.JobMaskFromFile, item.UseJobMaskFromFile);
    text(item.Upper);
    code(ReadGenderTable, item.Gender);
    mask(item.LocationMaskFromFile, item.UseLocationMaskFromFile);
    code(ReadWeaponLevelTable, item.WeaponLevel);
    text(item.EquipLevel);
    code(ReadRefineTable, item.Refineable);

    // The view field; the comma and the "{" after it are skipped.
    item.ViewId = TakeUpTo(pickBuffer, ',');
    DropThrough(pickBuffer, ',', 2);

    item.Script = TakeUpTo(pickBuffer, '}');
    DropThrough(pickBuffer, '{', 1);
    item.EquipScript = TakeUpTo(pickBuffer, '}');
    DropThrough(pickBuffer, '{', 1);
    item.UnequipScript = TakeUpTo(pickBuffer, '}');
}

} // namespace veltrik
