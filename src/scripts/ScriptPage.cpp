/*
 * Ties the page to the caller's item, script state and heal settings by reference; they must
 * outlive it.
 */
#include "scripts/ScriptPage.h"

namespace veltrik::ui {

ScriptPage::ScriptPage(TItemDefinition& item, TScriptState& script, HealSettings& heal, QWidget* parent)
    : QWidget(parent), item_(item), script_(script), heal_(heal) {}

void ScriptPage::SetAmountDialog(AmountDialog* dialog) { amountDialog_ = dialog; }
void ScriptPage::ShowScripts() {}

} // namespace veltrik::ui
