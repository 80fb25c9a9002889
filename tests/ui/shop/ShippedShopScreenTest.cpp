// The shipped shop screen on a portrait canvas, pressed through the hit test: what a player sees on each
// tab, buying on credit refused by the button, a purchase with the coins and the new item put on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/store/Store.h"
#include "engine/ui/IconFactory.h"
#include "tests/ui/meta/MetaTestSupport.h"
#include "ui/Purchases.h"
#include "ui/UIEffects.h"
#include "ui/UIPerfectButton.h"
#include "ui/UIShop.h"
#include "ui/UIShopPage.h"
#include "ui/UIShopSlot.h"

namespace {

using meta_test::MetaTest;

// Places the effects and the shop on the test canvas, then presses real widgets with Tap and reads
// back the wallet, the labels, the selection and the saved texts. SetUp gives the shop its wallet
// and its selection listener before it preloads the categories; each test then opens a category
// and runs frames until the screen has settled. The wallet's balance is written directly, so
// UpdateButtons follows each such change made while the shop is open. A press that may start a
// purchase is followed by FinishPurchase before the results are read.
class ShippedShop : public MetaTest {
protected:
    UIShop* shop = nullptr;
    std::vector<std::pair<std::string, int>> chosen;

    void SetUp() override {
        MetaTest::SetUp();
        ASSERT_NE(Place<UIEffects>("shop/screens/meta_effects"), nullptr);
        shop = Place<UIShop>("shop/screens/shop");
        ASSERT_NE(shop, nullptr);
        shop->currencyInterface = &wallet;
        // Keeps the name and not the ISkin pointer, so later comparisons are by value. The
        // listener is in place before the preload, so a selection raised there would be recorded
        // too; tests therefore read chosen.back() and not a fixed index.
        shop->onItemSelected.Subscribe([this](ISkin* s, int c) { chosen.emplace_back(s->GetName(), c); });
        eng::log::Capture capture;
        shop->PreloadAllCategories(1);
        // One captured line is enough to fail the test. ADD_FAILURE does not stop the loop, so the
        // whole log of the preload is reported.
        for (const auto& line : capture.lines()) ADD_FAILURE() << "logged: " << line.text;
    }

    // Looks the tab up by its object's name and not by position, skipping null entries. Returns
    // null when no tab carries the category's name.
    eng::Button* Tab(int category) const {
        for (size_t i = 0; i < shop->tabs.size(); ++i)
            if (eng::Button* b = shop->tabs[i].get();
                b && b->gameObject().name() == "Tab " + shop->categories[category].categoryName)
                return b;
        return nullptr;
    }
    void FinishPurchase() {
        // The limit of 600 frames keeps a purchase that never ends from hanging the test; the
        // checks after the call then fail instead. When nothing is running, no frame is run.
        for (int i = 0; i < 600 && shop->isRunning; ++i) Frames(1);
    }
};

TEST_F(ShippedShop, EveryTabShowsItsItemsWithTitlesPicturesAndThePagePrice) {
    shop->OpenCategory(0);
    Frames(30);
    const eng::SpritePtr placeholder = eng::IconFactory::Get("placeholder");
    const char* prices[] = {"600", "1000", "800"};  // page 0 of each category, one item owned
    for (int c = 0; c < 3; ++c) {
        // The first turn taps the tab of the category that is already open, so that press too must
        // leave category 0 at page 0.
        Tap(Tab(c));
        EXPECT_EQ(shop->currentCategory, c);
        EXPECT_EQ(shop->currentPage, 0);
        ASSERT_NE(shop->priceText.get(), nullptr);
        EXPECT_EQ(shop->priceText->text, prices[c]) << shop->categories[c].categoryName;
        UIShop::ShopPage* page = shop->GetPage(c, 0);
        ASSERT_NE(page->pageUI.get(), nullptr);
        ASSERT_NE(page->pageUI->pageName.get(), nullptr);
        EXPECT_EQ(page->pageUI->pageName->text, page->pageName) << "the page shows its name";
        EXPECT_TRUE(page->pageUI->pageName->gameObject().activeInHierarchy());
        const std::vector<UIShopSlot*> slots = shop->GetPageSlots(c, 0);
        ASSERT_GE(slots.size(), 4u);
        for (UIShopSlot* s : slots) {
            EXPECT_TRUE(s->gameObject().activeInHierarchy()) << s->item->GetName();
            ASSERT_NE(s->icon->sprite, nullptr);
            // A sprite that is merely not null could still be the placeholder, so the two are
            // compared.
            EXPECT_NE(s->icon->sprite, placeholder) << s->item->GetName();
            EXPECT_NE(s->itemNameText->text, s->item->GetName()) << "the tile shows the item's title";
            EXPECT_FALSE(s->itemNameText->text.empty());
            ASSERT_NE(s->highlight->sprite, nullptr);
            EXPECT_NE(s->highlight->sprite, placeholder) << "the highlight frame picture loads";
        }
        // The selected tile shows its item: the highlight is a frame, not a cover.
        UIShopSlot* selected = shop->GetSelectedItem(c);
        ASSERT_NE(selected, nullptr);
        EXPECT_TRUE(selected->selected);
        EXPECT_TRUE(Touchable(selected));
    }
}

TEST_F(ShippedShop, NoCreditAtThePriceThenACharacterBoughtWithCoinsIsPutOn) {
    // One coin below the price of 1000, the closest balance that must still be refused.
    wallet.balance = 999;
    shop->OpenCategory(1);
    Frames(30);
    UIPerfectButton* buy = shop->buyButton.get();
    ASSERT_NE(buy, nullptr);
    EXPECT_FALSE(buy->interactable()) << "999 coins do not buy a 1000-coin character";
    Tap(buy);
    FinishPurchase();
    EXPECT_EQ(wallet.balance, 999);
    EXPECT_EQ(shop->GetSelectedItem(1)->item->GetName(), "gunner_default");

    std::vector<Purchase> purchases;
    // Connected after the refused press, so the single purchase expected below is the second
    // press's. It is declared after the vector its handler writes to, and so is destroyed before
    // it.
    eng::ScopedConnection heard(
        Purchase::onAnyPurchase.Subscribe([&](const Purchase& p) { purchases.push_back(p); }));
    wallet.balance = 1500;
    shop->UpdateButtons();
    Tap(buy);
    FinishPurchase();
    EXPECT_EQ(wallet.balance, 500);
    UIShopSlot* now = shop->GetSelectedItem(1);
    ASSERT_NE(now, nullptr);
    ASSERT_EQ(purchases.size(), 1u) << "the purchase is told once, for the event log";
    // The test does not fix which character is bought: it only asks that the event, the selection
    // and the saved name agree, and that it is not the default one.
    EXPECT_EQ(purchases[0].item, now->item->GetName());
    EXPECT_EQ(purchases[0].price, 1000);
    EXPECT_EQ(purchases[0].through, Purchase::Through::Coins);
    EXPECT_NE(now->item->GetName(), "gunner_default");
    EXPECT_TRUE(now->item->unlocked);
    ASSERT_FALSE(chosen.empty());
    EXPECT_EQ(chosen.back(), (std::pair<std::string, int>{now->item->GetName(), 1}))
        << "the characters are category 1: the idle stage puts the new one on";
    EXPECT_EQ(now->item->GetSkinType(), ISkinType::character);
    EXPECT_EQ(static_cast<int>(now->item->GetSkinType()), 2);
    EXPECT_EQ(shop->priceText->text, "1500") << "the next price of the page's table";
    EXPECT_EQ(eng::Prefs::GetString("SelectedShopSkin_characters"), now->item->GetName());
    {
        // The shop commits the store itself: the purchase is on disk without waiting for the hub's save.
        eng::Store disk(dir / "store.db");
        EXPECT_EQ(disk.GetString("SelectedShopSkin_characters"), now->item->GetName());
        EXPECT_EQ(disk.GetString("ShopData_characters"), eng::Prefs::GetString("ShopData_characters"));
        // One price index for each page: page 0 has moved to index 2, which is the 1500 shown
        // above, and page 1 is still at index 0.
        EXPECT_EQ(disk.GetString("ShopDataPrices_characters"), "2,0,");
    }

    // Back to the default: a tap on its tile puts it on again.
    Tap(shop->GetItemSlot("gunner_default"));
    EXPECT_EQ(shop->GetSelectedItem(1)->item->GetName(), "gunner_default");
    EXPECT_EQ(chosen.back(), (std::pair<std::string, int>{"gunner_default", 1}));
}

// What cannot be bought looks so, and a press on it answers: the buy button greys out (panel, price and
// coin) while the price is out of reach, and pressing it shakes it and shows "NOT ENOUGH COINS" for a moment
// without buying; a balance that covers the price brings the live look back and the press buys.
TEST_F(ShippedShop, ABuyButtonOutOfReachLooksGreyAndAnswersAPress) {
    shop->OpenCategory(1);
    auto* panel = shop->buyButton->GetComponent<eng::UiImage>();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(shop->notEnoughText.get(), nullptr);
    const auto grey = [](const eng::Color& c) {
        // Only neighbouring channels are compared and brightness plays no part: (0.50, 0.55, 0.60)
        // counts as grey, and so does white.
        return std::abs(c.r - c.g) < 0.08f && std::abs(c.g - c.b) < 0.08f;
    };

    wallet.balance = 1500;
    shop->UpdateButtons();
    Frames(30);
    EXPECT_TRUE(shop->buyAffordable());
    // Taken after 30 frames, when the colour has settled, because the last part of the test
    // expects exactly this colour again.
    const eng::Color live = panel->color;
    EXPECT_FALSE(grey(live)) << "a price in reach: the buy button in its colour";

    wallet.balance = 999;
    shop->UpdateButtons();
    Frames(30);
    EXPECT_FALSE(shop->buyAffordable());
    EXPECT_TRUE(grey(panel->color)) << "999 coins for a 1000-coin character: the button greys out";
    // White would give 2.0; a sum below 1.9 means that green, blue or both have dropped under
    // 0.95.
    EXPECT_LT(shop->priceText->color.b + shop->priceText->color.g, 2.0f * 0.95f) << "and so does its price";
    EXPECT_LT(shop->notEnoughText->color.a, 0.01f) << "no answer before a press";

    auto* rect = shop->buyButton->GetComponent<eng::RectTransform>();
    // Read before the press, since the shake moves the button away from this position.
    const float rest = rect->anchoredPosition.x;
    float furthest = 0.0f;
    Tap(shop->buyButton.get());
    for (int i = 0; i < 20; ++i) {
        // Keeps the largest offset over 20 frames, because a single sample could catch the shake
        // as it crosses the resting place.
        furthest = std::max(furthest, std::abs(rect->anchoredPosition.x - rest));
        Frames(1);
    }
    EXPECT_GT(furthest, 5.0f) << "the button shakes";
    EXPECT_GT(shop->notEnoughText->color.a, 0.9f) << "and the shop says why nothing was bought";
    EXPECT_TRUE(shop->notEnoughText->gameObject().activeInHierarchy());
    EXPECT_EQ(shop->notEnoughText->text, UIShop::kNotEnoughCoins);
    EXPECT_EQ(wallet.balance, 999);
    EXPECT_EQ(shop->GetSelectedItem(1)->item->GetName(), "gunner_default");
    // Half a second beyond the show time leaves room for the text to fade out and the button to
    // come to rest.
    RealSeconds(UIShop::kNotEnoughShowTime + 0.5);
    EXPECT_LT(shop->notEnoughText->color.a, 0.01f) << "the answer goes after a moment";
    EXPECT_NEAR(rect->anchoredPosition.x, rest, 0.01f) << "back in its place";

    wallet.balance = 1500;
    shop->UpdateButtons();
    Frames(30);
    EXPECT_EQ(panel->color, live);
    Tap(shop->buyButton.get());
    FinishPurchase();
    EXPECT_EQ(wallet.balance, 500);
    EXPECT_LT(shop->notEnoughText->color.a, 0.01f) << "a purchase gets no refusal";
}

TEST_F(ShippedShop, TheExitButtonClosesTheShop) {
    shop->OpenCategory(2);
    Frames(30);
    // Makes sure the shop was open, so that the inactive state below can only come from the press.
    ASSERT_TRUE(shop->gameObject().activeSelf());
    Tap(shop->exitButton.get());
    EXPECT_FALSE(shop->gameObject().activeSelf());
}

}  // namespace
