#pragma once
// TAboutBox4, caption "Info": asks the amount of a bonus.
#include "model/ItemDefinition.h"
#include "scripts/ScriptCommands.h"

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace veltrik::ui {

class AmountDialog : public QDialog {
    Q_OBJECT
public:
    AmountDialog(TItemDefinition& item, TScriptState& script, QWidget* parent = nullptr);

    // Shows the dialog modally (through the prompt interface) with the amount
    // of its previous use, selected in the focused field; returns
    // QDialog::Accepted after "OK", which appends nothing for an empty amount.
    int Ask();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowAmount();

    TItemDefinition& item_;
    TScriptState& script_;
    QLabel* hint_ = nullptr;
    QLineEdit* amount_ = nullptr;
    QPushButton* okButton_ = nullptr;
    bool showing_ = false; // the amount field is being filled from the state
};

} // namespace veltrik::ui
