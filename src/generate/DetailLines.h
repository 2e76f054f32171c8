#pragma once
// The description detail lines of page "Extras", the position words and the
// "All Jobs" command.
#include "common/Encoding.h"
#include "model/ItemDefinition.h"

#include <cstddef>

namespace veltrik {

// The detail box of kind changed to on: checking enables the line (its field
// unlocked) and proposes a text; unchecking disables (locks) it and empties
// its text, except for DetailProperty whose text stays.
// The proposal is taken from the server's texts of the item and written in
// the client's code page (a character it lacks becomes '?'); the property,
// which the user types, stays as it is.
void SetDetailEnabled(TItemDefinition& item, TGeneratorState& state, DetailKind kind, bool on,
                      CodePage client = kServerCodePage);

// A detail field is locked exactly when its line is not enabled.
inline bool DetailLocked(const TItemDefinition& item, DetailKind kind) { return !item.Detail(kind).Enabled; }

// Position box of EquipLocationTable row changed to on: checking appends its
// PositionWord to PositionText; unchecking changes nothing.
void AppendPositionWord(TGeneratorState& state, std::size_t row, bool on);

// "All Jobs" changed to on: checks or unchecks all 29 job rows.
void SetAllJobs(TItemDefinition& item, bool on);

} // namespace veltrik
