#include "generate/ClientTables.h"

namespace veltrik {
namespace {

constexpr std::string_view kCrLf = "\r\n";
constexpr std::string_view kWeightLabel = "Weight : ^777777";

struct TDetailLabel {
    DetailKind Kind;
    std::string_view Label;
};

constexpr TDetailLabel kBeforeWeight[] = {
    {DetailKind::DetailClass, "Class : ^777777"},
    {DetailKind::DetailAttack, "Attack : ^777777"},
    {DetailKind::DetailDefense, "Defense : ^777777"},
    {DetailKind::DetailEquippedOn, "Equipped On : ^777777"},
};
constexpr TDetailLabel kAfterWeight[] = {
    {DetailKind::DetailWeaponLevel, "Weapon Level : ^777777"},
    {DetailKind::DetailRequiredLevel, "Required Level : ^777777"},
    {DetailKind::DetailApplicableJob, "Applicable Job : ^777777"},
    {DetailKind::DetailProperty, "Property : ^777777"},
};

void AddLine(std::string& text, std::string_view line) {
    text += line;
    text += kCrLf;
}

void AddDetails(std::string& text, const TItemDefinition& item, const auto& labels) {
    for (const TDetailLabel& row : labels) {
        const TDetailLine& detail = item.Detail(row.Kind);
        if (detail.Enabled) AddLine(text, DescriptionLine(row.Label, detail.Text));
    }
}

std::string OneLineEntry(const std::string& id, const std::string& value) {
    return id + "#" + value + "#" + std::string(kCrLf);
}

} // namespace

std::string DescriptionLine(std::string_view label, std::string_view value) {
    std::string line(label);
    line += value;
    line += "^000000";
    return line;
}

void BuildClientTables(const TItemDefinition& item, const TGeneratorState& state, TItemTexts& texts) {
    const std::string weightLine = DescriptionLine(kWeightLabel, item.Weight);

    std::string desc;
    AddLine(desc, item.Id + "#");
    AddLine(desc, item.Description);
    AddDetails(desc, item, kBeforeWeight);
    AddLine(desc, weightLine);
    AddDetails(desc, item, kAfterWeight);
    AddLine(desc, "#");
    texts.IdNum2ItemDescTable = std::move(desc);

    texts.IdNum2ItemDisplayNameTable = OneLineEntry(item.Id, item.DisplayName);
    texts.IdNum2ItemResNameTable = OneLineEntry(item.Id, item.ResourceName);

    std::string unidentified;
    AddLine(unidentified, item.Id + "#");
    AddLine(unidentified, item.UnidentifiedDescription);
    AddLine(unidentified, weightLine);
    AddLine(unidentified, "#");
    texts.Num2ItemDescTable = std::move(unidentified);

    texts.Num2ItemDisplayNameTable = OneLineEntry(item.Id, item.UnidentifiedName);
    texts.Num2ItemResNameTable = OneLineEntry(item.Id, item.ResourceName);
    texts.ItemSlotCountTable = item.Id + "#" + state.SlotsCode + "#";
}

} // namespace veltrik
