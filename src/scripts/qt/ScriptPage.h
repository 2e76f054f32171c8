#pragma once
// Page "Itemscript" of the main window: the three script fields with their
// target buttons, and the notebook of script buttons ("bonus", "Heal").
#include "common/qt/FieldSync.h"
#include "model/ItemDefinition.h"
#include "scripts/HealCommands.h"
#include "scripts/ScriptCommands.h"

#include <QWidget>

#include <functional>

#include <array>

class QLineEdit;
class QMenu;
class QRadioButton;
class QTabWidget;

namespace veltrik::ui {

class AmountDialog;

class ScriptPage : public QWidget {
    Q_OBJECT
public:
    ScriptPage(TItemDefinition& item, TScriptState& script, HealSettings& heal, QWidget* parent = nullptr);

    // The amount dialog is created last at start-up; bonus buttons use it.
    void SetAmountDialog(AmountDialog* dialog);
    // Runs before the amount dialog is asked for (it may be made then).
    void SetBeforeAmount(std::function<void()> hook) { beforeAmount_ = std::move(hook); }
    // Shows the item's three scripts in Edit10, Edit36, Edit37.
    void ShowScripts();
    // Carries the script fields' texts into the item (FieldSync::Sync).
    void SyncScripts();
    // Shows the heal amounts and their locks as HealSettings holds them.
    void ShowHealSettings();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void BuildScriptGroup();
    QWidget* BuildBonusPage();
    QWidget* BuildHealPage();
    void BuildHealSide(QWidget* group, bool hp);

    void ApplyScriptLocks();
    void RunBonus(const TBonusRow& row);
    void AppendHeal(const std::string& command);
    // The heal amounts that the modes of the HP side, the SP side or both
    // use, from their edits, strictly: a character Windows-1252 lacks throws
    // VeltrikError naming the field.
    void TakeHealAmounts(bool hp, bool sp);

    TItemDefinition& item_;
    TScriptState& script_;
    HealSettings& heal_;
    AmountDialog* amountDialog_ = nullptr;
    std::function<void()> beforeAmount_;
    FieldSync fieldSync_;

    std::array<QLineEdit*, 3> scriptFields_{};    // Edit10, Edit36, Edit37
    std::array<QRadioButton*, 3> targetRadios_{}; // RadioButton7..9
    QLineEdit* edit13_ = nullptr;
    QTabWidget* notebook2_ = nullptr;
    // Min, Max, Exact, Percent of each side.
    std::array<QLineEdit*, 4> hpAmounts_{};
    std::array<QLineEdit*, 4> spAmounts_{};
    std::array<QRadioButton*, 3> hpRadios_{};
    std::array<QRadioButton*, 3> spRadios_{};
};

} // namespace veltrik::ui
