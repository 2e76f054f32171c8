/*
 * Checks the script logic without any widgets: how a bonus command is composed, how commands are
 * joined to the three script texts of an item, and how the script state steers both. A bonus
 * passes through BeginBonus and ConfirmBonusAmount, and the tests fill in BonusAmount between the
 * two. Target decides where a command lands, while Editable says which field is unlocked; the two
 * can differ.
 */
#include "scripts/ScriptCommands.h"

#include <gtest/gtest.h>

#include <string>

namespace veltrik {
namespace {

// The amount goes between prefix and semicolon untouched, so blanks around it stay and an empty
// one gives " bonus bLuk,;". Refusing a blank amount is left to ConfirmBonusAmount.
TEST(ComposeBonusCommand, PrefixAmountSemicolon) {
    EXPECT_EQ(ComposeBonusCommand(" bonus bStr,", "10"), " bonus bStr,10;");
    EXPECT_EQ(ComposeBonusCommand(" bonus bLuk,", ""), " bonus bLuk,;");
    EXPECT_EQ(ComposeBonusCommand(" bonus bStr,", " x "), " bonus bStr, x ;");
}

// A command has to bring its own leading blank: "a" and " b;" become "a b;", but "d" and "e" run
// together as "de".
TEST(AppendScriptCommand, JoinsWithNothingBetween) {
    TItemDefinition item;
    item.Script = "a";
    AppendScriptCommand(item, ScriptTarget::Script, " b;");
    AppendScriptCommand(item, ScriptTarget::EquipScript, "c");
    AppendScriptCommand(item, ScriptTarget::UnequipScript, "d");
    AppendScriptCommand(item, ScriptTarget::UnequipScript, "e");
    EXPECT_EQ(item.Script, "a b;");
    EXPECT_EQ(item.EquipScript, "c");
    EXPECT_EQ(item.UnequipScript, "de");
    // Addresses are compared because ScriptField must return a reference into the item; writes to
    // a copy would be lost.
    EXPECT_EQ(&ScriptField(item, ScriptTarget::EquipScript), &item.EquipScript);
}

TEST(ScriptState, StartsOnScriptWithOnlyItEditable) {
    const TScriptState state;
    EXPECT_EQ(state.Target, ScriptTarget::Script);
    // Editable is indexed in the order Script, EquipScript, UnequipScript.
    EXPECT_EQ(state.Editable, (std::array<bool, 3>{true, false, false}));
    EXPECT_EQ(state.PendingBonusPrefix, "");
    EXPECT_EQ(state.BonusAmount, "");
}

TEST(ScriptState, TargetAndLocks) {
    TScriptState state;
    SelectScriptTarget(state, ScriptTarget::EquipScript);
    EXPECT_EQ(state.Target, ScriptTarget::EquipScript);
    EXPECT_EQ(state.Editable, (std::array<bool, 3>{false, true, false}));
    // A click into the Script field sets the locks only.
    SetScriptFieldLocks(state, ScriptTarget::Script);
    EXPECT_EQ(state.Target, ScriptTarget::EquipScript);
    EXPECT_EQ(state.Editable, (std::array<bool, 3>{true, false, false}));
    SelectScriptTarget(state, ScriptTarget::UnequipScript);
    EXPECT_EQ(state.Editable, (std::array<bool, 3>{false, false, true}));
}

TEST(Bonus, SuccessiveBonusesIntoScript) {
    TItemDefinition item;
    TScriptState state;
    BeginBonus(state, " bonus bStr,");
    state.BonusAmount = "10";
    ConfirmBonusAmount(item, state);
    EXPECT_EQ(item.Script, " bonus bStr,10;");
    BeginBonus(state, " bonus bAgi,");
    state.BonusAmount = "3";
    ConfirmBonusAmount(item, state);
    EXPECT_EQ(item.Script, " bonus bStr,10; bonus bAgi,3;");
    // The amount and the prefix are kept: confirming again repeats the bonus.
    ConfirmBonusAmount(item, state);
    EXPECT_EQ(item.Script, " bonus bStr,10; bonus bAgi,3; bonus bAgi,3;");
    EXPECT_EQ(state.PendingBonusPrefix, " bonus bAgi,");
    EXPECT_EQ(item.EquipScript, "");
    EXPECT_EQ(item.UnequipScript, "");
}

TEST(Bonus, GoesToTargetEvenWhenItsFieldIsLocked) {
    TItemDefinition item;
    TScriptState state;
    SelectScriptTarget(state, ScriptTarget::EquipScript);
    // Target stays EquipScript while Script is the unlocked field, so a bonus that followed the
    // locks would land in item.Script.
    SetScriptFieldLocks(state, ScriptTarget::Script);
    BeginBonus(state, " bonus bHiRrate,");
    state.BonusAmount = "5";
    ConfirmBonusAmount(item, state);
    EXPECT_EQ(item.EquipScript, " bonus bHiRrate,5;");
    EXPECT_EQ(item.Script, "");
    // No amount would give a command the server refuses: nothing is appended.
    BeginBonus(state, " bonus bLuk,");
    for (const char* blank : {"", " ", " \t "}) {
        state.BonusAmount = blank;
        EXPECT_FALSE(ConfirmBonusAmount(item, state));
        EXPECT_EQ(item.EquipScript, " bonus bHiRrate,5;");
    }
}

} // namespace
} // namespace veltrik
