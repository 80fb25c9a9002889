// The wallet display and the interface effects as shipped: coin flights, label counts, the random pick
// flicker and the attention animation of call-to-action buttons, all on real time.
#include <gtest/gtest.h>

#include "engine/core/Time.h"
#include "engine/scene/Engine.h"
#include "engine/ui/IconFactory.h"
#include "tests/ui/meta/MetaTestSupport.h"
#include "ui/UIEffects.h"
#include "ui/UIFlyCoin.h"
#include "ui/UIMoneys.h"
#include "ui/UIPerfectButton.h"
#include "ui/UISelectableItem.h"

namespace {

using meta_test::MetaTest;

// One row of the table: a coin amount and the number of coin pictures expected for it.
struct PicturesCase {
    int coins, pictures;
};

class CoinPictures : public ::testing::TestWithParam<PicturesCase> {};

TEST_P(CoinPictures, FollowTheAmountInSteps) {
    EXPECT_EQ(UIEffects::CoinPictures(GetParam().coins), GetParam().pictures) << GetParam().coins << " coins";
}

// The rows sit on both sides of the steps: 9 coins give 9 pictures, 39 still give 10 while 40 give
// 15, and 499 still give 15 while 500 give 25. Zero and a negative amount give none.
INSTANTIATE_TEST_SUITE_P(Table, CoinPictures,
                         ::testing::Values(PicturesCase{0, 0}, PicturesCase{-5, 0}, PicturesCase{1, 1},
                                           PicturesCase{9, 9}, PicturesCase{10, 10}, PicturesCase{37, 10},
                                           PicturesCase{39, 10}, PicturesCase{40, 15}, PicturesCase{499, 15},
                                           PicturesCase{500, 25}, PicturesCase{600, 25}));

class CurrencyEffects : public MetaTest {
protected:
    UIMoneys* moneys = nullptr;
    UIEffects* effects = nullptr;
    eng::RectTransform* source = nullptr;

    // The base class sets up first, because Place, the wallet and canvasRoot are used right after
    // it. A failed assert here keeps the test body from running, so the tests use both screens
    // without a null check.
    void SetUp() override {
        MetaTest::SetUp();
        moneys = Place<UIMoneys>("shop/screens/moneys");
        effects = Place<UIEffects>("shop/screens/meta_effects");
        ASSERT_TRUE(moneys && effects);
        // Connected before the two frames below, so those frames already run with the test's
        // wallet.
        moneys->currencyInterface = &wallet;
        source = eng::CreateUiObject(world(), "Prize", canvasRoot);
        source->SetFixed(eng::Vec2{0.5f}, eng::Vec2{200.0f, 100.0f}, eng::Vec2{0.0f, -300.0f});
        // The object is both the place coins fly from and, through this text, a prize label that
        // tests fetch with GetComponent.
        source->gameObject().AddComponent<eng::Text>()->text = "0";
        Frames(2);
    }

    // Entry 0 is where updates for MoneyType::MainCurrency are expected to appear.
    eng::Text* Amount() const { return moneys->moneyTypes[0].text.get(); }
};

TEST_F(CurrencyEffects, CoinFlightsLaunchTheirPicturesOneEveryHundredthOfASecond) {
    struct Flight {
        int coins, pictures;
    };
    // At one picture per hundredth of a second, 25 pictures need about 0.25 s, so half a second
    // lets each flight launch completely before the next one is counted.
    for (Flight f : {Flight{37, 10}, Flight{600, 25}, Flight{0, 0}}) {
        // The counter keeps running across flights, so each check uses the difference.
        const int before = effects->launchedCoins();
        moneys->FlyMoneys(source, f.coins, MoneyType::MainCurrency);
        RealSeconds(0.5);
        EXPECT_EQ(effects->launchedCoins() - before, f.pictures) << f.coins << " coins";
    }
}

TEST_F(CurrencyEffects, WalletDisplayCountsToTheNewAmountAndAnUnchangedAmountDoesNotRestartIt) {
    EXPECT_EQ(Amount()->text, "0") << "the first update writes the amount at once";
    wallet.balance = 1000;
    moneys->UpdateMoneyText(true, MoneyType::MainCurrency, 1.0f);
    RealSeconds(0.5);
    const int halfway = std::stoi(Amount()->text);
    // Half of a one-second count from 0 to 1000 is about 500; the wide bounds leave room for frame
    // steps.
    EXPECT_GT(halfway, 300);
    EXPECT_LT(halfway, 700);
    moneys->UpdateMoneyText(true, MoneyType::MainCurrency, 1.0f);  // the same amount
    Frames(1);
    // A jump would read 1000 and break this bound; a restart from 0 would fall below halfway in
    // the next check.
    EXPECT_LT(std::stoi(Amount()->text), 800) << "the running count goes on, it does not jump or restart";
    EXPECT_GE(std::stoi(Amount()->text), halfway);
    // This is 1.1 s after the first call but only 0.6 s after the second, so reaching 1000 also
    // shows that the second call did not begin a new one-second count.
    RealSeconds(0.6);
    EXPECT_EQ(Amount()->text, "1000");
    // The explicit value wins over the balance: the label shows 250 while the wallet still holds
    // 1000.
    moneys->UpdateMoneyText(false, MoneyType::MainCurrency, 1.0f, 250);
    EXPECT_EQ(Amount()->text, "250") << "without a count the label shows the value at once";
}

TEST_F(CurrencyEffects, FlownCoinsReachTheDisplayOneSecondLater) {
    eng::Text* label = source->gameObject().GetComponent<eng::Text>();
    label->text = "120";
    // The balance is set by hand before the flight, and the display has to end on this same 120.
    wallet.balance = 120;
    moneys->FlyMoneys(label, 120, MoneyType::MainCurrency);
    RealSeconds(0.4);
    EXPECT_EQ(label->text, "0") << "the prize label counts down to 0 over 0.3 s";
    EXPECT_EQ(Amount()->text, "0") << "the display waits for the coins";
    // Together with the 0.4 s above this makes 2.3 s, enough for the one-second wait and the count
    // that follows it.
    RealSeconds(0.8 + 1.1);
    EXPECT_EQ(Amount()->text, "120");
}

TEST_F(CurrencyEffects, APictureSendsItsCoinsToTheWalletDisplay) {
    auto* picture = source->gameObject().AddComponent<eng::UiImage>();
    picture->sprite = eng::IconFactory::Get("gem");
    auto* fly = source->gameObject().AddComponent<UIFlyCoin>();
    fly->image = picture;
    wallet.balance = 45;
    const int before = effects->launchedCoins();
    fly->FlyCoins(45);
    RealSeconds(0.8);
    // 45 coins lie in the step that starts at 40, hence 15 pictures.
    EXPECT_EQ(effects->launchedCoins() - before, 15);
    EXPECT_EQ(Amount()->text, "0") << "the display waits until the coins are nearly there";
    // The display still reads 0 at 0.8 s and must be finished by 1.95 s, so the whole count has to
    // fit between the two.
    RealSeconds(0.1 + 1.05);
    EXPECT_EQ(Amount()->text, "45");
}

TEST_F(CurrencyEffects, TextCounterShowsTextsAroundTheRoundedValueAndEndsOnTheTarget) {
    eng::Text* label = source->gameObject().GetComponent<eng::Text>();
    // The text behind the number is passed before the text in front of it: " pts" follows the
    // value and "x" precedes it.
    effects->TextCounter(label, 0.0f, 10.0f, 0.5f, " pts", "x");
    RealSeconds(0.25);
    EXPECT_EQ(label->text.substr(0, 1), "x");
    EXPECT_EQ(label->text.substr(label->text.size() - 4), " pts");
    RealSeconds(0.3);
    EXPECT_EQ(label->text, "x10 pts");
}

// A tile that records when it was lit.
class CountingItem : public UISelectableItem {
public:
    // While this is null, highlights are not recorded.
    std::vector<double>* log = nullptr;
    using UISelectableItem::HighlightSlot;
    // The using-declaration above keeps other overloads of the base visible, which this override
    // would hide. The base version is not called, so lighting a tile does nothing but store the
    // time.
    void HighlightSlot() override {
        if (log) log->push_back(world().engine()->time().realtimeSinceStartup());
    }
};

TEST_F(CurrencyEffects, PickFlickerSlowsDownAndEndsAtTheEndOfAPassOnceItHasReachedItsLongestPause) {
    std::vector<double> lit;
    std::vector<UISelectableItem*> items;
    for (int i = 0; i < 3; ++i) {
        auto* item =
            eng::CreateUiObject(world(), "Tile", canvasRoot)->gameObject().AddComponent<CountingItem>();
        // The tiles share one log, so it holds the highlights of all three in the order they
        // happened.
        item->log = &lit;
        items.push_back(item);
    }
    const double start = time().realtimeSinceStartup();
    double ended = -1.0;
    effects->PlayRandomItemsPickAnimation(
        items, [&] { ended = time().realtimeSinceStartup(); }, 0.5f, 0.5f, 2.0f, eng::Ease::InSine);
    // The frame limit turns a flicker that never ends into a failed assert instead of an endless
    // loop; ended stays at -1 until the callback runs.
    for (int i = 0; i < 600 && ended < 0.0; ++i) Frames(1);
    ASSERT_GE(ended, 0.0) << "the flicker ends";
    // Two passes of three tiles at least, so the first and last pauses compared below are
    // different ones.
    ASSERT_GE(lit.size(), 6u);
    EXPECT_EQ(lit.size() % 3, 0u) << "it always finishes a whole pass";
    // 3 items × 0.5 s reach the longest pause after 1.5 s; the pass running then is the last one.
    EXPECT_GE(ended - start, 1.5);
    // A last pass may begin just before 1.5 s and take three pauses of up to 0.5 s, which gives
    // 3.0 s, plus 0.1 s for frame steps.
    EXPECT_LE(ended - start, 1.5 + 3 * 0.5 + 0.1);
    EXPECT_LT(lit[1] - lit[0], lit.back() - lit[lit.size() - 2]) << "the pauses grow";
    EXPECT_LT(lit[1] - lit[0], 0.2);
}

TEST_F(CurrencyEffects, AttentionAnimationOnAPlayingButtonOnlyChangesWhetherItCanBePressed) {
    eng::RectTransform* r = eng::CreateUiObject(world(), "Cta", canvasRoot);
    r->sizeDelta = eng::Vec2{400.0f, 150.0f};
    r->gameObject().AddComponent<eng::UiImage>();
    eng::Button* button = r->gameObject().AddComponent<eng::Button>();
    UIPerfectButton* cta = nullptr;
    {
        eng::World::CreationBatch batch(world());
        cta = r->gameObject().AddComponent<UIPerfectButton>();
    }
    ASSERT_EQ(cta->button.get(), button) << "the button is found on its own object";
    ASSERT_TRUE(cta->isPlaying) << "it plays when created";
    RealSeconds(0.5);
    EXPECT_NE(r->transform().localScale().x, 1.0f) << "the bounce runs";
    // Switched off by hand while the animation runs, so that the next call has something to
    // change.
    button->interactable = false;
    cta->PlayAnimation(true);
    EXPECT_TRUE(button->interactable);
    EXPECT_TRUE(cta->isPlaying);
    cta->StopAnimation(true);
    EXPECT_FALSE(cta->isPlaying);
    EXPECT_FALSE(button->interactable);
    EXPECT_FLOAT_EQ(r->transform().localScale().x, 1.0f) << "back to the scale it had";
    // A second look after half a second would catch a bounce that is still writing the scale.
    RealSeconds(0.5);
    EXPECT_FLOAT_EQ(r->transform().localScale().x, 1.0f) << "stopped for good";
    cta->Restart();
    EXPECT_TRUE(cta->isPlaying);
    EXPECT_TRUE(button->interactable);
}

}  // namespace
