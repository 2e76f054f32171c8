#include "scripts/HealCommands.h"

#include <initializer_list>

namespace veltrik {
namespace {

std::string Join(std::initializer_list<std::string_view> pieces) {
    std::string out;
    for (auto p : pieces) out.append(p);
    return out;
}

} // namespace

THealEditable EditableAmounts(HealMode mode) {
    THealEditable e;
    switch (mode) {
    case HealMode::Between: e.Min = e.Max = true; break;
    case HealMode::Exact: e.Exact = true; break;
    case HealMode::Percent: e.Percent = true; break;
    }
    return e;
}

void SelectHpMode(HealSettings& settings, HealMode mode) { settings.HpMode = mode; }
void SelectSpMode(HealSettings& settings, HealMode mode) { settings.SpMode = mode; }

std::string ComposeHpHealCommand(const HealSettings& s) {
    switch (s.HpMode) {
    case HealMode::Between: return Join({" itemheal rand(", s.HpMin, ",", s.HpMax, "),0;"});
    case HealMode::Exact: return Join({" itemheal ", s.HpExact, ",0;"});
    case HealMode::Percent: break;
    }
    return Join({" percentheal ", s.HpPercent, ",0;"});
}

std::string ComposeSpHealCommand(const HealSettings& s) {
    switch (s.SpMode) {
    case HealMode::Between: return Join({" itemheal 0, rand(", s.SpMin, ",", s.SpMax, ");"});
    case HealMode::Exact: return Join({" itemheal 0,", s.SpExact, ";"});
    case HealMode::Percent: break;
    }
    return Join({" percentheal 0,", s.SpPercent, ";"});
}

bool IncompatibleHealPair(const HealSettings& s) {
    return (s.HpMode == HealMode::Percent) != (s.SpMode == HealMode::Percent);
}

std::optional<std::string> ComposeHpSpHealCommand(const HealSettings& s) {
    if (IncompatibleHealPair(s)) return std::nullopt;
    if (s.HpMode == HealMode::Percent) return Join({" percentheal ", s.HpPercent, ",", s.SpPercent, ";"});

    const bool hpBetween = s.HpMode == HealMode::Between;
    const bool spBetween = s.SpMode == HealMode::Between;
    if (hpBetween && spBetween)
        return Join({" itemheal rand(", s.HpMin, ",", s.HpMax, "), rand(", s.SpMin, ",", s.SpMax, ");"});
    if (hpBetween) return Join({" itemheal rand(", s.HpMin, ",", s.HpMax, "),", s.SpExact, ";"});
    if (spBetween) return Join({" itemheal ", s.HpExact, ", rand(", s.SpMin, ",", s.SpMax, ");"});
    return Join({" itemheal ", s.HpExact, ",", s.SpExact, ";"});
}

} // namespace veltrik
