#include "scripts/HealCommands.h"
#include "scripts/ScriptCommands.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace veltrik {
namespace {

// Distinct amounts, so that a command taking the wrong amount shows.
HealSettings Distinct(HealMode hp, HealMode sp) {
    HealSettings s;
    s.HpMin = "1";
    s.HpMax = "2";
    s.HpExact = "3";
    s.HpPercent = "4";
    s.SpMin = "6";
    s.SpMax = "7";
    s.SpExact = "8";
    s.SpPercent = "9";
    SelectHpMode(s, hp);
    SelectSpMode(s, sp);
    return s;
}

TEST(HealCommands, StartValues) {
    const HealSettings s;
    EXPECT_EQ(s.HpMode, HealMode::Between);
    EXPECT_EQ(s.SpMode, HealMode::Between);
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
        }
    }
}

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
        EXPECT_EQ(IncompatibleHealPair(Distinct(c.Hp, c.Sp)), !c.Command);
    }
    EXPECT_EQ(kIncompatibleHealMessage, "Inkompatieble Typen (itemheal und percentheal).");
}

TEST(HealCommands, AmountsTakenAsTyped) {
    HealSettings s;
    s.HpMin = "9";
    s.HpMax = "3";
    EXPECT_EQ(ComposeHpHealCommand(s), " itemheal rand(9,3),0;");
    s.HpExact = "100";
    s.SpExact = "50";
    SelectHpMode(s, HealMode::Exact);
    SelectSpMode(s, HealMode::Exact);
    EXPECT_EQ(ComposeHpSpHealCommand(s), " itemheal 100,50;");
    s.SpExact = "";
    EXPECT_EQ(ComposeSpHealCommand(s), " itemheal 0,;");
}

TEST(HealCommands, EditableAmountsPerMode) {
    const THealEditable between = EditableAmounts(HealMode::Between);
    const THealEditable exact = EditableAmounts(HealMode::Exact);
    const THealEditable percent = EditableAmounts(HealMode::Percent);
    EXPECT_TRUE(between.Min && between.Max && !between.Exact && !between.Percent);
    EXPECT_TRUE(!exact.Min && !exact.Max && exact.Exact && !exact.Percent);
    EXPECT_TRUE(!percent.Min && !percent.Max && !percent.Exact && percent.Percent);
}

TEST(HealCommands, SuccessiveCommandsIntoTarget) {
    TItemDefinition item;
    const HealSettings s;
    AppendScriptCommand(item, ScriptTarget::Script, ComposeHpHealCommand(s));
    AppendScriptCommand(item, ScriptTarget::Script, ComposeSpHealCommand(s));
    EXPECT_EQ(item.Script, " itemheal rand(5,5),0; itemheal 0, rand(5,5);");
}

} // namespace
} // namespace veltrik
