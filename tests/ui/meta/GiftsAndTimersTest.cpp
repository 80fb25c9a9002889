// The reward screens as shipped: the money gift and the skin gift pressed through the canvas hit test, and
// the timer list with its saved text.
#include <gtest/gtest.h>

#include <cmath>

#include "core/User.h"
#include "core/Utilities.h"
#include "tests/ui/meta/MetaTestSupport.h"
#include "ui/UICounter.h"
#include "ui/UICounterManager.h"
#include "ui/UIEffects.h"
#include "ui/UIGift.h"
#include "ui/UIGiveSkin.h"
#include "ui/UIKeys.h"
#include "ui/UIMoneys.h"
#include "ui/UIPerfectButton.h"
#include "ui/UIShop.h"
#include "ui/UIShopSlot.h"

namespace {

using meta_test::MetaTest;

// Drives the reward popups and the timer list through the shipped screens and checks what the
// player ends up with: coins, owned skins, close callbacks and saved text. This fixture places the
// shop, its money display and both gifts around one wallet, while Timers further down builds a
// counter list by hand. A gift test opens a popup, presses a button with Tap, lets time pass with
// RealSeconds and then reads the state. The ad double answers inside the ShowRewarded call, so a
// test sets ads->reward before it presses.
class Gifts : public MetaTest {
protected:
    UIShop* shop = nullptr;
    UIMoneys* moneys = nullptr;
    UIGift* gift = nullptr;
    UIGiveSkin* giveSkin = nullptr;
    int closed = 0;

    void SetUp() override {
        MetaTest::SetUp();
        shop = Place<UIShop>("shop/screens/shop");
        moneys = Place<UIMoneys>("shop/screens/moneys");
        Place<UIKeys>("shop/screens/keys");
        gift = Place<UIGift>("shop/screens/gift");
        giveSkin = Place<UIGiveSkin>("shop/screens/give_skin");
        ASSERT_NE(Place<UIEffects>("shop/screens/meta_effects"), nullptr);
        ASSERT_TRUE(shop && moneys && gift && giveSkin);
        // The screens share the fixture's wallet, so a payment made through any of them shows in
        // wallet.balance.
        shop->currencyInterface = &wallet;
        moneys->currencyInterface = &wallet;
        gift->currencyInterface = &wallet;
        // The tests find items with GetItemSlot and GetSelectedItem, so the categories are loaded
        // here, once the wallet is in place.
        shop->PreloadAllCategories(1);
        Frames(2);
    }

    // A null wrapper is passed on as a null button, which Tap reports as a test failure instead of
    // a crash here.
    eng::Button* VideoButton(UIPerfectButton* b) const { return b ? b->button.get() : nullptr; }
    // A name without a slot counts as not owned.
    bool Owns(const std::string& name) const {
        UIShopSlot* s = shop->GetItemSlot(name);
        return s && s->item->unlocked;
    }
};

TEST_F(Gifts, MoneyGiftOpensOnEveryFifthWinAndItsVideoPaysWhatItShows) {
    EXPECT_FALSE(UIGift::OpenAfterWin(4, [this] { ++closed; }));
    EXPECT_FALSE(gift->gameObject().activeSelf());
    ASSERT_TRUE(UIGift::OpenAfterWin(5, [this] { ++closed; }));
    ASSERT_TRUE(gift->gameObject().activeSelf());
    // The amount may be anything from kMinMoneys to kMaxMoneys, both ends included, so the test
    // reads it from the gift and expects no fixed number.
    ASSERT_GE(gift->moneysCount, UIGift::kMinMoneys);
    ASSERT_LE(gift->moneysCount, UIGift::kMaxMoneys);
    EXPECT_EQ(gift->rubiesText->text, "+" + std::to_string(gift->moneysCount));
    // "No thanks" only becomes pressable after 3 s.
    EXPECT_FALSE(gift->noThanks->interactable);

    // Copied before the press, so the later balance checks compare with the amount the player was
    // shown, whatever happens to the field.
    const int promised = gift->moneysCount;
    Tap(VideoButton(gift->adButton.get()));
    ASSERT_EQ(ads->placements.size(), 1u);
    EXPECT_EQ(ads->placements[0], gift->gameObject().name()) << "the gift's placement is its object's name";
    EXPECT_EQ(wallet.balance, 0) << "the coins come when the present opens, after its delay";
    // The wait is taken from the gift's own showDelay, so it follows a change of the template. The
    // extra 0.1 s puts the check just past the payment.
    RealSeconds(gift->showDelay + 0.1);
    EXPECT_EQ(wallet.balance, promised);
    // Paying and closing are separate steps: the coins are in the wallet while the gift is still
    // open.
    EXPECT_EQ(closed, 0);
    RealSeconds(3.0 + 0.7);
    EXPECT_FALSE(gift->gameObject().activeSelf()) << "the opened gift closes by itself";
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(wallet.balance, promised) << "paid exactly once";
}

TEST_F(Gifts, MoneyGiftVideoNotRewardedClosesItWithoutCoins) {
    // Set before the press, because the answer comes back during it.
    ads->reward = false;
    ASSERT_TRUE(UIGift::OpenAfterWin(10, [this] { ++closed; }));
    Tap(VideoButton(gift->adButton.get()));
    RealSeconds(1.0);
    EXPECT_FALSE(gift->gameObject().activeSelf());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(wallet.balance, 0);
}

TEST_F(Gifts, MoneyGiftNoThanksAfterThreeSecondsClosesItEmptyHanded) {
    ASSERT_TRUE(UIGift::OpenAfterWin(15, [this] { ++closed; }));
    // 3.2 s leaves a small margin over the 3 s for which the button stays locked.
    RealSeconds(3.2);
    ASSERT_TRUE(gift->noThanks->interactable);
    Tap(gift->noThanks.get());
    RealSeconds(0.8);
    EXPECT_FALSE(gift->gameObject().activeSelf());
    EXPECT_EQ(closed, 1);
    // No placement recorded means that the refusal took the path without a video.
    EXPECT_TRUE(ads->placements.empty());
    EXPECT_EQ(wallet.balance, 0);
}

TEST_F(Gifts, SkinGiftVideoGrantsEverySkinAndClosesByItself) {
    ISkin* pilot = shop->GetItemSlot("gunner_pilot")->item.get();
    ISkin* golden = shop->GetItemSlot("gun_golden")->item.get();
    ISkin* pistol = shop->GetSelectedItem(0)->item.get();  // owned already: the shop skips it
    // Set before EnableGift, which wraps the callback present at that moment.
    giveSkin->onScreenClose = [this] { ++closed; };
    // The golden gun comes first, and it is the one whose title is read below. The pistol is owned
    // from the start, so the list mixes new items with one that has nothing left to unlock.
    giveSkin->EnableGift({golden, pilot, pistol});
    ASSERT_TRUE(giveSkin->gameObject().activeSelf());
    EXPECT_EQ(giveSkin->skinName->text, "GOLDEN GUN") << "the player reads the item's title";
    EXPECT_FALSE(Owns("gun_golden"));

    Tap(VideoButton(giveSkin->adButton.get()));
    // Comparing the whole list checks the placement's name and that just one video was asked for.
    ASSERT_EQ(ads->placements, std::vector<std::string>{"ad_rewarded_get_skin"});
    RealSeconds(giveSkin->showDelay + 0.1);
    EXPECT_TRUE(Owns("gun_golden"));
    EXPECT_TRUE(Owns("gunner_pilot"));
    EXPECT_TRUE(giveSkin->opened);
    EXPECT_EQ(shop->GetSelectedItem(0)->item->GetName(), "gun_pistol") << "a gift is owned, not put on";
    // Item names are saved with a comma after each, so searching with the comma keeps a longer
    // name that starts the same way from matching.
    EXPECT_NE(eng::Prefs::GetString("ShopData_weapons").find("gun_golden,"), std::string::npos)
        << "the gift is saved at once";
    RealSeconds(2.2 + 0.5);
    EXPECT_FALSE(giveSkin->gameObject().activeSelf());
    EXPECT_EQ(closed, 1);
}

TEST_F(Gifts, SkinGiftVideoNotRewardedKeepsTheGiftWaitingWithItsButtons) {
    ads->reward = false;
    ISkin* pilot = shop->GetItemSlot("gunner_pilot")->item.get();
    giveSkin->EnableGift({pilot});
    Tap(VideoButton(giveSkin->adButton.get()));
    RealSeconds(1.0);
    EXPECT_TRUE(giveSkin->gameObject().activeSelf());
    EXPECT_FALSE(Owns("gunner_pilot"));
    // The refusal leaves the gift open, so its buttons have to work again or the second Tap below
    // could not get through.
    EXPECT_TRUE(giveSkin->buttonCanvas->interactable);
    ads->reward = true;
    Tap(VideoButton(giveSkin->adButton.get()));
    RealSeconds(giveSkin->showDelay + 0.1);
    EXPECT_TRUE(Owns("gunner_pilot")) << "the second try pays";
}

// The gift wraps the close callback for its own clean-up and puts it back when it closes: shown and
// refused twice, the caller's callback (with captures of its own) runs once per close, never after it was
// replaced.
TEST_F(Gifts, SkinGiftShownTwiceCallsTheCallersCloseOncePerClose) {
    ISkin* pilot = shop->GetItemSlot("gunner_pilot")->item.get();
    std::vector<std::string> closes;
    // The callback keeps its own copy of this text. Comparing what it pushes with the original
    // shows that the captures survive being wrapped and put back.
    const std::string who = "the caller of the skin gift, long enough to live on the heap";
    giveSkin->onScreenClose = [&closes, who] { closes.push_back(who); };
    // The round number is also the expected count of closes, so a wrapper left over from round 1
    // that called the callback again would break the size check.
    for (int round = 1; round <= 2; ++round) {
        giveSkin->EnableGift({pilot});
        ASSERT_TRUE(giveSkin->gameObject().activeSelf());
        RealSeconds(3.1);  // "no thanks" becomes pressable after 3 s
        ASSERT_TRUE(giveSkin->noThanks->interactable);
        Tap(giveSkin->noThanks.get());
        RealSeconds(1.0);
        EXPECT_FALSE(giveSkin->gameObject().activeSelf());
        ASSERT_EQ(closes.size(), static_cast<size_t>(round));
        EXPECT_EQ(closes.back(), who);
    }
    // Checked first because calling an empty std::function throws. The direct call then adds one
    // entry to the two from the rounds.
    ASSERT_TRUE(giveSkin->onScreenClose);
    giveSkin->onScreenClose();
    EXPECT_EQ(closes.size(), 3u) << "what is left after the second close is the caller's own callback";
}

TEST_F(Gifts, SkinGiftWithNothingToGiveClosesAtOnce) {
    giveSkin->onScreenClose = [this] { ++closed; };
    // The only entry is null, so there is nothing to show. The callback still runs, and within
    // this call, so a caller waiting for the close is not left hanging.
    giveSkin->EnableGift({nullptr});
    EXPECT_FALSE(giveSkin->gameObject().activeSelf());
    EXPECT_EQ(closed, 1);
}

// ---- timers ----

class Timers : public MetaTest {
protected:
    UICounterManager* counters = nullptr;
    User* hub = nullptr;
    // Names in the order the timers finished. Tests compare the whole list, so an extra completion
    // fails them too.
    std::vector<std::string> completed;

    void SetUp() override {
        MetaTest::SetUp();
        // The flag is static and outlives the world, so it is cleared here and again in TearDown
        // to keep one test from affecting the next.
        UICounterManager::countersEnabled = false;
        // The batch lives until the end of this method, so the entries below are added while it is
        // still open.
        eng::World::CreationBatch batch(world());
        hub = world().CreateGameObject("Hub")->AddComponent<User>();
        eng::RectTransform* r = eng::CreateUiObject(world(), "Timers", canvasRoot);
        r->StretchToParent();
        counters = r->gameObject().AddComponent<UICounterManager>();
        auto entry = [this](const char* name, CounterData::CountType type, float total) {
            CounterData d;
            d.timerName = name;
            d.timerCountType = type;
            d.timeTotal = total;
            // Each callback holds its own copy of the name, since the entry is copied into
            // timersData.
            d.onTimerComplete = [this, n = std::string(name)] { completed.push_back(n); };
            counters->timersData.push_back(d);
        };
        entry("bonus", CounterData::CountType::realtime, 5.0f);
        entry("chest", CounterData::CountType::timestamp, 600.0f);
        // The position matters: ManualCountTimer finds this entry by its index, 2.
        entry("kills", CounterData::CountType::manual, 3.0f);
    }

    void TearDown() override {
        UICounterManager::countersEnabled = false;
        MetaTest::TearDown();
    }

    // Rounded down to whole seconds, so the stamp can be up to one second older than asked. Tests
    // that compute with it allow for that.
    static std::string StampSecondsAgo(double seconds) {
        return std::to_string(static_cast<long long>(std::floor(Utilities::GetTimestamp() - seconds)));
    }
};

TEST_F(Timers, RealTimeTimerCountsDownOnItsRowAndCompletes) {
    counters->InitializeTimer();
    // The second argument replaces the entry's own 5 s, hence 00:03 on the row.
    counters->RunTimer("bonus", 3.0f);
    CounterData* d = counters->Find("bonus");
    ASSERT_NE(d->_UITimer.get(), nullptr);
    EXPECT_EQ(d->_UITimer->timerTimeText->text, "00:03");
    EXPECT_EQ(d->_UITimer->timerNameText->text, "bonus");
    RealSeconds(1.5);
    EXPECT_NEAR(d->timeEstimated, 1.5f, 0.05f);
    EXPECT_EQ(d->_UITimer->timerTimeText->text, "00:02") << "whole seconds left, rounded up";
    // 1.5 + 1.6 = 3.1 s, just past the 3 s of the run.
    RealSeconds(1.6);
    EXPECT_EQ(completed, std::vector<std::string>{"bonus"});
    EXPECT_FALSE(d->timerActivated);
    EXPECT_TRUE(counters->timers.empty());
    Frames(1);
    EXPECT_EQ(d->_UITimer.get(), nullptr) << "the row goes with the finished timer";
}

TEST_F(Timers, SavedTimersComeBackAndAStampedOneLosesTheTimeTheGameWasClosed) {
    counters->InitializeTimer();
    counters->RunTimer("bonus");  // 5 s, real time only
    counters->RunTimer("chest", 500.0f);
    // Raising the hub's save event makes the list write its text without pausing or quitting.
    hub->onApplicationSaved.Raise();
    const std::string text = eng::Prefs::GetString(UICounterManager::kCountersKey);
    const std::string now = StampSecondsAgo(0);
    // A record is name+seconds+stamp with a closing slash. The stamp is not compared, as it
    // depends on the clock.
    EXPECT_EQ(text.substr(0, 8), "bonus+5+");
    EXPECT_NE(text.find("/chest+500+"), std::string::npos) << text;
    EXPECT_EQ(text.back(), '/');

    // Saved 120 s before the end of a stamped timer, reloaded 200 s later: it finishes at once. A real-time
    // timer keeps its seconds whatever the stamp; a record of fewer than 3 pieces and an unknown name are
    // skipped.
    counters->FinishAllActiveTimers();
    // Drops the names reported so far, so the list below holds only what the reload completes.
    completed.clear();
    eng::Prefs::SetString(UICounterManager::kCountersKey, "chest+120+" + StampSecondsAgo(200) +
                                                              "/broken+4/bonus+4+" + StampSecondsAgo(1000) +
                                                              "/ghost+9+" + now + "/");
    // A second call on the same list reads the text again, in place of a restart. For the chest
    // 120 - 200 = -80 s are left, so it is over.
    counters->InitializeTimer();
    Frames(1);
    EXPECT_EQ(completed, std::vector<std::string>{"chest"});
    CounterData* bonus = counters->Find("bonus");
    EXPECT_TRUE(bonus->timerActivated);
    EXPECT_NEAR(bonus->timeEstimated, 4.0f, 0.1f);
    // Only the bonus still runs: the chest has finished and the other two records started nothing.
    EXPECT_EQ(counters->timers.size(), 1u);
}

TEST_F(Timers, StampedTimerReloadedInTimeKeepsWhatIsLeft) {
    eng::Prefs::SetString(UICounterManager::kCountersKey, "chest+300+" + StampSecondsAgo(100) + "/");
    counters->InitializeTimer();
    CounterData* chest = counters->Find("chest");
    ASSERT_TRUE(chest->timerActivated);
    // 300 - 100 = 200 s, or 03:20. The seconds may already have moved on, so only the minutes are
    // compared below.
    EXPECT_NEAR(chest->timeEstimated, 200.0f, 1.5f);
    EXPECT_EQ(chest->_UITimer->timerTimeText->text.substr(0, 2), "03") << "shown as minutes and seconds";
}

TEST_F(Timers, ManualCountShowsLevelsAndFinishesAtItsTotal) {
    counters->InitializeTimer();
    counters->RunTimer("kills", 0.0f);
    CounterData* kills = counters->Find("kills");
    EXPECT_EQ(kills->_UITimer->timerTimeText->text, "LVL 0/3");
    RealSeconds(2.0);
    EXPECT_FLOAT_EQ(kills->timeEstimated, 0.0f) << "a manual count does not run on time";
    counters->ManualCountTimer(2.0f, 2);
    EXPECT_EQ(kills->_UITimer->timerTimeText->text, "LVL 2/3");
    // Index 7 lies beyond the three entries, so the call has to leave the list alone.
    counters->ManualCountTimer(5.0f, 7);  // no such entry
    EXPECT_TRUE(completed.empty());
    // Reaching the total of 3 finishes the timer within the call, with no frame in between.
    counters->ManualCountTimer(3.0f, 2);
    EXPECT_EQ(completed, std::vector<std::string>{"kills"});
}

}  // namespace
