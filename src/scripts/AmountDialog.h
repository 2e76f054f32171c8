#pragma once
// TAboutBox4, caption "Info": asks the amount of a bonus.
#include "model/ItemDefinition.h"
#include "scripts/ScriptCommands.h"

#include <QDialog>

namespace veltrik::ui {

class AmountDialog : public QDialog {
    Q_OBJECT
public:
    AmountDialog(TItemDefinition& item, TScriptState& script, QWidget* parent = nullptr);

private:
    TItemDefinition& item_;
    TScriptState& script_;
};

} // namespace veltrik::ui
