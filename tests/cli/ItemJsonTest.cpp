#include "cli/ItemJson.h"

#include <gtest/gtest.h>

namespace veltrik {
namespace {

TItemDefinition FullItem() {
    TItemDefinition item;
    item.Id = "501";
    item.ItemName = "Red_Potion";
    item.DisplayName = "Rote Tr\xE4nke \x80";
    item.Price = "50";
    item.Sell = "25";
    item.Weight = "7";
    item.Attack = "1";
    item.Defence = "2";
    item.Range = "3";
    item.Slots = -1;
    item.Upper = "";
    item.Gender = 0;
    item.Refineable = 1;
    item.WeaponLevel = 4;
    item.ViewId = "9";
    item.EquipLevel = "99";
    item.ResourceName = "potion";
    item.ItemType = 9;
    item.Jobs.set(0);
    item.Jobs.set(28);
    item.UseJobMaskFromFile = true;
    item.JobMaskFromFile = "0xFF";
    item.Locations.set(10);
    item.UseLocationMaskFromFile = true;
    item.LocationMaskFromFile = "$8000";
    item.JobsAsHex = true;
    item.Description = "d";
    item.Script = "itemheal 45,0;";
    item.EquipScript = "e";
    item.UnequipScript = "u";
    item.UnidentifiedDescription = "ud";
    item.UnidentifiedName = "un";
    item.Detail(DetailKind::DetailProperty) = {false, "Fire"};
    item.Detail(DetailKind::DetailClass) = {true, "Scroll"};
    return item;
}

TEST(ItemJson, RoundTripKeepsEveryField) {
    const TItemDefinition item = FullItem();
    const nlohmann::json j = cli::ItemToJson(item);
    EXPECT_EQ(j["Jobs"], (nlohmann::json{"Novice", "Wedding"}));
    EXPECT_EQ(j["Locations"], (nlohmann::json{"Arrow"}));
    EXPECT_EQ(j["DisplayName"], "Rote Tr\xC3\xA4nke \xE2\x82\xAC");
    EXPECT_EQ(j["Details"]["DetailProperty"], (nlohmann::json{{"Enabled", false}, {"Text", "Fire"}}));
    EXPECT_EQ(j.size(), 32u);
    EXPECT_EQ(cli::ItemFromJson(j, TItemDefinition{}, "x"), item);
}

TEST(ItemJson, KeysLeftOutKeepTheBase) {
    const TItemDefinition base = FullItem();
    TItemDefinition expected = base;
    expected.Id = "1";
    expected.Detail(DetailKind::DetailClass).Text = "Misc";
    const nlohmann::json j = {{"Id", "1"}, {"Details", {{"DetailClass", {{"Text", "Misc"}}}}}};
    EXPECT_EQ(cli::ItemFromJson(j, base, "x"), expected);
}

TEST(ItemJson, ErrorsNameWhere) {
    try {
        cli::ItemFromJson({{"Slots", 9}}, TItemDefinition{}, "file.json: items[3]");
        FAIL();
    } catch (const cli::InputError& e) {
        EXPECT_STREQ(e.what(), "file.json: items[3].Slots: index 9 is past the list (last index 4)");
    }
}

} // namespace
} // namespace veltrik
