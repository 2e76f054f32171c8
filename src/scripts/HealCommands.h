#pragma once
// The itemheal and percentheal commands of page "Heal".
#include <optional>
#include <string>
#include <string_view>

namespace veltrik {

enum class HealMode { Between, Exact, Percent };

struct HealSettings {
    HealMode HpMode = HealMode::Between;
    std::string HpMin = "5", HpMax = "5", HpExact = "5", HpPercent = "5";
    HealMode SpMode = HealMode::Between;
    std::string SpMin = "5", SpMax = "5", SpExact = "5", SpPercent = "5";
};

// Which amounts of one side may be edited for a mode.
struct THealEditable {
    bool Min = false, Max = false, Exact = false, Percent = false;
};
THealEditable EditableAmounts(HealMode mode);

void SelectHpMode(HealSettings& settings, HealMode mode);
void SelectSpMode(HealSettings& settings, HealMode mode);

std::string ComposeHpHealCommand(const HealSettings& settings);
std::string ComposeSpHealCommand(const HealSettings& settings);
// The four pairs that mix a percentage with an amount: itemheal and
// percentheal do not go into one command.
bool IncompatibleHealPair(const HealSettings& settings);
// nullopt for such a pair.
std::optional<std::string> ComposeHpSpHealCommand(const HealSettings& settings);

inline constexpr std::string_view kIncompatibleHealMessage = "Inkompatieble Typen (itemheal und percentheal).";

} // namespace veltrik
