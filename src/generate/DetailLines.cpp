/*
 * Fills an item's detail lines from its current values and from texts held in the generator state.
 * Position words gather in PositionText, and a line copies them only at the moment it is enabled,
 * so words added later do not reach it. A generation empties ClassText and PositionText.
 */
#include "generate/DetailLines.h"

#include "common/Encoding.h"
#include "common/Error.h"

namespace veltrik {

void SetDetailEnabled(TItemDefinition& item, TGeneratorState& state, DetailKind kind, bool on, CodePage client) {
    TDetailLine& detail = item.Detail(kind);
    detail.Enabled = on;
    if (!on) {
        if (kind != DetailKind::DetailProperty) detail.Text.clear();
        return;
    }
    switch (kind) {
    case DetailKind::DetailClass:
        // A type without class words leaves ClassText unchanged, so the line gets whatever it held
        // before.
        if (auto words = ClassWordsOf(item.ItemType)) state.ClassText = std::move(*words);
        detail.Text = state.ClassText;
        break;
    case DetailKind::DetailAttack: detail.Text = item.Attack; break;
    case DetailKind::DetailDefense: detail.Text = item.Defence; break;
    case DetailKind::DetailEquippedOn: detail.Text = state.PositionText; break;
    case DetailKind::DetailWeaponLevel:
        if (auto code = LookupCode(CodeTable::WeaponLevel, item.WeaponLevel)) state.WeaponLevelCode = std::move(*code);
        detail.Text = state.WeaponLevelCode;
        break;
    case DetailKind::DetailRequiredLevel: detail.Text = item.EquipLevel; break;
    case DetailKind::DetailApplicableJob: detail.Text = "All Jobs "; break;
    // Returns before the conversion below, which would decode the typed text as server text.
    case DetailKind::DetailProperty: return; // the user types the property
    }
    if (client != kServerCodePage) detail.Text = EncodeTextLossy(client, DecodeText(kServerCodePage, detail.Text));
}

void AppendPositionWord(TGeneratorState& state, std::size_t row, bool on) {
    // Tested before `on`, so a bad row throws even when unchecking.
    if (row >= EquipLocationTable.size())
        throw VeltrikError("Die Positionstabelle hat keine Zeile " + std::to_string(row) + " (nur die Zeilen 0 bis " +
                           std::to_string(EquipLocationTable.size() - 1) + ").");
    // Checking one row twice adds its word twice.
    if (on) state.PositionText += EquipLocationTable[row].PositionWord;
}

void SetAllJobs(TItemDefinition& item, bool on) {
    if (on)
        item.Jobs.set();
    else
        item.Jobs.reset();
}

} // namespace veltrik
