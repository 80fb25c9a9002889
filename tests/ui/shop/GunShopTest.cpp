// The gun shop of the kiosk levels: which items its three slots offer try after try, the loop pricing, the
// saved queues and keys, buying for coins and for a video, and the once-per-stage rule.
#include <gtest/gtest.h>

#include <set>

#include "engine/core/Log.h"
#include "levels/StageManager.h"
#include "tests/ui/shop/ShopTestSupport.h"
#include "ui/UIGameShop.h"
#include "ui/UIGameShopSlot.h"
#include "ui/UIPerfectButton.h"

namespace {

using shop_test::ItemSetup;
using shop_test::MakePage;

struct LoopPriceCase {
    int t;
    int expected;
};

class GunShopLoopPrice : public testing::TestWithParam<LoopPriceCase> {};

// A list of five entries: tries 0–4 use its prices, 5–9 add 500, 10–14 add 1000.
TEST_P(GunShopLoopPrice, EachFullPassThroughTheListAddsFiveHundred) {
    const std::vector<int> prices{100, 200, 300, 400, 500};
    const LoopPriceCase c = GetParam();
    // The index wraps while the try number goes on counting. Try 9 takes entry 9 % 5 = 4, priced
    // 500, and 9 / 5 = 1 completed pass adds 500, giving 1000.
    EXPECT_EQ(UIGameShop::SlotPrice(prices[static_cast<size_t>(c.t % 5)], c.t, 5, true), c.expected);
    // With the last argument false the passes add nothing: try 9 stays at 500.
    EXPECT_EQ(UIGameShop::SlotPrice(prices[static_cast<size_t>(c.t % 5)], c.t, 5, false),
              prices[static_cast<size_t>(c.t % 5)]);
}

// The cases stand at the first and last try of each pass, where a step taken one try early or late
// would show.
INSTANTIATE_TEST_SUITE_P(Tries, GunShopLoopPrice,
                         testing::Values(LoopPriceCase{0, 100}, LoopPriceCase{4, 500}, LoopPriceCase{5, 600},
                                         LoopPriceCase{9, 1000}, LoopPriceCase{10, 1100},
                                         LoopPriceCase{14, 1500}));

class GunShopTest : public shop_test::ShopTest {
protected:
    StageManager* stages = nullptr;
    UIGameShop* gunShop = nullptr;
    shop_test::FixedAds* fixedAds = nullptr;
    int closes = 0;

    // Weapons: a default gun and five to buy on one page, a second page with two more.
    static std::vector<UIShop::ShopCategory> Guns() {
        UIShop::ShopCategory weapons;
        weapons.categoryName = "weapons";
        // An entry without a flag is still locked. The second page is there so that a purchase can
        // concern a page other than the one the shop shows.
        weapons.pages.push_back(MakePage(
            {{"gun_default", true}, {"gun_a"}, {"gun_b"}, {"gun_c"}, {"gun_d"}, {"gun_e"}}, {100, 200, 300}));
        weapons.pages.push_back(MakePage({{"gun_x"}, {"gun_y"}}, {1000, 2000}));
        return {weapons};
    }

    // Reads the live shop, so a test must assign `shop` before it builds its lists. A name the
    // shop lacks gives an entry with a null item.
    UIGameShop::ItemData Entry(const std::string& name, int price) {
        UIShopSlot* slot = shop->GetItemSlot(name);
        // The entry holds a copy of the item, so a later purchase in the shop does not change it;
        // ownership has to be looked up in the shop by name.
        std::shared_ptr<UIShopItem> item = slot ? std::make_shared<UIShopItem>(*slot->item) : nullptr;
        return UIGameShop::ItemData{eng::AssetRef<UIShopItem>("shop/items/" + name, item), price};
    }

    // Comes first in each test: it creates the stage manager and the advertising that the gun shop
    // works with. Tests move to a later stage by writing currentStageID.
    void Build(int stage = 5) {
        MakeServices();
        stages->currentStageID = stage;
    }

    void MakeServices() {
        auto settings = std::make_shared<Core::Advertisement::ADSettings>();
        eng::World::CreationBatch batch(world());
        stages = world().CreateGameObject("Levels")->AddComponent<StageManager>();
        eng::GameObject* ads = world().CreateGameObject("Advertising");
        ads->AddComponent<Core::Advertisement::AdvertisingAdapter>()->settings =
            eng::AssetRef<Core::Advertisement::ADSettings>("test", settings);
        fixedAds = ads->AddComponent<shop_test::FixedAds>();
    }

    UIGameShop* MakeGunShop(std::vector<std::vector<UIGameShop::ItemData>> lists) {
        eng::RectTransform* r = nullptr;
        {
            eng::World::CreationBatch batch(world());
            r = eng::CreateUiObject(world(), "GameShop", canvasRoot);
            r->StretchToParent();
            r->gameObject().AddComponent<eng::CanvasGroup>();
            gunShop = r->gameObject().AddComponent<UIGameShop>();
            gunShop->shop = shop;
            gunShop->currencyInterface = &wallet;
            // Cleared so that the slots hold exactly the lists given, one list per slot in the
            // same order.
            gunShop->slotsData.clear();
            for (auto& l : lists) gunShop->slotsData.push_back(UIGameShop::SlotsData{std::move(l)});
        }
        // Starts switched off, so a test sees the shop appear through Show() alone.
        r->gameObject().SetActive(false);
        gunShop->onClose.Subscribe([this] { ++closes; });
        return gunShop;
    }

    // Each list has two entries, so tries 0 and 1 read them in order and try 2 is the first past
    // the end. The third list costs 0 because its slot is paid for with a video.
    std::vector<std::vector<UIGameShop::ItemData>> Lists() {
        return {{Entry("gun_a", 100), Entry("gun_b", 200)},
                {Entry("gun_c", 300), Entry("gun_d", 400)},
                {Entry("gun_e", 0), Entry("gun_x", 0)}};
    }

    // Shows the shop, closes it by its no-thanks and waits for the slide-out.
    void ShowAndDecline() {
        // The caller must have moved to a new stage since the last showing, or the shop is not
        // offered.
        gunShop->Show();
        // A failure here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(gunShop->isShown());
        gunShop->Hide();
        Frames(60);
    }
};

TEST_F(GunShopTest, TriesWalkTheListsThenTheSavedQueuesWithLoopPricesAndSaveTheKeys) {
    Build();
    shop = MakeShop(Guns(), 5);
    MakeGunShop(Lists());
    wallet.balance = 5000;

    ASSERT_TRUE(gunShop->IsAvailable());
    gunShop->Show();
    EXPECT_EQ(gunShop->OfferedItem(0), "gun_a");
    EXPECT_EQ(gunShop->OfferedItem(1), "gun_c");
    EXPECT_EQ(gunShop->OfferedItem(2), "gun_e");
    EXPECT_EQ(gunShop->OfferedPrice(0), 100);
    EXPECT_EQ(gunShop->OfferedPrice(2), 0) << "the video slot costs no coins";
    gunShop->Hide();
    Frames(60);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(gunShop->isShown());
    // A declined showing counts as a try too, so the next one moves on to the following entries.
    EXPECT_EQ(eng::Prefs::GetInt("UIGameShop_totalTryCount"), 1);
    EXPECT_EQ(eng::Prefs::GetInt("UIGameShop_lastCompleteStage"), 5);
    EXPECT_FALSE(gunShop->IsAvailable()) << "offered at most once per stage";

    stages->currentStageID = 6;
    ShowAndDecline();
    // The offer can still be read after the shop has closed, which is why it is checked after the
    // helper.
    EXPECT_EQ(gunShop->OfferedItem(0), "gun_b");
    // Try 1 is still in the first pass (1 / 2 = 0), so the price is the plain 400.
    EXPECT_EQ(gunShop->OfferedPrice(1), 400);

    // Try 2 has passed the two-entry lists: the queues take over, and the prices grow by one step.
    stages->currentStageID = 7;
    gunShop->Show();
    const std::string first = gunShop->OfferedItem(0);
    // The queue's order is not fixed, so either gun may come first; what should remain is worked
    // out from the one that did.
    EXPECT_TRUE(first == "gun_a" || first == "gun_b") << first;
    EXPECT_EQ(gunShop->OfferedPrice(0), 600) << "entry 0's 100 + 500 for one completed pass";
    // Entry 0's 300 plus 500. The price follows the try's place in the list and not the gun: a
    // gun_b drawn for slot 0 here costs 600 too, though its own entry says 200.
    EXPECT_EQ(gunShop->OfferedPrice(1), 800);
    const std::string rest = eng::Prefs::GetString("GameShopItemsQueue_0");
    EXPECT_EQ(rest, (first == "gun_a" ? "gun_b," : "gun_a,"))
        << "the rest of the queue, comma after each name";
    gunShop->Hide();
    Frames(60);
    EXPECT_EQ(eng::Prefs::GetInt("UIGameShop_totalTryCount"), 3);

    stages->currentStageID = 8;
    ShowAndDecline();
    // The trailing comma is cut before comparing: "gun_b," becomes "gun_b".
    EXPECT_EQ(gunShop->OfferedItem(0), rest.substr(0, rest.size() - 1)) << "the saved queue's head";
    // Taking the last name leaves an empty string, with no comma behind.
    EXPECT_EQ(eng::Prefs::GetString("GameShopItemsQueue_0"), "");
}

TEST_F(GunShopTest, SavedQueueOffersNeitherOwnedNorUnknownItems) {
    Build();
    shop = MakeShop(Guns(), 5);
    MakeGunShop(Lists());
    // Try 4 lies past the two-entry lists, so the slots draw from their queues.
    eng::Prefs::SetInt("UIGameShop_totalTryCount", 4);
    eng::Prefs::SetString("GameShopItemsQueue_0", "gun_gone,gun_a,gun_b,");
    shop->BuyInstant("gun_a", false, "test");

    gunShop->Show();
    EXPECT_EQ(gunShop->OfferedItem(0), "gun_b") << "an owned and an unknown name are skipped";
    // The names passed over leave the saved queue together with the one offered.
    EXPECT_EQ(eng::Prefs::GetString("GameShopItemsQueue_0"), "");
    gunShop->Hide();
    Frames(60);

    // A saved queue left with nothing to offer is made anew from what is still sold.
    eng::Prefs::SetString("GameShopItemsQueue_1", "gun_c,");
    shop->BuyInstant("gun_c", false, "test");
    stages->currentStageID = 9;
    gunShop->Show();
    // Slot 1 sells only gun_c and gun_d, and gun_c is now owned, so the new queue can hold nothing
    // but gun_d.
    EXPECT_EQ(gunShop->OfferedItem(1), "gun_d");
}

TEST_F(GunShopTest, CoinPurchaseRaisesThePriceOfThePageHoldingTheGunAndCloses) {
    Build();
    shop = MakeShop(Guns(), 5);
    MakeGunShop({{Entry("gun_x", 700)}, {Entry("gun_c", 300)}, {Entry("gun_e", 0)}});
    wallet.balance = 1000;
    // The skin shop last showed the first page.
    shop->currentCategory = 0;
    shop->currentPage = 0;
    // Both price steps are noted before the purchase and compared afterwards, so the test does not
    // depend on where they start.
    const int firstPageBefore = shop->GetPage(0, 0)->currentPriceID;
    const int secondPageBefore = shop->GetPage(0, 1)->currentPriceID;

    gunShop->Show();
    ASSERT_EQ(gunShop->OfferedItem(0), "gun_x");
    gunShop->BuyItem(0);
    // 1000 - 700: the gun shop's own price is charged, not one from the skin shop's page.
    EXPECT_EQ(wallet.balance, 300);
    EXPECT_TRUE(Owns("gun_x"));
    EXPECT_EQ(shop->GetSelectedItem(0)->item->GetName(), "gun_x");
    EXPECT_EQ(shop->GetPage(0, 1)->currentPriceID, secondPageBefore + 1) << "the gun's own page";
    EXPECT_EQ(shop->GetPage(0, 0)->currentPriceID, firstPageBefore) << "not the page the shop showed";
    // The close is announced at once, while the slide-out still needs the frames below.
    EXPECT_EQ(closes, 1);
    Frames(60);
    EXPECT_FALSE(gunShop->isShown());
}

TEST_F(GunShopTest, ShortBalanceBuysNothingAndGreysTheSlot) {
    Build();
    shop = MakeShop(Guns(), 5);
    MakeGunShop(Lists());
    wallet.balance = 50;
    gunShop->Show();
    // Called directly and not through the button, so the purchase itself has to refuse a balance
    // of 50 against a price of 100.
    gunShop->BuyItem(0);
    EXPECT_EQ(wallet.balance, 50);
    EXPECT_FALSE(Owns("gun_a"));
    EXPECT_TRUE(gunShop->isShown());
    UIGameShopSlot* slot = gunShop->shopSlots[0].get();
    ASSERT_NE(slot, nullptr);
    EXPECT_TRUE(slot->disabled);
    EXPECT_EQ(slot->priceText->color, UIGameShopSlot::kDisabledPriceColor);
    EXPECT_EQ(slot->priceText->text, "100");
}

TEST_F(GunShopTest, VideoSlotGrantsOnlyAfterARewardedVideo) {
    Build();
    shop = MakeShop(Guns(), 5);
    MakeGunShop(Lists());
    gunShop->Show();
    // The video runs but brings no reward, so it is counted as shown while nothing is given.
    fixedAds->reward = false;
    gunShop->BuyForReward(2);
    EXPECT_EQ(fixedAds->shown, 1);
    EXPECT_FALSE(Owns("gun_e"));
    EXPECT_TRUE(gunShop->isShown());
    EXPECT_TRUE(gunShop->shopSlots[2]->ActiveButton()->interactable) << "a failed video gives input back";

    fixedAds->reward = true;
    gunShop->BuyForReward(2);
    EXPECT_TRUE(Owns("gun_e"));
    // No coins are taken for the gun; the balance is where it started.
    EXPECT_EQ(wallet.balance, 0);
    EXPECT_EQ(closes, 1);
}

TEST_F(GunShopTest, NoThanksTakesPressesOnlyAfterThreeSeconds) {
    Build();
    shop = MakeShop(Guns(), 5);
    MakeGunShop(Lists());
    gunShop->Show();
    // 60 frames are one second. The check after 150 more comes at 3.5 s, past the three-second
    // mark.
    Frames(60);
    EXPECT_FALSE(gunShop->noThanksGroup->interactable);
    Frames(150);
    EXPECT_TRUE(gunShop->noThanksGroup->interactable);
    Tap(gunShop->noThanksButton.get());
    EXPECT_EQ(closes, 1);
}

TEST_F(GunShopTest, NothingLeftToBuyMakesTheShopUnavailable) {
    Build();
    shop = MakeShop(Guns(), 5);
    MakeGunShop(Lists());
    shop->UnlockAll();
    EXPECT_FALSE(gunShop->IsAvailable());
    // Show() has to refuse by itself, even when the caller did not ask IsAvailable() first.
    gunShop->Show();
    EXPECT_FALSE(gunShop->isShown());
}

}  // namespace

namespace {

TEST_F(GunShopTest, OneGunIsNeverOfferedByTwoSlotsAtOnce) {
    Build();
    shop = MakeShop(Guns(), 5);
    // The video slot's own entry is sold out; its queue could draw the first slot's gun.
    MakeGunShop({{Entry("gun_a", 100)}, {Entry("gun_c", 300)}, {Entry("gun_x", 0), Entry("gun_a", 0)}});
    // Slot 2's entry for try 0 is now owned, so the slot turns to its queue, where only gun_a is
    // left.
    shop->BuyInstant("gun_x", false, "test");
    gunShop->Show();
    // The earlier slot keeps the gun, and the later one gives way.
    EXPECT_EQ(gunShop->OfferedItem(0), "gun_a");
    EXPECT_EQ(gunShop->OfferedItem(2), "") << "nothing else to offer: the slot stays empty";
    // Owned and unknown names are dropped from a queue, but a gun that is merely on offer in
    // another slot stays in it.
    EXPECT_EQ(eng::Prefs::GetString("GameShopItemsQueue_2"), "gun_a,") << "kept for a later showing";
}

}  // namespace
