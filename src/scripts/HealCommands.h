#pragma once
// The itemheal and percentheal commands of page "Heal".
#include <optional>
#include <string>
#include <string_view>

namespace veltrik {

enum class HealMode { Between, Exact, Percent };

// What heals: hit points or spell points.
enum class HealSide { Hp, Sp };

// One side's mode and its amounts: Min and Max for Between, Exact for
// Exact, Percent for Percent.
struct THealSide {
    HealMode Mode = HealMode::Between;
    std::string Min = "5", Max = "5", Exact = "5", Percent = "5";

    bool operator==(const THealSide&) const = default;
};

struct HealSettings {
    THealSide Hp;
    THealSide Sp;

    THealSide& Side(HealSide side) { return side == HealSide::Hp ? Hp : Sp; }
    const THealSide& Side(HealSide side) const { return side == HealSide::Hp ? Hp : Sp; }
};

// Which amounts of one side may be edited for a mode.
struct THealEditable {
    bool Min = false, Max = false, Exact = false, Percent = false;
};
THealEditable EditableAmounts(HealMode mode);

// Sets the side's mode; the other side keeps its own.
void SelectHealMode(HealSettings& settings, HealSide side, HealMode mode);
void SelectHpMode(HealSettings& settings, HealMode mode);
void SelectSpMode(HealSettings& settings, HealMode mode);

// The command that heals one side only; the other side's part is 0.
std::string ComposeHealCommand(const HealSettings& settings, HealSide side);
std::string ComposeHpHealCommand(const HealSettings& settings);
std::string ComposeSpHealCommand(const HealSettings& settings);
// The four pairs that mix a percentage with an amount: itemheal and
// percentheal do not go into one command.
bool IncompatibleHealPair(const HealSettings& settings);
// nullopt for such a pair.
std::optional<std::string> ComposeHpSpHealCommand(const HealSettings& settings);

inline constexpr std::string_view kIncompatibleHealMessage = "Inkompatieble Typen (itemheal und percentheal).";

} // namespace veltrik
