/*
 * Checks two lookups whose key is a pointer to a member of TItemDefinition: CaptionOf gives the
 * caption of a text field, ColumnOf the whole column of a choice. No item is needed, since the
 * pointer names the field and not a value. A text without a column yields an empty caption.
 */
#include "generate/ItemColumns.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace veltrik {
namespace {

// The form shows these captions and its messages name the fields by them,
// whether the line carries the field or not.
TEST(ItemColumns, CaptionOfEveryOneLineText) {
    // The captions are compared as bytes, so the escape F6 stands for one character in a
    // single-byte page, not for UTF-8.
    const struct {
        std::string TItemDefinition::*Text;
        std::string_view Caption;
    } cases[] = {
        {&TItemDefinition::Id, "ID:"},
        {&TItemDefinition::DisplayName, "Name:"},
        {&TItemDefinition::EquipLevel, "Ben\xF6tigter Lv:"},
        {&TItemDefinition::JobMaskFromFile, "Job:"},
        {&TItemDefinition::LocationMaskFromFile, "Position des Equipment:"},
        {&TItemDefinition::UnequipScript, "{OnUnequip script}"},
        {&TItemDefinition::ResourceName, "Resname:"},
        {&TItemDefinition::Description, "Item Description:"},
        {&TItemDefinition::UnidentifiedName, "Unidentifizierter item name:"},
        // No field of the form: no caption, rather than the first column's.
        {&TItemDefinition::ClientDisplayName, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Caption));
        EXPECT_EQ(CaptionOf(c.Text), c.Caption);
    }
}

TEST(ItemColumns, ColumnOfEveryChoice) {
    // A table of its own, because the choices are int members and their pointers have another type
    // than those of the texts above.
    const struct {
        int TItemDefinition::*Choice;
        std::string_view SqlName;
        std::string_view Caption;
    } cases[] = {
        {&TItemDefinition::ItemType, "type", "Typ:"},
        {&TItemDefinition::Slots, "slots", "Slot:"},
        {&TItemDefinition::Gender, "equip_genders", "Geschlecht:"},
        {&TItemDefinition::WeaponLevel, "weapon_level", "Waffen Lv:"},
        {&TItemDefinition::Refineable, "refineable", "Refine:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.SqlName));
        const TItemColumn& column = ColumnOf(c.Choice);
        // Kind is checked too, so that a choice cannot be answered with a column of another kind.
        EXPECT_EQ(column.Kind, ColumnKind::Choice);
        EXPECT_EQ(column.SqlName, c.SqlName);
        EXPECT_EQ(column.Caption, c.Caption);
    }
}

} // namespace
} // namespace veltrik
