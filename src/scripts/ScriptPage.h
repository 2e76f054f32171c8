#pragma once
// Page "Itemscript" of the main window: the three script fields with their
// target buttons, and the notebook of script buttons ("bonus", "Heal").
#include "model/ItemDefinition.h"
#include "scripts/HealCommands.h"
#include "scripts/ScriptCommands.h"

#include <QWidget>

namespace veltrik::ui {

class AmountDialog;

class ScriptPage : public QWidget {
    Q_OBJECT
public:
    ScriptPage(TItemDefinition& item, TScriptState& script, HealSettings& heal, QWidget* parent = nullptr);

    // The amount dialog is created last at start-up; bonus buttons use it.
    void SetAmountDialog(AmountDialog* dialog);
    // Shows the item's three scripts in Edit10, Edit36, Edit37.
    void ShowScripts();

private:
    TItemDefinition& item_;
    TScriptState& script_;
    HealSettings& heal_;
    AmountDialog* amountDialog_ = nullptr;
};

} // namespace veltrik::ui
