/*
 * Builds bonus commands and appends them to one of an item's three script fields. BeginBonus
 * stores a prefix; ConfirmBonusAmount later joins it with the typed amount and appends the result
 * to the field state.Target selects.
 */
#include "scripts/ScriptCommands.h"

namespace veltrik {

std::string& ScriptField(TItemDefinition& item, ScriptTarget target) {
    switch (target) {
    case ScriptTarget::EquipScript: return item.EquipScript;
    case ScriptTarget::UnequipScript: return item.UnequipScript;
    case ScriptTarget::Script: break;
    }
    // Script lands here, and so would a value outside the enum, so a reference is always returned.
    return item.Script;
}

void AppendScriptCommand(TItemDefinition& item, ScriptTarget target, std::string_view command) {
    ScriptField(item, target).append(command);
}

std::string ComposeBonusCommand(std::string_view prefix, std::string_view amount) {
    std::string command;
    command.reserve(prefix.size() + amount.size() + 1);
    command.append(prefix);
    command.append(amount);
    command.push_back(';');
    return command;
}


void SetScriptFieldLocks(TScriptState& state, ScriptTarget field) {
    const auto editable = static_cast<std::size_t>(field);
    // The enum's value is the index: EquipScript is 1, which gives {false, true, false}.
    for (std::size_t i = 0; i < state.Editable.size(); ++i) state.Editable[i] = (i == editable);
}

void SelectScriptTarget(TScriptState& state, ScriptTarget target) {
    state.Target = target;
    SetScriptFieldLocks(state, target);
}

void BeginBonus(TScriptState& state, std::string_view prefix) { state.PendingBonusPrefix = std::string(prefix); }

bool ConfirmBonusAmount(TItemDefinition& item, const TScriptState& state) {
    // Blanks around a real amount are kept: " 5" after " bonus bStr," gives " bonus bStr, 5;".
    if (state.BonusAmount.find_first_not_of(" \t") == std::string::npos) return false;
    AppendScriptCommand(item, state.Target, ComposeBonusCommand(state.PendingBonusPrefix, state.BonusAmount));
    return true;
}

} // namespace veltrik
