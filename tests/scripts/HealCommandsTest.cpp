/*
 * Checks how heal settings become script commands. Each side, HP and SP, has its own mode and four
 * amounts kept as text; the mode decides which amounts enter the command and whether it is an
 * itemheal or a percentheal. The tests cover one side alone, both sides in one command, the
 * amounts open to editing per mode, and appending to an item's script. Commands are compared
 * character by character, blanks included.
 */
#include "scripts/HealCommands.h"

#include "scripts/ScriptCommands.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace veltrik {
namespace {

// Distinct amounts, so that a command taking the wrong amount shows.
HealSettings Distinct(HealMode hp, HealMode sp) {
    // The value 5 is left out because the ranges start with it, so an amount that was never set
    // shows up as well.
    HealSettings s;
    s.Hp.Min = "1";
    s.Hp.Max = "2";
    s.Hp.Exact = "3";
    s.Hp.Percent = "4";
    s.Sp.Min = "6";
    s.Sp.Max = "7";
    s.Sp.Exact = "8";
    s.Sp.Percent = "9";
    SelectHpMode(s, hp);
    SelectSpMode(s, sp);
    return s;
}

// Settings nobody has touched must already give complete commands for either side and for both. A
// range on the SP side has a blank before rand, while a fixed SP value follows the comma directly.
TEST(HealCommands, StartValues) {
    const HealSettings s;
    EXPECT_EQ(s.Hp.Mode, HealMode::Between);
    EXPECT_EQ(s.Sp.Mode, HealMode::Between);
    EXPECT_EQ(ComposeHpHealCommand(s), " itemheal rand(5,5),0;");
    EXPECT_EQ(ComposeSpHealCommand(s), " itemheal 0, rand(5,5);");
    EXPECT_EQ(ComposeHpSpHealCommand(s), " itemheal rand(5,5), rand(5,5);");
}

TEST(HealCommands, SingleSideForEveryMode) {
    const struct {
        HealMode Mode;
        const char* Hp;
        const char* Sp;
    } cases[] = {
        {HealMode::Between, " itemheal rand(1,2),0;", " itemheal 0, rand(6,7);"},
        {HealMode::Exact, " itemheal 3,0;", " itemheal 0,8;"},
        {HealMode::Percent, " percentheal 4,0;", " percentheal 0,9;"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Mode));
        // The other side's mode never matters to a single-side command.
        for (HealMode other : {HealMode::Between, HealMode::Exact, HealMode::Percent}) {
            EXPECT_EQ(ComposeHpHealCommand(Distinct(c.Mode, other)), c.Hp);
            EXPECT_EQ(ComposeSpHealCommand(Distinct(other, c.Mode)), c.Sp);
            EXPECT_EQ(ComposeHealCommand(Distinct(c.Mode, other), HealSide::Hp), c.Hp);
            EXPECT_EQ(ComposeHealCommand(Distinct(other, c.Mode), HealSide::Sp), c.Sp);
        }
    }
}

// Covers all nine pairs of modes. Between and Exact mix freely because both use itemheal, while
// Percent goes only with Percent; the four remaining pairs give nullopt and no partial command.
TEST(HealCommands, EveryPairTogether) {
    const std::optional<std::string> none;
    const struct {
        HealMode Hp, Sp;
        std::optional<std::string> Command;
    } cases[] = {
        {HealMode::Between, HealMode::Between, " itemheal rand(1,2), rand(6,7);"},
        {HealMode::Between, HealMode::Exact, " itemheal rand(1,2),8;"},
        {HealMode::Exact, HealMode::Between, " itemheal 3, rand(6,7);"},
        {HealMode::Exact, HealMode::Exact, " itemheal 3,8;"},
        {HealMode::Percent, HealMode::Percent, " percentheal 4,9;"},
        {HealMode::Between, HealMode::Percent, none},
        {HealMode::Exact, HealMode::Percent, none},
        {HealMode::Percent, HealMode::Between, none},
        {HealMode::Percent, HealMode::Exact, none},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << static_cast<int>(c.Hp) << "/" << static_cast<int>(c.Sp));
        EXPECT_EQ(ComposeHpSpHealCommand(Distinct(c.Hp, c.Sp)), c.Command);
        // An expected command that is absent must coincide with the incompatibility check, so the
        // two functions cannot drift apart.
        EXPECT_EQ(IncompatibleHealPair(Distinct(c.Hp, c.Sp)), !c.Command);
    }
    EXPECT_EQ(kIncompatibleHealMessage, "Inkompatieble Typen (itemheal und percentheal).");
}

// Amounts are text and are copied without checking: a minimum of 9 above a maximum of 3 is not
// swapped, and an empty amount leaves nothing between the comma and the semicolon.
TEST(HealCommands, AmountsTakenAsTyped) {
    HealSettings s;
    s.Hp.Min = "9";
    s.Hp.Max = "3";
    EXPECT_EQ(ComposeHpHealCommand(s), " itemheal rand(9,3),0;");
    s.Hp.Exact = "100";
    s.Sp.Exact = "50";
    SelectHpMode(s, HealMode::Exact);
    SelectSpMode(s, HealMode::Exact);
    EXPECT_EQ(ComposeHpSpHealCommand(s), " itemheal 100,50;");
    s.Sp.Exact = "";
    EXPECT_EQ(ComposeSpHealCommand(s), " itemheal 0,;");
}

TEST(HealCommands, ASideChangesOnlyItself) {
    for (const HealSide side : {HealSide::Hp, HealSide::Sp}) {
        SCOPED_TRACE(static_cast<int>(side));
        const HealSide other = side == HealSide::Hp ? HealSide::Sp : HealSide::Hp;
        HealSettings s = Distinct(HealMode::Exact, HealMode::Exact);
        // A copy, not a reference, so it still holds the old values after both the mode and the
        // amount of the side under test have changed.
        const THealSide before = s.Side(other);
        SelectHealMode(s, side, HealMode::Percent);
        EXPECT_EQ(s.Side(side).Mode, HealMode::Percent);
        EXPECT_EQ(s.Side(other), before);
        s.Side(side).Percent = "12";
        EXPECT_EQ(s.Side(other), before);
        EXPECT_EQ(ComposeHealCommand(s, side), side == HealSide::Hp ? " percentheal 12,0;" : " percentheal 0,12;");
    }
}

// Each mode opens exactly the amounts its command reads: two for a range, one for the others.
// Every flag is checked, so an extra open field fails as well.
TEST(HealCommands, EditableAmountsPerMode) {
    const THealEditable between = EditableAmounts(HealMode::Between);
    const THealEditable exact = EditableAmounts(HealMode::Exact);
    const THealEditable percent = EditableAmounts(HealMode::Percent);
    EXPECT_TRUE(between.Min && between.Max && !between.Exact && !between.Percent);
    EXPECT_TRUE(!exact.Min && !exact.Max && exact.Exact && !exact.Percent);
    EXPECT_TRUE(!percent.Min && !percent.Max && !percent.Exact && percent.Percent);
}

// Appending keeps what is already in the script. The blank between the two commands is the leading
// one of the second command, so dropping it from the composed text would join them.
TEST(HealCommands, SuccessiveCommandsIntoTarget) {
    TItemDefinition item;
    const HealSettings s;
    AppendScriptCommand(item, ScriptTarget::Script, ComposeHpHealCommand(s));
    AppendScriptCommand(item, ScriptTarget::Script, ComposeSpHealCommand(s));
    EXPECT_EQ(item.Script, " itemheal rand(5,5),0; itemheal 0, rand(5,5);");
}

} // namespace
} // namespace veltrik
