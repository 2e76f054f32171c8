#pragma once
// Page "Itemscript" of the main window: the three script fields with their
// target buttons, and the notebook of script buttons ("bonus", "Heal").
#include "common/qt/FieldSync.h"
#include "model/ItemDefinition.h"
#include "scripts/HealCommands.h"
#include "scripts/ScriptCommands.h"
#include "scripts/qt/BonusCommandTable.h"

#include <QWidget>

#include <array>
#include <functional>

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
    // Shows the item's three scripts in their fields.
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
    void BuildHealSide(QWidget* group, HealSide side);

    void ApplyScriptLocks();
    void RunBonus(const TBonusRow& row);
    void AppendHeal(const std::string& command);
    // The heal amounts that the mode of a side uses, from their edits,
    // strictly: a character Windows-1252 lacks throws VeltrikError naming
    // the field.
    void TakeHealAmounts(HealSide side);

    TItemDefinition& item_;
    TScriptState& script_;
    HealSettings& heal_;
    AmountDialog* amountDialog_ = nullptr;
    std::function<void()> beforeAmount_;
    FieldSync fieldSync_;

    // Script, OnEquip and OnUnequip script, in the order of ScriptTarget.
    std::array<QLineEdit*, 3> scriptFields_{};
    std::array<QRadioButton*, 3> targetRadios_{};
    QLineEdit* pendingBonus_ = nullptr; // hidden; the bonus awaiting its amount
    QTabWidget* scriptButtons_ = nullptr;
    // The mode buttons (Between, Exact, Percent) and the amount fields (Min,
    // Max, Exact, Percent) of a side of page "Heal".
    struct THealFields {
        std::array<QRadioButton*, 3> Modes{};
        std::array<QLineEdit*, 4> Amounts{};
    };
    std::array<THealFields, 2> healFields_{}; // by HealSide
};

} // namespace veltrik::ui
