#pragma once
// Which widget of page "Haupteigenschaften" shows which field of the item,
// by the object name the widget is made with. The captions are the logic's
// own: a field's caption is the one its messages name it by (ItemColumns.h),
// a job or position box shows the name of its row.
#include "model/ItemDefinition.h"

#include <array>
#include <string>

namespace veltrik::ui {

struct TTextFieldBinding {
    std::string TItemDefinition::*Field;
    const char* ObjectName;
};

// The text fields of group "Item Konstruktion:".
inline constexpr std::array<TTextFieldBinding, 13> kFormTextFields{{
    {&TItemDefinition::Id, "Edit16"},
    {&TItemDefinition::ItemName, "Edit17"},
    {&TItemDefinition::DisplayName, "Edit18"},
    {&TItemDefinition::Price, "Edit19"},
    {&TItemDefinition::Sell, "Edit20"},
    {&TItemDefinition::Weight, "Edit21"},
    {&TItemDefinition::Attack, "Edit22"},
    {&TItemDefinition::Defence, "Edit23"},
    {&TItemDefinition::Range, "Edit24"},
    {&TItemDefinition::Upper, "Edit25"},
    {&TItemDefinition::ViewId, "Edit26"},
    {&TItemDefinition::EquipLevel, "Edit27"},
    {&TItemDefinition::ResourceName, "Edit28"},
}};

struct TChoiceFieldBinding {
    int TItemDefinition::*Field;
    CodeTable Table;
    const char* ObjectName;
};

// The five choices of the same group.
inline constexpr std::array<TChoiceFieldBinding, 5> kFormChoiceFields{{
    {&TItemDefinition::Slots, CodeTable::Slots, "ComboBox6"},
    {&TItemDefinition::Gender, CodeTable::Gender, "ComboBox7"},
    {&TItemDefinition::Refineable, CodeTable::Refine, "ComboBox8"},
    {&TItemDefinition::WeaponLevel, CodeTable::WeaponLevel, "ComboBox9"},
    {&TItemDefinition::ItemType, CodeTable::ItemType, "ComboBox10"},
}};

// The box of each row of JobMaskTable.
inline constexpr std::array<const char*, JobMaskTable.size()> kJobBoxes{
    "CheckBox42", "CheckBox43", "CheckBox44", "CheckBox45", "CheckBox46", "CheckBox47", "CheckBox48", "CheckBox49",
    "CheckBox50", "CheckBox51", "CheckBox52", "CheckBox53", "CheckBox54", "CheckBox55", "CheckBox56", "CheckBox57",
    "CheckBox58", "CheckBox59", "CheckBox60", "CheckBox61", "CheckBox62", "CheckBox63", "CheckBox64", "CheckBox65",
    "CheckBox66", "CheckBox67", "CheckBox68", "CheckBox69", "CheckBox70",
};

// The box of each row of EquipLocationTable.
inline constexpr std::array<const char*, EquipLocationTable.size()> kLocationBoxes{
    "CheckBox72", "CheckBox73", "CheckBox74", "CheckBox75", "CheckBox76", "CheckBox77",
    "CheckBox78", "CheckBox79", "CheckBox80", "CheckBox81", "CheckBox82",
};

} // namespace veltrik::ui
