// The shop's catalogue model on its own, with no scene, no widget and no store: item copies, the saved texts
// read into them and written back, and a page with a missing item.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "tests/ui/shop/ShopTestSupport.h"
#include "ui/ShopCatalogueModel.h"
#include "ui/ShopSaveCodec.h"

namespace {

using shop_test::MakePage;
using Buttons = shop_model::Page::ButtonsType;

// Builds a fresh catalogue for each test, which then runs the model's functions on it directly.
// Page 0 holds coin items with the price table 100, 200; page 1 holds one video item and one level
// item. Stock has to run first, because it makes the copies that the parsed save texts are applied
// to. The texts go through the codec into those copies and are formatted back from them.
std::vector<shop_model::Category> Catalogue() {
    shop_model::Category weapons;
    weapons.categoryName = "weapons";
    weapons.categoryLoaded = true;
    weapons.pages.push_back(MakePage({{"gun_default", true}, {"gun_a", false, 3}, {"gun_b"}}, {100, 200}));
    weapons.pages.push_back(
        MakePage({{"gun_video", false, 1, 3}, {"gun_level5", false, 1, 0, 5}}, {500}, Buttons::FreeMoneysAD));
    return {weapons};
}

TEST(ShopCatalogueModel, SavedTextsReadIntoTheCopiesAndWriteBackUnchanged) {
    std::vector<shop_model::Category> categories = Catalogue();
    shop_model::Category& weapons = categories[0];
    shop_model::Stock(weapons);
    ASSERT_EQ(shop_model::ItemsOf(weapons).size(), 5u);
    // No slots are built here, so a fresh copy must not point to one.
    for (const UIShopItem* item : shop_model::ItemsOf(weapons)) EXPECT_EQ(item->usedSlot.get(), nullptr);

    // The comma after the last entry belongs to the format, as the texts are compared whole. gun_a
    // is left out, so it stays for sale.
    const std::string owned = "gun_default,gun_b,", prices = "2,0,", videos = "gun_video&2,";
    for (UIShopItem* item : shop_model::Named(weapons, shop_codec::ParseOwned(owned))) item->UnlockSkin(true);
    shop_model::ApplyPriceIndexes(weapons, shop_codec::ParsePriceIndexes(prices));
    EXPECT_EQ(shop_model::ApplyVideoCounts(weapons, shop_codec::ParseVideoCounts(videos)).size(), 1u);

    EXPECT_EQ(shop_codec::FormatOwned(shop_model::OwnedNames(weapons)), owned);
    EXPECT_EQ(shop_codec::FormatPriceIndexes(shop_model::PriceIndexes(weapons)), prices);
    EXPECT_EQ(shop_codec::FormatVideoCounts(shop_model::PartialVideoCounts(weapons)), videos);
    // The index is now 2, while the table 100, 200 ends at index 1, so the last price is given.
    EXPECT_EQ(weapons.pages[0].GetActualPrice(), 200) << "past the table, the last price repeats";
    EXPECT_FALSE(weapons.pages[0].items[1]->unlocked) << "the shared asset is never changed";

    // Page 0 still offers gun_a for coins; page 1 only holds video and level items.
    EXPECT_EQ(shop_model::AvailablePages(categories, 201), 1);
    // The flag decides whether video and level items count as still to be had. Page 1 holds
    // nothing else, so its answer flips with it.
    EXPECT_TRUE(shop_model::IsPageComplete(weapons.pages[1], false));
    EXPECT_FALSE(shop_model::IsPageComplete(weapons.pages[1], true));
    // Level 7 is past the 5 of gun_level5, the only level item, so exactly one item is switched.
    EXPECT_EQ(shop_model::SwitchPassedLevelItems(weapons, 7, 2).size(), 1u);
    EXPECT_EQ(shop_codec::FormatVideoCounts(shop_model::PartialVideoCounts(weapons)), videos)
        << "a switched level item with no video watched is not saved";
}

TEST(ShopCatalogueModel, AMissingItemLeavesAHoleNoRuleSees) {
    std::vector<shop_model::Category> categories = Catalogue();
    shop_model::Category& weapons = categories[0];
    // Goes in at index 1, between gun_default and gun_a, so real items stand on both sides of the
    // hole.
    weapons.pages[0].items.insert(weapons.pages[0].items.begin() + 1,
                                  eng::AssetRef<UIShopItem>("shop/items/gun_from_an_old_catalogue"));
    // Opened before Stock, which is where the missing asset gets reported.
    eng::log::Capture capture;
    shop_model::Stock(weapons);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Error, "gun_from_an_old_catalogue"));
    ASSERT_EQ(weapons.pages[0].stock.size(), 4u) << "one copy per slot, the missing one null";
    // The null keeps each copy at the same index as its entry in items; ItemsOf then leaves it
    // out, giving 3 of the 4.
    EXPECT_EQ(weapons.pages[0].stock[1], nullptr);
    EXPECT_EQ(shop_model::ItemsOf(weapons.pages[0]).size(), 3u);
    EXPECT_EQ(shop_model::FallbackItem(weapons)->GetName(), "gun_default");
    // gun_b stands behind the hole, so the search must step over the null to find it.
    EXPECT_EQ(shop_model::CategoryIndexOf(categories, "gun_b"), 0);
    EXPECT_EQ(shop_model::CategoryIndexOf(categories, "gun_from_an_old_catalogue"), -1);
}

}  // namespace
