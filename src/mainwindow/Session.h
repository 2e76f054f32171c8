#pragma once
// Everything the main program keeps for its whole run: the item being edited,
// the generator's codes, the generated texts, the script page's state, the
// heal page's settings, the picked line and the settings file.
#include "lists/DuplicateLookup.h"
#include "model/ItemDefinition.h"
#include "scripts/HealCommands.h"
#include "scripts/ScriptCommands.h"
#include "settings/Settings.h"

#include <string>

namespace veltrik::ui {

struct Session {
    TItemDefinition Item;
    TGeneratorState State;
    TItemTexts Texts;
    TScriptState Script;
    HealSettings Heal;
    std::string PickBuffer;  // the line picked last in any list window
    std::string CodeScratch; // the line reader's scratch field
    veltrik::Settings Config;
    ItemFileIndex Files; // item_db.txt and item_db2.txt, for the duplicate warning
};

} // namespace veltrik::ui
