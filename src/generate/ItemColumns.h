#pragma once
// The 22 columns of the item database line, in line order: where each takes
// its value from, its SQL column, and how the form names it in messages
// (the caption the form shows beside its field, here in Windows-1252).
#include "generate/LineFields.h"
#include "model/ItemDefinition.h"

#include <array>
#include <string>
#include <string_view>

namespace veltrik {

enum class ColumnKind {
    Text,         // a text of the item, written as typed
    Choice,       // a choice, written as its code
    JobMask,      // the job field (JobFieldText)
    LocationMask, // the location mask
    Script,       // a script between braces
};

struct TItemColumn {
    ColumnKind Kind;
    std::string_view SqlName;                     // column of item_db2
    bool SqlQuoted;                               // a string value in the statement
    std::string_view Caption;                     // the form's label (Windows-1252)
    std::string_view Key;                         // the item field's name
    std::string TItemDefinition::*Text = nullptr; // Text and Script
    int TItemDefinition::*Choice = nullptr;       // Choice
    int TLineOrigin::*ChoiceAsRead = nullptr;     // Choice: the index the read left
    std::string TGeneratorState::*Code = nullptr; // Choice: the code written
};

inline const std::array<TItemColumn, kLineFieldCount> ItemColumnTable{{
    {ColumnKind::Text, "id", false, "ID:", "Id", &TItemDefinition::Id},
    {ColumnKind::Text, "name_english", true, "@item Name:", "ItemName", &TItemDefinition::ItemName},
    {ColumnKind::Text, "name_japanese", true, "Name:", "DisplayName", &TItemDefinition::DisplayName},
    {ColumnKind::Choice, "type", false, "Typ:", "ItemType", nullptr, &TItemDefinition::ItemType, &TLineOrigin::ItemType,
     &TGeneratorState::TypeCode},
    {ColumnKind::Text, "price_buy", false, "Preis:", "Price", &TItemDefinition::Price},
    {ColumnKind::Text, "price_sell", false, "Verkauf:", "Sell", &TItemDefinition::Sell},
    {ColumnKind::Text, "weight", false, "Gewicht:", "Weight", &TItemDefinition::Weight},
    {ColumnKind::Text, "attack", false, "ATK:", "Attack", &TItemDefinition::Attack},
    {ColumnKind::Text, "defence", false, "VER:", "Defence", &TItemDefinition::Defence},
    {ColumnKind::Text, "range", false, "Weite:", "Range", &TItemDefinition::Range},
    {ColumnKind::Choice, "slots", false, "Slot:", "Slots", nullptr, &TItemDefinition::Slots, &TLineOrigin::Slots,
     &TGeneratorState::SlotsCode},
    {ColumnKind::JobMask, "equip_jobs", false, "Job:", "JobMaskFromFile", &TItemDefinition::JobMaskFromFile},
    {ColumnKind::Text, "equip_upper", false, "Upper:", "Upper", &TItemDefinition::Upper},
    {ColumnKind::Choice, "equip_genders", false, "Geschlecht:", "Gender", nullptr, &TItemDefinition::Gender,
     &TLineOrigin::Gender, &TGeneratorState::GenderCode},
    {ColumnKind::LocationMask, "equip_locations", false, "Position des Equipment:", "LocationMaskFromFile",
     &TItemDefinition::LocationMaskFromFile},
    {ColumnKind::Choice, "weapon_level", false, "Waffen Lv:", "WeaponLevel", nullptr, &TItemDefinition::WeaponLevel,
     &TLineOrigin::WeaponLevel, &TGeneratorState::WeaponLevelCode},
    {ColumnKind::Text, "equip_level", false, "Ben\xF6tigter Lv:", "EquipLevel", &TItemDefinition::EquipLevel},
    {ColumnKind::Choice, "refineable", false, "Refine:", "Refineable", nullptr, &TItemDefinition::Refineable,
     &TLineOrigin::Refineable, &TGeneratorState::RefineCode},
    {ColumnKind::Text, "view", false, "View ID:", "ViewId", &TItemDefinition::ViewId},
    {ColumnKind::Script, "script", true, "{script}", "Script", &TItemDefinition::Script},
    {ColumnKind::Script, "equip_script", true, "{OnEquip script}", "EquipScript", &TItemDefinition::EquipScript},
    {ColumnKind::Script, "unequip_script", true, "{OnUnequip script}", "UnequipScript",
     &TItemDefinition::UnequipScript},
}};

// The text column of `text` (ID, names, numbers).
inline const TItemColumn& ColumnOf(std::string TItemDefinition::*text) {
    for (const TItemColumn& column : ItemColumnTable)
        if (column.Text == text) return column;
    return ItemColumnTable[0]; // every caller names a column of the table
}

// The choice column of `choice` (type, slots, gender, refine, weapon level).
inline const TItemColumn& ColumnOf(int TItemDefinition::*choice) {
    for (const TItemColumn& column : ItemColumnTable)
        if (column.Choice == choice) return column;
    return ItemColumnTable[0]; // every caller names a column of the table
}

// One-line texts of the item that the line does not carry.
struct TOneLineField {
    std::string_view Caption;
    std::string_view Key;
    std::string TItemDefinition::*Text;
};
inline constexpr std::array<TOneLineField, 4> kOtherOneLineFields{{
    {"Resname:", "ResourceName", &TItemDefinition::ResourceName},
    {"Item Description:", "Description", &TItemDefinition::Description},
    {"Unidentifizierte item description:", "UnidentifiedDescription", &TItemDefinition::UnidentifiedDescription},
    {"Unidentifizierter item name:", "UnidentifiedName", &TItemDefinition::UnidentifiedName},
}};

// The caption of a one-line text of the item, whether the line carries it
// or not; empty for a text that is neither (the scripts have theirs in
// ItemColumnTable).
inline std::string_view CaptionOf(std::string TItemDefinition::*text) {
    for (const TItemColumn& column : ItemColumnTable)
        if (column.Text == text) return column.Caption;
    for (const TOneLineField& field : kOtherOneLineFields)
        if (field.Text == text) return field.Caption;
    return {};
}

} // namespace veltrik
