#pragma once
// The script target, the bonus commands' state and the one way a command
// joins a script.
#include "model/ItemDefinition.h"

#include <array>
#include <string>
#include <string_view>

namespace veltrik {

enum class ScriptTarget { Script, EquipScript, UnequipScript };

// The script field of the item that a target selects.
std::string& ScriptField(TItemDefinition& item, ScriptTarget target);

// Appends the command to the end of the target script, nothing in between.
void AppendScriptCommand(TItemDefinition& item, ScriptTarget target, std::string_view command);

// prefix + amount + ";"
std::string ComposeBonusCommand(std::string_view prefix, std::string_view amount);

// The script page's state, living as long as the main window.
struct TScriptState {
    ScriptTarget Target = ScriptTarget::Script;
    // Which script field the user may type in (index: ScriptTarget).
    std::array<bool, 3> Editable{true, false, false};
    std::string PendingBonusPrefix; // awaits its amount; the page holds it in a hidden field
    std::string BonusAmount;        // the amount dialog's field, kept between uses
};

// Sets the target and makes its field the editable one.
void SelectScriptTarget(TScriptState& state, ScriptTarget target);
// Makes the field editable and the other two read-only; the target stays.
void SetScriptFieldLocks(TScriptState& state, ScriptTarget field);

// Remembers the command's prefix (" bonus bStr," ...); the window then
// shows the amount dialog.
void BeginBonus(TScriptState& state, std::string_view prefix);
// The amount dialog's OK: appends prefix + amount + ";" to the target script.
// An amount of nothing but blanks would give a command the server refuses
// (" bonus bStr,;"): then nothing is appended, and the result is false.
bool ConfirmBonusAmount(TItemDefinition& item, const TScriptState& state);

} // namespace veltrik
