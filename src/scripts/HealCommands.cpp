/*
 * Builds the script commands that heal HP, SP or both from the heal settings. AmountPart turns one
 * side's mode and texts into an amount, and HealCommand puts two amounts behind itemheal or
 * percentheal. The amounts are texts throughout and go into the command just as the settings hold
 * them.
 */
#include "scripts/HealCommands.h"

#include <initializer_list>

namespace veltrik {
namespace {

std::string Join(std::initializer_list<std::string_view> pieces) {
    std::string out;
    for (auto p : pieces) out.append(p);
    return out;
}

// A side's part of the command in its mode. The SP side's random range
// stands apart from the comma before it.
std::string AmountPart(const THealSide& side, HealSide which) {
    switch (side.Mode) {
    case HealMode::Between: return Join({which == HealSide::Sp ? " rand(" : "rand(", side.Min, ",", side.Max, ")"});
    case HealMode::Exact: return side.Exact;
    case HealMode::Percent: break;
    }
    return side.Percent;
}

// " itemheal hp,sp;", or percentheal when the parts are percentages.
std::string HealCommand(bool percent, std::string_view hp, std::string_view sp) {
    return Join({percent ? " percentheal " : " itemheal ", hp, ",", sp, ";"});
}

} // namespace

THealEditable EditableAmounts(HealMode mode) {
    // Marks the fields AmountPart reads in this mode, so Between needs both Min and Max.
    THealEditable e;
    switch (mode) {
    case HealMode::Between: e.Min = e.Max = true; break;
    case HealMode::Exact: e.Exact = true; break;
    case HealMode::Percent: e.Percent = true; break;
    }
    return e;
}

void SelectHealMode(HealSettings& settings, HealSide side, HealMode mode) { settings.Side(side).Mode = mode; }
void SelectHpMode(HealSettings& settings, HealMode mode) { SelectHealMode(settings, HealSide::Hp, mode); }
void SelectSpMode(HealSettings& settings, HealMode mode) { SelectHealMode(settings, HealSide::Sp, mode); }

std::string ComposeHealCommand(const HealSettings& settings, HealSide side) {
    const THealSide& healed = settings.Side(side);
    const std::string part = AmountPart(healed, side);
    const bool percent = healed.Mode == HealMode::Percent;
    // The side not healed gets 0: HP Exact "50" gives " itemheal 50,0;", SP Percent "30" gives "
    // percentheal 0,30;".
    return side == HealSide::Hp ? HealCommand(percent, part, "0") : HealCommand(percent, "0", part);
}

std::string ComposeHpHealCommand(const HealSettings& settings) { return ComposeHealCommand(settings, HealSide::Hp); }
std::string ComposeSpHealCommand(const HealSettings& settings) { return ComposeHealCommand(settings, HealSide::Sp); }

bool IncompatibleHealPair(const HealSettings& s) {
    // One command word covers both amounts, so Percent pairs just with Percent, while Exact and
    // Between mix freely.
    return (s.Hp.Mode == HealMode::Percent) != (s.Sp.Mode == HealMode::Percent);
}

std::optional<std::string> ComposeHpSpHealCommand(const HealSettings& s) {
    // Past this check both sides agree, so the HP mode alone picks the word: HP Between "10" and
    // "20" with SP Exact "5" gives " itemheal rand(10,20),5;".
    if (IncompatibleHealPair(s)) return std::nullopt;
    return HealCommand(s.Hp.Mode == HealMode::Percent, AmountPart(s.Hp, HealSide::Hp), AmountPart(s.Sp, HealSide::Sp));
}

} // namespace veltrik
