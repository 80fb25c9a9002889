// The shop's catalogue model: first launch, coin purchases through the buy button, videos, level items,
// the saved keys and the fallbacks for bad saved data.
#include <gtest/gtest.h>

#include <limits>

#include <algorithm>

#include "engine/core/Log.h"
#include "tests/ui/shop/ShopTestSupport.h"
#include "ui/UIPerfectButton.h"
#include "ui/UIShopPage.h"

namespace {

using shop_test::ItemSetup;
using shop_test::MakePage;
using shop_test::ShopTest;
using Buttons = UIShop::ShopPage::ButtonsType;

// With no saved keys, loading itself grants and selects the default of each category, and the
// saved texts checked below appear without the test calling SaveData().
TEST_F(ShopTest, FirstLaunchOwnsAndSelectsEachCategoryDefaultAndStartsPricesAtTheOwnedCount) {
    shop = MakeShop(Catalogue());
    EXPECT_TRUE(shop->shopFullyLoaded);
    for (int c = 0; c < 3; ++c) {
        UIShopSlot* selected = shop->GetSelectedItem(c);
        ASSERT_NE(selected, nullptr) << "category " << c;
        EXPECT_TRUE(selected->item->unlocked);
        EXPECT_TRUE(selected->item->selectedByDefault);
        EXPECT_TRUE(selected->selected);
    }
    EXPECT_EQ(shop->GetSelectedItem(0)->item->GetName(), "gun_default");
    EXPECT_EQ(shop->GetSelectedItem(1)->item->GetSkinType(), ISkinType::character);
    // Loaded from the last category to the first, each selection announced once with its category index.
    ASSERT_EQ(selections.size(), 3u);
    EXPECT_EQ(selections[0], (std::pair<std::string, int>{"cap", 2}));
    EXPECT_EQ(selections[2], (std::pair<std::string, int>{"gun_default", 0}));
    EXPECT_EQ(shop->GetPage(0, 0)->currentPriceID, 1) << "page 0 starts at the number of owned items";
    // Position 1 of the table {100, 200, 300}: the owned default gun counts as a step, so the
    // first purchase costs 200 and the 100 is passed over.
    EXPECT_EQ(shop->GetPage(0, 0)->GetActualPrice(), 200);
    EXPECT_EQ(eng::Prefs::GetString("ShopData_weapons"), "gun_default,");
    EXPECT_EQ(eng::Prefs::GetString("SelectedShopSkin_characters"), "hero");
    EXPECT_EQ(eng::Prefs::GetString("ShopDataPrices_weapons"), "1,0,");
}

// Three purchases traced in coins: 1000 - 200 = 800, then 300 twice, which leaves 200. The shop
// must be open for this, because Tap() presses through the canvas hit test.
TEST_F(ShopTest, BuyButtonTakesThePriceDrawsTheLightestItemAndAdvancesThePriceTable) {
    wallet.balance = 1000;
    shop = MakeShop(Catalogue(), 1, true);
    UIPerfectButton* buy = shop->buyButton.get();
    ASSERT_NE(buy, nullptr);
    ASSERT_TRUE(buy->interactable());
    EXPECT_EQ(shop->priceText->text, "200");

    Tap(buy);
    EXPECT_TRUE(shop->isRunning) << "the pick animation runs before the prize is known";
    EXPECT_FALSE(shop->isInteractable);
    FinishPurchase();
    ASSERT_FALSE(shop->isRunning);
    EXPECT_EQ(wallet.balance, 800);
    EXPECT_TRUE(Owns("gun_b")) << "the lowest weight wins the draw";
    EXPECT_EQ(shop->GetSelectedItem(0)->item->GetName(), "gun_b");
    EXPECT_EQ(selections.back(), (std::pair<std::string, int>{"gun_b", 0}));
    EXPECT_EQ(shop->priceText->text, "300");
    EXPECT_TRUE(shop->isInteractable);

    Tap(buy);
    FinishPurchase();
    Tap(buy);
    FinishPurchase();
    EXPECT_EQ(wallet.balance, 200) << "the last price of the table repeats";
    EXPECT_TRUE(Owns("gun_a") && Owns("gun_c"));
    // The names are saved in catalogue order, not in the order of purchase: gun_b was bought first
    // and still stands after gun_a.
    EXPECT_EQ(eng::Prefs::GetString("ShopData_weapons"), "gun_default,gun_a,gun_b,gun_c,");
    // The position is stored as it is, past the end of the three prices: 1 at the start plus three
    // purchases gives 4. Reading the price at such a position gives the last entry.
    EXPECT_EQ(eng::Prefs::GetString("ShopDataPrices_weapons"), "4,0,");

    // Nothing is left to buy on the page: the button is off and a Buy() takes no coins.
    EXPECT_FALSE(buy->interactable());
    shop->Buy();
    EXPECT_FALSE(shop->isRunning);
    EXPECT_EQ(wallet.balance, 200);
}

// The page starts at price 200, so a balance of 150 is too little and 250 is enough. The attention
// animation follows the balance: it plays on the video button in the first case and on the buy
// button in the second.
TEST_F(ShopTest, BuyButtonIsDisabledBelowThePriceAndTheVideoButtonsCallForAttention) {
    wallet.balance = 150;
    shop = MakeShop(Catalogue(), 1, true);
    UIPerfectButton* buy = shop->buyButton.get();
    ASSERT_NE(buy, nullptr);
    EXPECT_FALSE(buy->interactable());
    EXPECT_TRUE(shop->videoSkinButton->isPlaying);
    Tap(buy);
    FinishPurchase();
    EXPECT_EQ(wallet.balance, 150) << "a disabled buy button must not take coins";
    EXPECT_FALSE(Owns("gun_a") || Owns("gun_b") || Owns("gun_c"));

    wallet.balance = 250;
    shop->UpdateButtons();
    EXPECT_TRUE(buy->interactable());
    EXPECT_TRUE(buy->isPlaying);
}

// No advertising object is created for this test, and the video still gives its prize. The
// position moves from 1 to 2 as after a purchase, so the next gun bought with coins costs 300.
TEST_F(ShopTest, FreeSkinVideoDrawsWithoutCoinsButAdvancesThePrice) {
    wallet.balance = 0;
    shop = MakeShop(Catalogue(), 1, true);
    Tap(shop->videoSkinButton.get());
    FinishPurchase();
    EXPECT_TRUE(Owns("gun_b"));
    EXPECT_EQ(wallet.balance, 0);
    EXPECT_EQ(shop->GetPage(0, 0)->currentPriceID, 2);
}

TEST_F(ShopTest, HiddenPageShowsNoBuyAreaAndMoneysVideoPays200) {
    auto catalogue = Catalogue();
    catalogue[1].pages[0].buttonsType = Buttons::FreeMoneysAD;
    shop = MakeShop(std::move(catalogue), 1, true);
    shop->ChangeCategory(2, false);
    EXPECT_FLOAT_EQ(shop->buttonGroup->alpha, 0.0f);
    EXPECT_FALSE(shop->buttonGroup->interactable);
    // A page holding only video and level items has nothing to buy with coins: no buy area either.
    shop->ChangeCategory(0, false);
    // The second weapons page does carry a button type and a price of 500, yet its buy area is
    // off: with no item there that coins can buy, neither matters.
    Tap(shop->rightPageArrow.get());
    EXPECT_EQ(shop->currentPage, 1);
    EXPECT_FALSE(shop->buttonGroup->interactable);

    shop->ChangeCategory(1, false);
    EXPECT_TRUE(shop->buttonGroup->interactable);
    ASSERT_TRUE(shop->watchADButton->gameObject().activeSelf());
    EXPECT_FALSE(shop->videoSkinButton->gameObject().activeSelf());
    Tap(shop->watchADButton.get());
    EXPECT_EQ(wallet.balance, 200);
    EXPECT_TRUE(shop->isInteractable);
}

TEST_F(ShopTest, VideoItemUnlocksAfterItsVideosAndTheCountIsSavedInBetween) {
    shop = MakeShop(Catalogue(), 1, true);
    shop->ChangeCategory(0, false);
    shop->SwipePage(1);
    UIShopSlot* slot = shop->GetItemSlot("gun_video");
    ASSERT_NE(slot, nullptr);

    // A tap on the locked video item previews it and offers its video on the custom button.
    Tap(slot);
    ASSERT_TRUE(shop->customEventButton->gameObject().activeSelf());
    Tap(shop->customEventButton.get());
    EXPECT_EQ(slot->item->videosWatched, 1);
    EXPECT_FALSE(slot->item->unlocked);
    EXPECT_EQ(slot->videosText->text, "1/2");
    EXPECT_EQ(eng::Prefs::GetString("ShopDataVideosWatched_weapons"), "gun_video&1,");

    // The second video is requested from the shop directly, without the button. 1 + 1 reaches the
    // required 2, which unlocks the item and selects it as well.
    shop->WatchItemVideo(slot);
    EXPECT_TRUE(slot->item->unlocked);
    EXPECT_EQ(shop->GetSelectedItem(0), slot);
    EXPECT_EQ(eng::Prefs::GetString("ShopDataVideosWatched_weapons"), "")
        << "a completed count is never saved: the item is owned instead";
    EXPECT_NE(eng::Prefs::GetString("ShopData_weapons").find("gun_video,"), std::string::npos);
}

// The advertising object answers each rewarded request with false, and does so inside the call, so
// the three requests can follow one another with no frames in between.
TEST_F(ShopTest, VideoThatIsNotRewardedUnlocksNothingAndGivesTheInputBack) {
    auto settings = std::make_shared<Core::Advertisement::ADSettings>();
    eng::GameObject* ads = nullptr;
    {
        eng::World::CreationBatch batch(world());
        ads = world().CreateGameObject("Advertising");
        ads->AddComponent<Core::Advertisement::AdvertisingAdapter>()->settings =
            eng::AssetRef<Core::Advertisement::ADSettings>("test", settings);
        ads->AddComponent<shop_test::FixedAds>()->reward = false;
    }
    wallet.balance = 0;
    shop = MakeShop(Catalogue(), 1, true);
    UIShopSlot* slot = shop->GetItemSlot("gun_video");
    shop->WatchItemVideo(slot);
    shop->GetSkinForADVideo();
    shop->GetMoneysForADVideo();
    // Three videos shown proves that no request was dropped; without this check the ones below
    // would also pass if no video had been asked for.
    EXPECT_EQ(ads->GetComponent<shop_test::FixedAds>()->shown, 3);
    EXPECT_EQ(slot->item->videosWatched, 0);
    EXPECT_FALSE(Owns("gun_a") || Owns("gun_b") || Owns("gun_c"));
    EXPECT_EQ(wallet.balance, 0);
    EXPECT_TRUE(shop->isInteractable);
    EXPECT_FALSE(shop->isRunning);
}

TEST_F(ShopTest, TappingTheSelectedOwnedItemClosesTheShopAndAnotherOwnedItemIsSelected) {
    shop = MakeShop(Catalogue(), 1, true);
    // With false as the second argument the item is granted but not selected, so the default gun
    // stays the selection and gun_c can be tapped as an owned, unselected item.
    shop->BuyInstant("gun_c", false, "random_ads");
    ASSERT_TRUE(Owns("gun_c"));
    EXPECT_EQ(shop->GetSelectedItem(0)->item->GetName(), "gun_default");
    Tap(shop->GetItemSlot("gun_c"));
    EXPECT_EQ(shop->GetSelectedItem(0)->item->GetName(), "gun_c");
    EXPECT_FALSE(shop->GetItemSlot("gun_default")->selected);
    EXPECT_TRUE(shop->gameObject().activeSelf());
    Tap(shop->GetItemSlot("gun_c"));
    EXPECT_FALSE(shop->gameObject().activeSelf()) << "a second tap on the selection closes the shop";
}

TEST_F(ShopTest, GrantingByNameSkipsOwnedAndUnknownItemsAndIsSavedAtOnce) {
    shop = MakeShop(Catalogue());
    const size_t before = selections.size();
    shop->BuyInstant("no_such_gun", true, "random_ads");
    shop->BuyInstant("gun_default", true, "random_ads");
    EXPECT_EQ(selections.size(), before);
    shop->BuyInstant("ninja", false, "levelPassed_ads");
    EXPECT_TRUE(Owns("ninja"));
    EXPECT_EQ(eng::Prefs::GetString("ShopData_characters"), "hero,ninja,");
    EXPECT_EQ(shop->GetSelectedItem(1)->item->GetName(), "hero");
}

// ---- level items ----

TEST_F(ShopTest, LevelItemWhoseLevelPassedBecomesATwoVideoItemAndLeavesTheProgress) {
    // Stage 7 lies past level 5 and before level 10, so loading switches the first level item to
    // videos and leaves the second waiting for its level.
    shop = MakeShop(Catalogue(), 7);
    UIShopSlot* five = shop->GetItemSlot("gun_level5");
    UIShopSlot* ten = shop->GetItemSlot("gun_level10");
    EXPECT_TRUE(five->item->onlyForVideo);
    EXPECT_FALSE(five->item->onlyForPassedLevel);
    EXPECT_TRUE(five->item->switchedFromLevelToVideo);
    EXPECT_EQ(five->item->requiredWatchedVideos, 2);
    EXPECT_TRUE(five->videoFlagGroup->gameObject().activeSelf());
    EXPECT_FALSE(five->levelRequiredGroup->gameObject().activeSelf());
    EXPECT_TRUE(ten->item->onlyForPassedLevel);
    EXPECT_EQ(shop->GetFirstLockedLevelItem(), ten);

    // Stage 8: from the switched level-5 item to the level-10 one.
    auto info = shop->GetProgressInfoForCurrentLockedItem(8);
    ASSERT_TRUE(info.has_value());
    ASSERT_EQ(info->levelItems.size(), 1u);
    EXPECT_EQ(info->levelItems[0]->GetName(), "gun_level10");
    // The stretch from 5 to 10 is five stages, so a stage adds 1/5 = 0.2. At stage 8 seven stages
    // are behind the player, two of them past level 5: (7 - 5) / 5 = 0.4.
    EXPECT_FLOAT_EQ(info->currentProgress, 0.4f);
    EXPECT_FLOAT_EQ(info->progressToAddPerStage, 0.2f);
}

TEST_F(ShopTest, LevelItemsBeforeTheirLevelMeasureFromZeroAndNoneLeftGivesNoProgress) {
    // Stage 3 is before both levels, so neither item has been switched and the stretch starts at
    // zero: two stages behind the player out of five gives 2/5 = 0.4, and one more adds 0.2.
    shop = MakeShop(Catalogue(), 3);
    EXPECT_TRUE(shop->GetItemSlot("gun_level5")->item->onlyForPassedLevel);
    auto info = shop->GetProgressInfoForCurrentLockedItem(3);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->levelItems[0]->GetName(), "gun_level5");
    EXPECT_FLOAT_EQ(info->currentProgress, 0.4f);
    EXPECT_FLOAT_EQ(info->progressToAddPerStage, 0.2f);
    shop->BuyInstant("gun_level5", false, "levelPassed_ads");
    shop->BuyInstant("gun_level10", false, "levelPassed_ads");
    EXPECT_FALSE(shop->GetProgressInfoForCurrentLockedItem(3).has_value());
    EXPECT_EQ(shop->GetFirstLockedLevelItem(), nullptr);
}

// ---- saved keys ----

TEST_F(ShopTest, SavedKeysRoundTripIntoAFreshShop) {
    shop = MakeShop(Catalogue());
    shop->BuyInstant("gun_a", false, "random_ads");
    shop->BuyInstant("cowboy", true, "random_ads");
    shop->GetPage(0, 0)->currentPriceID = 3;
    shop->PassWatchedVideo(shop->GetItemSlot("gun_video"));
    shop->SaveData();
    EXPECT_EQ(eng::Prefs::GetString("ShopData_weapons"), "gun_default,gun_a,");
    EXPECT_EQ(eng::Prefs::GetString("ShopDataPrices_weapons"), "3,0,");
    EXPECT_EQ(eng::Prefs::GetString("SelectedShopSkin_characters"), "cowboy");
    // The first shop is destroyed and a frame passes before the second one is built from a fresh
    // catalogue, so what it knows about ownership, prices and videos has to come from the saved
    // texts.
    world().Destroy(&shop->gameObject());
    Frames(1);

    selections.clear();
    shop = MakeShop(Catalogue());
    EXPECT_TRUE(Owns("gun_a"));
    EXPECT_FALSE(Owns("gun_b"));
    EXPECT_TRUE(Owns("cowboy"));
    EXPECT_EQ(shop->GetSelectedItem(1)->item->GetName(), "cowboy");
    EXPECT_EQ(shop->GetSelectedItem(0)->item->GetName(), "gun_default");
    EXPECT_EQ(shop->GetPage(0, 0)->currentPriceID, 3);
    EXPECT_EQ(shop->GetItemSlot("gun_video")->item->videosWatched, 1);
    EXPECT_EQ(shop->GetItemSlot("gun_video")->videosText->text, "1/2");
}

// A saved price position at the top of the int range: a purchase moves it on without wrapping (a wrapped
// position would be clamped back to the first, cheapest price).
TEST_F(ShopTest, APricePositionSavedAtTheLargestIntStaysThereAfterAPurchase) {
    // The text must be stored before MakeShop(), which reads the keys while it loads. The purchase
    // then takes the last price of the table: 1000 - 300 = 700.
    eng::Prefs::SetString("ShopDataPrices_weapons", std::to_string(std::numeric_limits<int>::max()) + ",0,");
    wallet.balance = 1000;
    shop = MakeShop(Catalogue(), 1, true);
    ASSERT_EQ(shop->priceText->text, "300") << "the last price of the table";
    Tap(shop->buyButton.get());
    FinishPurchase();
    EXPECT_EQ(wallet.balance, 700);
    EXPECT_EQ(shop->GetPage(0, 0)->currentPriceID, std::numeric_limits<int>::max());
    EXPECT_EQ(shop->priceText->text, "300");
}

struct ImportCase {
    const char* unlocked;
    const char* prices;
    std::vector<std::string> owned;
    int page0Price, page1Price;
};

class ShopImport : public ShopTest, public ::testing::WithParamInterface<ImportCase> {};

// The selection is stored too, as a name that is owned in each row, so that the fallback for a bad
// selection stays out of these cases.
TEST_P(ShopImport, StoredTextsAreReadPieceByPiece) {
    const ImportCase& c = GetParam();
    eng::Prefs::SetString("ShopData_weapons", c.unlocked);
    eng::Prefs::SetString("SelectedShopSkin_weapons", "gun_default");
    eng::Prefs::SetString("ShopDataPrices_weapons", c.prices);
    eng::log::Capture capture;
    auto catalogue = Catalogue();
    catalogue[0].pages[1].currentPriceID = 4;  // the editor's value, kept by an empty stored text
    shop = MakeShop(std::move(catalogue));
    for (const std::string& name : c.owned) EXPECT_TRUE(Owns(name)) << name;
    EXPECT_EQ(shop->GetPage(0, 0)->currentPriceID, c.page0Price);
    EXPECT_EQ(shop->GetPage(0, 1)->currentPriceID, c.page1Price);
}

// "2,0," sets both pages. "3" has no second piece, so page 1 keeps the editor's 4; in "1,x,"
// reading stops at the x, with the same result for page 1. A negative position becomes 0, and the
// 2 after it is still read. In the owned names a doubled comma is skipped and a missing last comma
// loses nothing.
INSTANTIATE_TEST_SUITE_P(
    Texts, ShopImport,
    ::testing::Values(ImportCase{"gun_default,,gun_b,", "2,0,", {"gun_default", "gun_b"}, 2, 0},
                      ImportCase{"gun_default,gun_c", "", {"gun_default", "gun_c"}, 0, 4},
                      ImportCase{"gun_default,", "3", {"gun_default"}, 3, 4},
                      ImportCase{"gun_default,", "1,x,", {"gun_default"}, 1, 4},
                      ImportCase{"gun_default,", "-3,2,", {"gun_default"}, 0, 2}));

struct VideosCase {
    const char* name;
    const char* saved;
    int watched;  // of gun_video, which needs 2
    bool warned;
};

class ShopVideosImport : public ShopTest, public ::testing::WithParamInterface<VideosCase> {};

// The last step shows that an adjusted count still works: one more video takes 1 to 2 and unlocks
// the item, while 0 becomes 1 and leaves it locked.
TEST_P(ShopVideosImport, SavedVideoCountsAreKeptWithinWhatTheShopCouldHaveSaved) {
    const VideosCase& c = GetParam();
    eng::Prefs::SetString("ShopDataVideosWatched_weapons", c.saved);
    eng::log::Capture capture;
    shop = MakeShop(Catalogue());
    UIShopSlot* slot = shop->GetItemSlot("gun_video");
    EXPECT_EQ(slot->item->videosWatched, c.watched);
    EXPECT_EQ(slot->videosText->text, std::to_string(c.watched) + "/2");
    EXPECT_FALSE(slot->item->unlocked) << "a saved count never owns the item";
    EXPECT_EQ(capture.Contains(eng::log::Level::Warning, "videos watched"), c.warned);
    shop->PassWatchedVideo(slot);
    EXPECT_EQ(slot->item->unlocked, c.watched + 1 >= 2);
}

// gun_video needs 2, so 1 is the highest count that can be saved for it while it is locked. That
// is why 9 is cut to 1 and -4 raised to 0, both with a warning. A name the catalogue lacks is
// passed over without that warning.
INSTANTIATE_TEST_SUITE_P(Saved, ShopVideosImport,
                         ::testing::Values(VideosCase{"One", "gun_video&1,", 1, false},
                                           VideosCase{"UnknownNameSkipped", "ghost&1,gun_video&1,", 1, false},
                                           VideosCase{"Negative", "gun_video&-4,", 0, true},
                                           VideosCase{"Complete", "gun_video&9,", 1, true},
                                           VideosCase{"NotANumber", "gun_video&x,", 0, true}),
                         [](const ::testing::TestParamInfo<VideosCase>& p) {
                             return std::string(p.param.name);
                         });

// ---- fallbacks for bad saved data ----

struct FallbackCase {
    const char* name;
    const char* saved;
};

class ShopSelectionFallback : public ShopTest, public ::testing::WithParamInterface<FallbackCase> {};

// Loading has to repair two things at once: grant the default gun, which the owned text leaves
// out, and select it. Both corrected texts are already stored when MakeShop() returns, and gun_a,
// a valid entry, is kept.
TEST_P(ShopSelectionFallback, SavedSelectionNamingNoOwnedItemFallsBackToTheDefault) {
    eng::Prefs::SetString("ShopData_weapons", "gun_a,");  // the default gun is not even owned any more
    eng::Prefs::SetString("SelectedShopSkin_weapons", GetParam().saved);
    eng::log::Capture capture;
    shop = MakeShop(Catalogue());
    UIShopSlot* selected = shop->GetSelectedItem(0);
    ASSERT_NE(selected, nullptr) << "the gunner must always have a gun";
    EXPECT_EQ(selected->item->GetName(), "gun_default");
    EXPECT_TRUE(selected->item->unlocked);
    EXPECT_TRUE(Owns("gun_a"));
    EXPECT_EQ(eng::Prefs::GetString("SelectedShopSkin_weapons"), "gun_default");
    EXPECT_EQ(eng::Prefs::GetString("ShopData_weapons"), "gun_default,gun_a,");
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "names no owned item"));
}

// A name the catalogue lacks and a catalogue gun that is still locked are treated alike: the same
// fallback and the same warning.
INSTANTIATE_TEST_SUITE_P(Saved, ShopSelectionFallback,
                         ::testing::Values(FallbackCase{"RemovedItem", "gun_from_an_old_catalogue"},
                                           FallbackCase{"Empty", ""}, FallbackCase{"NotOwned", "gun_c"}),
                         [](const ::testing::TestParamInfo<FallbackCase>& p) {
                             return std::string(p.param.name);
                         });

TEST_F(ShopTest, CategoryWithoutADefaultFallsBackToItsFirstItem) {
    auto catalogue = Catalogue();
    UIShop::ShopCategory noDefault;
    noDefault.categoryName = "extras";
    // Neither item is marked as default, since byDefault is false unless set. The category is
    // added last, so its index is 3, after weapons, characters and wear.
    noDefault.pages.push_back(MakePage({{"first"}, {"second"}}, {100}));
    catalogue.push_back(noDefault);
    eng::log::Capture capture;
    shop = MakeShop(std::move(catalogue));
    ASSERT_NE(shop->GetSelectedItem(3), nullptr);
    EXPECT_EQ(shop->GetSelectedItem(3)->item->GetName(), "first");
    EXPECT_TRUE(Owns("first"));
}

// ---- queries ----

TEST_F(ShopTest, AvailablePagesCountAffordableIncompletePagesOnly) {
    // The balance sits one coin above the price of the first weapons page, so lowering it by one
    // moves that page, and no other, across the limit: the count drops from 2 to 1.
    wallet.balance = 201;
    shop = MakeShop(Catalogue());
    // weapons page 0 (price 200 < 201), characters (150); weapons page 1 holds only video and level items,
    // the wear page is hidden.
    EXPECT_EQ(shop->GetAvailablePages(), 2);
    wallet.balance = 200;
    EXPECT_EQ(shop->GetAvailablePages(), 1) << "the price must be strictly below the balance";
    // The page holds locked video and level items and nothing for coins. With false those items
    // are left out and the page counts as complete; with true they are included and it does not.
    EXPECT_TRUE(shop->IsPageComplete(0, 1, false));
    EXPECT_FALSE(shop->IsPageComplete(0, 1, true));
}

TEST_F(ShopTest, RandomSlotHonoursBansAndOwnership) {
    shop = MakeShop(Catalogue());
    // The bans cover two of the guns sold for coins and the whole second page. With the default
    // gun owned, gun_c is the single candidate left, until it is owned too and the draw returns
    // null.
    const std::vector<std::string> bans{"gun_a", "gun_b", "gun_video", "gun_level5", "gun_level10"};
    for (int i = 0; i < 10; ++i) {
        UIShopSlot* s = shop->GetRandomSlot(0, &bans);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->item->GetName(), "gun_c");
    }
    shop->BuyInstant("gun_c", false, "random_ads");
    EXPECT_EQ(shop->GetRandomSlot(0, &bans), nullptr);
    EXPECT_EQ(shop->GetItemCategoryIndex(*shop->GetItemSlot("hat")->item), 2);
}

}  // namespace
