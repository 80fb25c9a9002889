// The shop's screen as a player works it: the strip of pages swiped with the finger and snapped to a page,
// the page dots and the arrows, the category tabs (one still to come), the buy area's rule for every kind of
// page and balance, and the custom button of a video item.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/ui/Toggle.h"
#include "tests/ui/shop/ShopTestSupport.h"
#include "ui/UIParticleBurst.h"
#include "ui/UIPerfectButton.h"
#include "ui/UIScrollView.h"
#include "ui/UIShopPage.h"
#include "ui/UIShopSlot.h"
#include "ui/UIShopTab.h"

namespace {

using shop_test::ShopTest;
using Buttons = UIShop::ShopPage::ButtonsType;

// Opens a shop on a test catalogue and works it with taps and scripted drags, then compares the
// strip's position, the dots, arrows, tabs and buttons with what the page and balance call for.
// Anything that shapes the catalogue or the starting balance is set before Open, which hands the
// catalogue to the shop and lets the layout settle. Some checks come straight after a press to
// catch a movement under way, others after enough frames for it to end. The swipe and buy area
// cases are tables run through fixtures derived from this one.
class ShopPaging : public ShopTest {
protected:
    // The shop open on the weapons (two pages), laid out.
    void Open(std::vector<UIShop::ShopCategory> catalogue = Catalogue()) {
        shop = MakeShop(std::move(catalogue), 1, true);
        shop->ChangeCategory(0, false);
        Frames(40);  // the slots pop in, the layout settles
    }
    float PagePosition(int page) const {
        // The x at which the strip rests when this page is in view: 0 for the first page and
        // negative for later ones, as the strip moves left.
        return shop->GetPage(shop->currentCategory, page)->pageUI->pagePosition;
    }
    // A point of the strip's view, bottom-left pixels.
    eng::Vec2 InView(float x) const {
        auto* view = shop->scroll->GetComponent<eng::RectTransform>();
        const eng::ClipRectF b = view->ScreenBounds();
        // ScreenBounds counts y from the top and the pointer from the bottom, so the view's middle
        // is flipped on the 1920-pixel-high screen. With b.y at 600 and a height of 800 the middle
        // is 1000 from the top, which gives 920.
        return eng::Vec2{x, 1920.0f - (b.y + b.height * 0.5f)};
    }
    // Drags across the strip from x0 by dx over `frames` frames and lets go; then waits for the snap.
    void Drag(float x0, float dx, int frames) {
        eng::ScriptedPointer pointer(*input);
        // The script starts on the next frame, the first one that Frames runs below.
        const uint64_t now = time().frameCount() + 1;
        pointer.At(now).DragPathAndRelease({InView(x0), InView(x0 + dx)}, frames);
        // Three frames beyond the drag let the release be handled. The glide to the page may take
        // longer, so the swipe test runs 30 more before it checks.
        Frames(frames + 3);
    }
    // A missing button counts as one that cannot be pressed.
    static bool Interactable(eng::Button* b) { return b && b->interactable; }
    static float Alpha(eng::Button* b) { return b->GetComponent<eng::UiImage>()->color.a; }
};

struct SwipeCase {
    const char* name;
    float dx;       // pixels, negative: towards the next page
    int frames;     // over how many frames (a step under 10 units per frame is a slow drag)
    int startPage;  // where the drag begins
    int page;       // where the strip settles
};

class ShopSwipe : public ShopPaging, public ::testing::WithParamInterface<SwipeCase> {};

TEST_P(ShopSwipe, TheReleaseSnapsTheStripToAPage) {
    const SwipeCase& c = GetParam();
    Open();
    if (c.startPage > 0) {
        // Brings the strip to the starting page and lets the glide end; page 0 needs no such step
        // after Open.
        shop->SwipePage(c.startPage);
        Frames(30);
    }
    // Stops the test unless the strip is at rest on the starting page, since the expected page
    // only makes sense from there.
    ASSERT_EQ(shop->StripX(), PagePosition(c.startPage));
    // Starts on the side the finger moves away from, so the path stays on the screen: -700 runs
    // from 900 to 200, and 150 from 180 to 330.
    Drag(c.dx < 0 ? 900.0f : 180.0f, c.dx, c.frames);
    Frames(30);
    EXPECT_EQ(shop->currentPage, c.page);
    EXPECT_NEAR(shop->StripX(), PagePosition(c.page), 0.5f) << "the strip rests on the page";
    EXPECT_FALSE(shop->pagesAnimating());
    EXPECT_EQ(shop->swipe, -1);
}

// Speed and distance decide together. -300 over 60 frames is 5 pixels a frame, a slow drag too
// short to reach the next page; -700 over 100 is 7, still slow, but it ends nearer to the next
// page. 150 over 4 is 37.5, a flick that turns one page however short it is, except past the last
// page.
INSTANTIATE_TEST_SUITE_P(
    Drags, ShopSwipe,
    ::testing::Values(SwipeCase{"SlowShortDragSnapsBack", -300.0f, 60, 0, 0},
                      SwipeCase{"SlowLongDragSnapsToTheNearerNextPage", -700.0f, 100, 0, 1},
                      SwipeCase{"QuickFlickTurnsOnePage", -150.0f, 4, 0, 1},
                      SwipeCase{"QuickFlickBackTurnsOnePageBack", 150.0f, 4, 1, 0},
                      SwipeCase{"FlickPastTheLastPageStays", -150.0f, 4, 1, 1}),
    [](const ::testing::TestParamInfo<SwipeCase>& i) { return std::string(i.param.name); });

TEST_F(ShopPaging, PagesSitSideBySideAndTheDotsAndArrowsFollowThePage) {
    Open();
    const float width = shop->GetPage(0, 0)->pageUI->GetComponent<eng::RectTransform>()->rect().width;
    // Guards the position checks below: with a page that was not laid out, its width near zero,
    // they would prove little.
    ASSERT_GT(width, 500.0f);
    EXPECT_FLOAT_EQ(PagePosition(0), 0.0f);
    EXPECT_FLOAT_EQ(PagePosition(1), -(width + UIShop::kPageGap)) << "the next page one width and a gap on";
    EXPECT_TRUE(shop->GetPage(0, 1)->pageUI->gameObject().activeInHierarchy()) << "both pages in the strip";
    ASSERT_GE(shop->toggles.size(), 2u);
    EXPECT_TRUE(shop->toggles[0]->gameObject().activeSelf());
    EXPECT_TRUE(shop->toggles[1]->gameObject().activeSelf());
    for (size_t i = 2; i < shop->toggles.size(); ++i)
        EXPECT_FALSE(shop->toggles[i]->gameObject().activeSelf()) << "no dot beyond the page count";
    EXPECT_TRUE(shop->toggles[0]->isOn);
    EXPECT_FALSE(shop->toggles[1]->isOn);
    EXPECT_FALSE(Interactable(shop->leftPageArrow.get())) << "no page before the first";
    // An arrow with nowhere to go is faded out and made unpressable; its alpha is what shows this,
    // not its active state.
    EXPECT_NEAR(Alpha(shop->leftPageArrow.get()), 0.0f, 0.01f);
    EXPECT_TRUE(Interactable(shop->rightPageArrow.get()));

    Tap(shop->rightPageArrow.get());
    // Checked before any further frames are run, while the strip is still on its way.
    EXPECT_TRUE(shop->pagesAnimating()) << "the strip glides";
    EXPECT_FALSE(Interactable(shop->leftPageArrow.get())) << "both arrows step aside during the glide";
    EXPECT_FALSE(Interactable(shop->rightPageArrow.get()));
    // The page number changes when the glide starts, not when it ends.
    EXPECT_EQ(shop->currentPage, 1);
    Frames(40);
    EXPECT_FLOAT_EQ(shop->StripX(), PagePosition(1));
    EXPECT_TRUE(shop->toggles[1]->isOn);
    EXPECT_FALSE(shop->toggles[0]->isOn);
    EXPECT_TRUE(Interactable(shop->leftPageArrow.get()));
    EXPECT_NEAR(Alpha(shop->leftPageArrow.get()), 1.0f, 0.01f);
    EXPECT_FALSE(Interactable(shop->rightPageArrow.get())) << "no page after the last";
    EXPECT_NEAR(Alpha(shop->rightPageArrow.get()), 0.0f, 0.01f);

    // A category of one page: no dots, both arrows away; the strip starts over at its first page.
    shop->ChangeCategory(1, false);
    Frames(30);
    EXPECT_EQ(shop->currentPage, 0);
    // The category before was left on its second page, so this shows that the strip's offset is
    // not carried over.
    EXPECT_FLOAT_EQ(shop->StripX(), 0.0f);
    for (auto& dot : shop->toggles) EXPECT_FALSE(dot->gameObject().activeSelf());
    EXPECT_FALSE(Interactable(shop->leftPageArrow.get()));
    EXPECT_FALSE(Interactable(shop->rightPageArrow.get()));
    EXPECT_FALSE(shop->GetPage(0, 1)->pageUI->gameObject().activeInHierarchy())
        << "other categories' pages go";
}

TEST_F(ShopPaging, ACategoryToComeShowsASoonTabThatDoesNothing) {
    auto catalogue = Catalogue();
    UIShop::ShopCategory vehicles;
    vehicles.categoryName = "vehicles";
    vehicles.disabled = true;
    catalogue.insert(catalogue.begin() + 1, vehicles);
    Open(std::move(catalogue));
    // shopTabs has an entry for each category, including the one to come, so its index is the
    // category's index. tabs leaves the disabled one out, and its indexes after that point are one
    // lower.
    ASSERT_EQ(shop->shopTabs.size(), 4u);
    EXPECT_EQ(shop->tabs.size(), 3u) << "only the open categories' tabs are listed";
    UIShopTab* soon = shop->shopTabs[1].get();
    for (auto& title : soon->tabTitles) EXPECT_EQ(title->text, "Soon");
    EXPECT_FALSE(soon->button->interactable);
    EXPECT_TRUE(soon->button->gameObject().activeSelf()) << "the normal look";
    EXPECT_FALSE(soon->activeTab->activeSelf());
    Tap(soon->button.get());
    EXPECT_EQ(shop->currentCategory, 0);

    Tap(shop->shopTabs[2]->button.get());
    // Counting only the open tabs would give 1 here, which is the disabled category.
    EXPECT_EQ(shop->currentCategory, 2) << "the tab after it opens its own category";
    for (size_t t = 0; t < shop->shopTabs.size(); ++t) {
        UIShopTab* tab = shop->shopTabs[t].get();
        // Each tab shows exactly one of its two looks: the active one at index 2, the normal
        // button elsewhere, the "Soon" tab included.
        EXPECT_EQ(tab->activeTab->activeSelf(), t == 2) << t;
        EXPECT_EQ(tab->button->gameObject().activeSelf(), t != 2) << t;
    }
    EXPECT_EQ(shop->shopTabs[2]->tabTitles[0]->text, "CHARACTERS");
    EXPECT_EQ(shop->shopTabs[2]->tabTitles[1]->text, "CHARACTERS");
}

// The buy area of a page: which parts show and which call for attention.
struct BuyAreaCase {
    const char* name;
    Buttons type;
    bool allOwned;  // nothing left to buy with coins on the page
    int balance;
    bool areaShown;
    bool lockedTextShown;
    bool moneysVideoShown, skinVideoShown;
    bool buyCallsForAttention;  // else the video buttons do
};

class ShopBuyArea : public ShopPaging, public ::testing::WithParamInterface<BuyAreaCase> {};

TEST_P(ShopBuyArea, FollowsThePageAndTheBalance) {
    const BuyAreaCase& c = GetParam();
    auto catalogue = Catalogue();
    // Set while the catalogue is still the test's own, because Open moves it into the shop.
    catalogue[0].pages[0].buttonsType = c.type;
    wallet.balance = c.balance;
    Open(std::move(catalogue));
    // Unlocking comes before UpdateButtons, so the area is worked out from a page with nothing
    // left to buy.
    if (c.allOwned) shop->UnlockAll();
    shop->UpdateButtons();
    Frames(30);  // the locked text's fade
    // Compared exactly, as the group is expected at full or zero alpha, while the locked text
    // fades and gets a tolerance.
    EXPECT_EQ(shop->buttonGroup->alpha, c.areaShown ? 1.0f : 0.0f);
    EXPECT_EQ(shop->buttonGroup->interactable, c.areaShown);
    EXPECT_NEAR(shop->lockedText->color.a, c.lockedTextShown ? 1.0f : 0.0f, 0.01f);
    if (c.type != Buttons::Hidden) {
        // These are the buttons' own active flags, which follow the page's type and not whether
        // the area can be seen. With everything owned, the skin video button is still active
        // inside a group whose alpha is 0.
        EXPECT_EQ(shop->watchADButton->gameObject().activeSelf(), c.moneysVideoShown);
        EXPECT_EQ(shop->videoSkinButton->gameObject().activeSelf(), c.skinVideoShown);
    }
    // The price and the calls for attention matter only where the player can see the area.
    if (!c.areaShown || c.type == Buttons::Hidden) return;
    EXPECT_EQ(shop->priceText->text, "200") << "the second price: one item is owned";
    EXPECT_EQ(shop->buyButton->isPlaying, c.buyCallsForAttention);
    EXPECT_EQ(shop->buyButton->button->interactable, c.buyCallsForAttention) << "no buying on credit";
    // Exactly one video button is shown in the cases that get this far, so the other one needs no
    // check.
    UIPerfectButton* video = c.moneysVideoShown ? shop->watchADButton.get() : shop->videoSkinButton.get();
    EXPECT_EQ(video->isPlaying, !c.buyCallsForAttention);
    EXPECT_TRUE(video->button->interactable) << "the video stays pressable";
}

// The last two cases stand on both sides of the price of 200: with 199 coins the video button
// plays and the buy button cannot be pressed, with 200 the buy button plays and can be.
INSTANTIATE_TEST_SUITE_P(
    Pages, ShopBuyArea,
    ::testing::Values(BuyAreaCase{"HiddenPageShowsItsLockedTextOnly", Buttons::Hidden, false, 500, false,
                                  true, false, false, false},
                      BuyAreaCase{"MoneysPageOffersCoinsForAVideo", Buttons::FreeMoneysAD, false, 500, true,
                                  false, true, false, true},
                      BuyAreaCase{"SkinPageOffersASkinForAVideo", Buttons::FreeSkinAD, false, 500, true,
                                  false, false, true, true},
                      BuyAreaCase{"NothingLeftToBuyHidesTheArea", Buttons::FreeSkinAD, true, 500, false,
                                  false, false, true, false},
                      BuyAreaCase{"BelowThePriceTheVideosCallForAttention", Buttons::FreeSkinAD, false, 199,
                                  true, false, false, true, false},
                      BuyAreaCase{"AtThePriceTheBuyButtonCallsForAttention", Buttons::FreeMoneysAD, false,
                                  200, true, false, true, false, true}),
    [](const ::testing::TestParamInfo<BuyAreaCase>& i) { return std::string(i.param.name); });

TEST_F(ShopPaging, TheCustomButtonTakesTheBuyAreasPlaceAndAHiddenPageNeverGetsItBack) {
    auto catalogue = Catalogue();
    catalogue[0].pages[0].buttonsType = Buttons::Hidden;
    Open(std::move(catalogue));
    int pressed = 0;
    // The action writes to a local of the test by reference, so that local has to live as long as
    // the button may call it.
    shop->RequestCustomButton([&] { ++pressed; });
    Frames(30);
    eng::Button* custom = shop->customEventButton.get();
    ASSERT_TRUE(custom->gameObject().activeSelf());
    EXPECT_NEAR(custom->transform().localScale().x, 1.0f, 0.1f) << "grown in";
    EXPECT_NEAR(shop->lockedText->color.a, 0.0f, 0.01f);
    Tap(custom);
    EXPECT_EQ(pressed, 1);

    shop->HideCustomButton();
    // Three frames fall within the fade, so the button must still be active; after 40 more it must
    // be gone.
    Frames(3);
    EXPECT_TRUE(custom->gameObject().activeSelf()) << "it fades out first";
    Frames(40);
    EXPECT_FALSE(custom->gameObject().activeSelf());
    EXPECT_NEAR(shop->lockedText->color.a, 1.0f, 0.01f) << "the locked text is back";
    EXPECT_EQ(shop->buttonGroup->alpha, 0.0f) << "a Hidden page never shows the buy area";
    EXPECT_FALSE(shop->buttonGroup->interactable);
    // Pressing the spot again shows that the hidden button no longer reaches the action: the count
    // stays at 1.
    Tap(custom);
    EXPECT_EQ(pressed, 1) << "its action went with it";
}

}  // namespace

namespace {

TEST_F(ShopPaging, TheBuyEffectBurstsFromTheSlotOfTheItemBought) {
    wallet.balance = 1000;
    Open();
    shop->SwipePage(0);
    Frames(20);
    Tap(shop->buyButton.get());
    for (int i = 0; i < 600 && shop->isRunning; ++i) Frames(1);
    // The loop also ends after 600 frames, so this tells a finished purchase from one that got
    // stuck.
    ASSERT_FALSE(shop->isRunning);
    UIShopSlot* bought = shop->GetSelectedItem(0);
    ASSERT_NE(bought, nullptr);
    ASSERT_NE(bought->item->GetName(), "gun_default") << "the purchase selects what it bought";
    UIParticleBurst* burst = shop->selectEffect.get();
    ASSERT_NE(burst, nullptr);
    // Checked before more frames are run, while the burst's pieces still exist.
    EXPECT_GT(burst->pieceCount(), 0) << "the burst is in the air";
    // Brings the rectangles up to date before their screen bounds are read and compared.
    ui->Layout();
    const eng::ClipRectF from = burst->GetComponent<eng::RectTransform>()->ScreenBounds();
    const eng::ClipRectF slot = bought->GetComponent<eng::RectTransform>()->ScreenBounds();
    // Centres are compared, not edges, since the burst and the slot need not be the same size; 3
    // pixels of difference are allowed on each axis.
    EXPECT_NEAR(from.x + from.width * 0.5f, slot.x + slot.width * 0.5f, 3.0f);
    EXPECT_NEAR(from.y + from.height * 0.5f, slot.y + slot.height * 0.5f, 3.0f);
}

}  // namespace
