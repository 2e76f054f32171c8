#pragma once
// Reads an item database line (the PickBuffer) back into the item.
#include "model/ItemDefinition.h"

#include <string>

namespace veltrik {

// Takes the line apart by position alone; validates nothing and never fails.
// Sets both "Aus Datei gelesen" flags; pickBuffer is left holding the rest of
// the unequip block, codeScratch the refineable code.
void ReadItemLine(TItemDefinition& item, std::string& pickBuffer, std::string& codeScratch);

} // namespace veltrik
