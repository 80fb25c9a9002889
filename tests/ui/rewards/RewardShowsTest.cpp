// The reward shows as shipped (the lottery, the fortune wheel, the roulette), pressed through the canvas hit
// test: what each one credits, and that none of them traps the player, indexes past its balls or leaves the
// game slowed.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/ui/Text.h"
#include "shooting/TimeManager.h"
#include "tests/ui/meta/MetaTestSupport.h"
#include "ui/RewardWidgets.h"
#include "ui/UIFortuneWheel.h"
#include "ui/UILottery.h"
#include "ui/UIRoulette.h"
#include "ui/UIShop.h"
#include "ui/UIShopItem.h"
#include "ui/UIShopSlot.h"

namespace {

using meta_test::MetaTest;

// A wallet with both currencies.
class TwoCurrencyWallet : public ICurrency {
public:
    int coins = 0, gems = 0;
    // Any type other than MainCurrency counts as gems, and so do the two methods below, so a
    // credit in the wrong currency shows up in the other counter.
    int GetMoneys(bool, MoneyType type) override { return type == MoneyType::MainCurrency ? coins : gems; }
    void AddMoneys(int value, bool, MoneyType type, float) override {
        (type == MoneyType::MainCurrency ? coins : gems) += value;
    }
    void RemoveMoneys(int value, bool, MoneyType type, float) override {
        int& v = type == MoneyType::MainCurrency ? coins : gems;
        // The balance stops at zero: taking 8 from 5 leaves 0, so an overspend is neither refused
        // nor seen as a negative number.
        v = std::max(0, v - value);
    }
};

// Common ground of the three shows: a loaded shop to win items from, a physics world for the
// lottery's balls, and the time scale put back to 1 around each test.
class RewardShows : public MetaTest {
protected:
    UIShop* shop = nullptr;
    // Separate from the base's wallet, which the shop uses. The wheel and the roulette pay into
    // this one, so the amounts read back are theirs alone.
    TwoCurrencyWallet purse;
    // Raised by each show's closing callback. Tests compare it with an exact number, so a callback
    // run twice fails just as a missing one does.
    int closed = 0;

    void SetUp() override {
        MetaTest::SetUp();
        eng::PhysicsSettings physics =
            eng::PhysicsSettings::LoadFromFile(eng::PhysicsSettings::DefaultPath());
        // The layer names are applied before the world is built from the same settings, and both
        // come before a show is placed, as the lottery's balls need a physics world.
        physics.ApplyLayerNames();
        engine.AddModule<eng::PhysicsWorld>(physics);
        // The scale is static and outlives a test, so it is set here as well as in TearDown.
        TimeManager::SetTimescale(1.0f);
        shop = Place<UIShop>("shop/screens/shop");
        ASSERT_NE(shop, nullptr);
        shop->currencyInterface = &wallet;
        shop->PreloadAllCategories(1);
        Frames(2);
    }
    void TearDown() override {
        // A test that stops at a failed assertion may still be in slow motion; without this the
        // next one would inherit it.
        TimeManager::SetTimescale(1.0f);
        MetaTest::TearDown();
    }

    // False also for a name the shop has no slot for, so a prize unknown to the shop fails the
    // check instead of crashing it.
    bool Owns(const std::string& name) const {
        UIShopSlot* s = shop->GetItemSlot(name);
        return s && s->item && s->item->unlocked;
    }
    // Every gun of the shop but the first `keep` still locked ones becomes the player's.
    void OwnAllGunsBut(int keep) {
        for (UIShopSlot* s : shop->GetCategorySlots(UILottery::kSkinsCategory))
            if (s->item && !s->item->unlocked) {
                // Only locked guns use up `keep`. With five locked guns and keep = 3, the first
                // three in slot order are passed over and the last two bought.
                if (keep > 0) {
                    --keep;
                    continue;
                }
                shop->BuyInstant(s->item->GetName(), false, "test");
            }
    }
    // Names come in slot order, so two snapshots can be compared as whole vectors. Tests take one
    // before a show and count afterwards which of its names are owned.
    std::vector<std::string> LockedGuns() const {
        std::vector<std::string> out;
        for (UIShopSlot* s : shop->GetCategorySlots(UILottery::kSkinsCategory))
            if (s->item && !s->item->unlocked) out.push_back(s->item->GetName());
        return out;
    }
};

// ---- the lottery ----

class Lottery : public RewardShows {
protected:
    UILottery* lottery = nullptr;
    void SetUp() override {
        RewardShows::SetUp();
        lottery = Place<UILottery>("ui/screens/lottery");
        ASSERT_NE(lottery, nullptr);
        Frames(1);
    }
    bool Open() {
        // True does not mean that the screen is up: with every gun owned the call also returns
        // true, and only the callback runs.
        return UILottery::OpenAfterBonus(true, [this] { ++closed; });
    }
};

TEST_F(Lottery, ARolledBallGrantsItsGunAndClosingPutsTheTimeScaleBack) {
    // Taken before the show opens, so the count at the end covers each gun that could have been
    // given, not just the one on the ball.
    const std::vector<std::string> lockedBefore = LockedGuns();
    ASSERT_TRUE(Open());
    ASSERT_TRUE(lottery->isShown());
    ASSERT_GT(lottery->shownBalls(), 0);
    Tap(lottery->adButton.get());
    ASSERT_EQ(ads->placements, std::vector<std::string>{"lottery"});
    ASSERT_GE(lottery->rolledBall, 0);
    // The ball is already chosen when the tap returns, so its gun can be noted before the prize is
    // handed over.
    const std::string prize = lottery->balls[static_cast<size_t>(lottery->rolledBall)].skin;
    ASSERT_FALSE(prize.empty());
    // The prize (1 s after the video) and the slow motion eased in over 2 s.
    RealSeconds(1.0 + 2.1);
    EXPECT_TRUE(Owns(prize)) << "the rolled ball's gun is the player's";
    // 3.1 s have passed: 1 s until the prize, 2 s of easing and 0.1 s to spare, so the scale
    // should have reached its target.
    EXPECT_NEAR(TimeManager::CurrentScale(), UILottery::kSlowmotionScale, 1e-3f)
        << "the prize in slow motion";
    EXPECT_EQ(closed, 0);
    RealSeconds(3.5 + 1.0);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(lottery->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(TimeManager::CurrentScale(), 1.0f) << "the game must not stay in slow motion";
    // The slowdown is visible in three places, TimeManager's scale, the world clock and the
    // changed flag; restoring just one of them would leave the others wrong.
    EXPECT_FLOAT_EQ(time().timeScale(), 1.0f);
    EXPECT_FALSE(TimeManager::isTimeScaleChanged);
    int granted = 0;
    for (const std::string& name : lockedBefore) granted += Owns(name) ? 1 : 0;
    EXPECT_EQ(granted, 1) << "exactly one gun";
}

TEST_F(Lottery, MoreBallsThanSpawnPointsEachStartInsideTheDrumAtTheirOwnPlace) {
    // Called directly, without opening the show, so that the number of balls does not depend on
    // how many guns are still locked.
    lottery->LoadBalls(14);
    ASSERT_EQ(lottery->balls.size(), 14u);
    ASSERT_EQ(lottery->spawnPositions.size(), 14u);
    // A set drops equal triples, so 14 entries prove 14 different points. It does not prove that
    // the balls are a full diameter apart.
    std::set<std::tuple<float, float, float>> places;
    for (const eng::Vec3& p : lottery->spawnPositions) {
        places.insert({p.x, p.y, p.z});
        // The drum's axis is x: half the depth limits x, and the radius limits the distance from
        // the axis in the y-z plane.
        EXPECT_LE(std::abs(p.x), lottery->drumDepth * 0.5f);
        // The ball's own radius is taken off so that the whole ball fits, not just its centre;
        // 1e-4 allows for rounding.
        EXPECT_LE(std::sqrt(p.y * p.y + p.z * p.z), lottery->drumRadius - lottery->ballRadius + 1e-4f);
    }
    EXPECT_EQ(places.size(), 14u) << "no two balls start at one point";
}

TEST_F(Lottery, TheBallsTumbleInsideTheSpinningDrumOnTheInterfaceLayer) {
    ASSERT_TRUE(Open());
    const int shown = lottery->shownBalls();
    // With a single ball the pair check at the end would compare nothing and pass.
    ASSERT_GT(shown, 1);
    Frames(180);
    std::vector<eng::Vec3> at;
    for (const UILottery::Ball& b : lottery->balls) {
        // An empty skin marks a ball that is not shown; it takes no part in the checks.
        if (b.skin.empty()) continue;
        ASSERT_TRUE(b.body);
        EXPECT_EQ(b.body->layer(), UILottery::kUiLayer);
        // Limits are given from the drum's centre, so the body's world position is first made
        // relative to it.
        const eng::Vec3 local = b.body->transform().position() - lottery->drumPosition;
        // Held by the drum's walls and ends (a layer that touched nothing would let them fall away).
        EXPECT_LE(std::sqrt(local.y * local.y + local.z * local.z), lottery->drumRadius + 0.05f) << b.skin;
        // The limits are looser than those for the starting places: these are simulated positions,
        // measured at the ball's centre, with 0.05 to spare.
        EXPECT_LE(std::abs(local.x), lottery->drumDepth * 0.5f + 0.05f) << b.skin;
        at.push_back(local);
    }
    // The balls keep apart: they collide with each other.
    for (size_t i = 0; i < at.size(); ++i)
        for (size_t j = i + 1; j < at.size(); ++j) {
            const eng::Vec3 d = at[i] - at[j];
            // Centres must be at least 85% of a diameter apart, leaving room for slight overlap at
            // a contact. With a radius of 0.1 that is 0.17 instead of 0.2.
            EXPECT_GE(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 2.0f * lottery->ballRadius * 0.85f);
        }
}

TEST_F(Lottery, BallsBeyondTheGunsLeftAndAGunWithoutAPictureStayHidden) {
    OwnAllGunsBut(3);
    std::vector<std::string> left = LockedGuns();
    ASSERT_EQ(left.size(), 3u);
    // Done before opening, since the balls are matched to guns when the show opens.
    shop->GetItemSlot(left[0])->item->unlockedIcon.clear();
    eng::log::Capture quiet;
    ASSERT_TRUE(Open());
    // Three guns are left and one has no picture, which leaves two balls.
    EXPECT_EQ(lottery->shownBalls(), 2);
    int visiblePictures = 0;
    for (const UILottery::Ball& b : lottery->balls) {
        EXPECT_NE(b.skin, left[0]) << "a gun without a picture gets no ball";
        // Pictures are counted apart from shownBalls(), because a picture left switched on would
        // not change that number.
        if (b.picture && b.picture->gameObject().activeSelf()) ++visiblePictures;
    }
    EXPECT_EQ(visiblePictures, 2);
}

TEST_F(Lottery, AVideoWithNoBallShownClosesWithoutAPrize) {
    ASSERT_TRUE(Open());
    const std::vector<std::string> lockedBefore = LockedGuns();
    // Empties the show while it is open, so the video ends with no ball to roll.
    lottery->FillBalls(0);
    ASSERT_EQ(lottery->shownBalls(), 0);
    Tap(lottery->adButton.get());
    RealSeconds(1.5);
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(lottery->gameObject().activeSelf());
    EXPECT_EQ(LockedGuns(), lockedBefore);
}

TEST_F(Lottery, WithEveryGunOwnedItDoesNotOpenAndHandsOver) {
    OwnAllGunsBut(0);
    // The call still succeeds, and the callback follows within a frame, so a caller that waits for
    // it is not left hanging.
    EXPECT_TRUE(Open());
    Frames(1);
    EXPECT_FALSE(lottery->gameObject().activeSelf());
    EXPECT_EQ(closed, 1);
}

TEST_F(Lottery, NoThanksComesAfterFourSecondsAndClosesEmptyHanded) {
    ASSERT_TRUE(Open());
    // The two waits stand on either side of the 4 s mark, at 3.8 s and 4.2 s, so a button that
    // comes too early fails as well as one that comes too late.
    RealSeconds(3.8);
    EXPECT_FALSE(lottery->noThanks->interactable);
    RealSeconds(0.4);
    ASSERT_TRUE(lottery->noThanks->interactable);
    Tap(lottery->noThanks.get());
    RealSeconds(1.0);
    EXPECT_EQ(closed, 1);
    EXPECT_TRUE(ads->placements.empty());
}

// ---- the fortune wheel ----

class Wheel : public RewardShows {
protected:
    UIFortuneWheel* wheel = nullptr;
    void SetUp() override {
        RewardShows::SetUp();
        wheel = Place<UIFortuneWheel>("ui/screens/fortune_wheel");
        ASSERT_NE(wheel, nullptr);
        wheel->currencyInterface = &purse;
        wheel->onScreenClose = [this] { ++closed; };
        Frames(1);
    }
    // Tests hand the wheel a list holding one such prize, which makes the outcome of the draw
    // certain.
    static UIFortuneWheel::WheelTreasure Prize(const std::string& name, int count) {
        return UIFortuneWheel::WheelTreasure{name, 1.0f, eng::Vec2{-20.0f, 20.0f}, "coin", count};
    }
};

TEST_F(Wheel, ASpinWithNothingToWinLeavesAWayOut) {
    // Nothing the game could credit: nothing is drawn, nothing spins, and the no-thanks stays usable.
    wheel->treasures = {Prize("Board", 0)};
    eng::log::Capture quiet;
    wheel->OpenWheel();
    RealSeconds(1.0);
    EXPECT_FALSE(wheel->spinning());
    // -1 stands for no prize drawn; 0 would be the list's only entry.
    EXPECT_EQ(wheel->lastPrize(), -1);
    // Checked through the hierarchy, as a button that is active itself is still out of reach under
    // an inactive parent.
    ASSERT_TRUE(wheel->noThanksButton->gameObject().activeInHierarchy());
    Tap(wheel->noThanksButton.get());
    RealSeconds(0.6);
    EXPECT_FALSE(wheel->isShown());
    EXPECT_EQ(closed, 1);
}

struct CreditCase {
    const char* name;
    const char* prize;
    int count;
    int coins, gems;   // what the purse gains
    bool character;    // a character becomes the player's
    const char* text;  // what the prize panel says
};

// Wheel already derives from a gtest fixture, so only the parameter interface is added;
// TestWithParam would bring in a second testing::Test base.
class WheelCredit : public Wheel, public ::testing::WithParamInterface<CreditCase> {};

TEST_P(WheelCredit, ThePrizeShownIsThePrizeCredited) {
    const CreditCase& c = GetParam();
    wheel->treasures = {Prize(c.prize, c.count)};
    // The prize does not name the character it gives, so all the locked ones are noted and counted
    // again after the spin.
    std::vector<std::string> lockedCharacters;
    for (UIShopSlot* s : shop->GetCategorySlots(UIFortuneWheel::kCharacterCategory))
        if (s->item && !s->item->unlocked) lockedCharacters.push_back(s->item->GetName());
    ASSERT_TRUE(wheel->FreeSpinAvailable());
    wheel->OpenWheelNotInstant();
    Tap(wheel->freeSpinButton.get());
    ASSERT_TRUE(wheel->spinning());
    // Late enough for the prize panel to be up, and well before it closes by itself.
    RealSeconds(wheel->spinDuration + 0.2);
    ASSERT_TRUE(wheel->treasureShown());
    EXPECT_EQ(wheel->treasureText->text, c.text);
    // Both currencies are checked in each case, so 7 gems paid out as 7 coins fail twice.
    EXPECT_EQ(purse.coins, c.coins);
    EXPECT_EQ(purse.gems, c.gems);
    int unlocked = 0;
    for (const std::string& n : lockedCharacters) unlocked += Owns(n) ? 1 : 0;
    EXPECT_EQ(unlocked, c.character ? 1 : 0);
    EXPECT_FALSE(wheel->FreeSpinAvailable()) << "one free spin a day";
}

// The first column becomes part of the test's name, so it must be letters, digits or underscores.
// The character row has a count of 0 and is still a prize, unlike the "Board" of count 0 above,
// which leaves nothing to win.
const CreditCase kCredits[] = {
    {"Gold", "Gold", 250, 250, 0, false, "+250 COINS"},
    {"Ruby", "Big Ruby", 7, 0, 7, false, "+7 GEMS"},
    {"Character", "Character", 0, 0, 0, true, "NEW CHARACTER UNLOCKED"},
};
INSTANTIATE_TEST_SUITE_P(Prizes, WheelCredit, ::testing::ValuesIn(kCredits),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Wheel, AfterTheFreeSpinAVideoSpinsOnceMoreThenTheWheelCloses) {
    wheel->treasures = {Prize("Gold", 100)};
    wheel->OpenWheelNotInstant();
    Tap(wheel->freeSpinButton.get());
    // The spin, then 4.5 s for the prize panel to come and go, then a little to spare.
    RealSeconds(wheel->spinDuration + 4.5 + 0.2);
    EXPECT_FALSE(wheel->treasureShown()) << "the prize panel closes by itself";
    ASSERT_TRUE(wheel->spinButton->gameObject().activeInHierarchy());
    EXPECT_FALSE(wheel->noThanksButton->interactable) << "no-thanks only 2 s later";
    RealSeconds(2.2);
    EXPECT_TRUE(wheel->noThanksButton->interactable);
    Tap(wheel->spinButton.get());
    // One entry after two spins: the free one asked for no video.
    EXPECT_EQ(ads->placements, std::vector<std::string>{UIFortuneWheel::kSpinPlacement});
    ASSERT_TRUE(wheel->spinning());
    RealSeconds(wheel->spinDuration + 4.5 + 0.6);
    // 100 from each of the two spins.
    EXPECT_EQ(purse.coins, 200);
    EXPECT_FALSE(wheel->isShown()) << "two spins close the wheel";
    EXPECT_EQ(closed, 1);
}

TEST_F(Wheel, TheWheelStopsInsideThePrizesRangeAfterItsFullTurns) {
    wheel->treasures = {Prize("Gold", 100)};
    wheel->treasures[0].angle = eng::Vec2{100.0f, 130.0f};
    wheel->OpenWheelNotInstant();
    Tap(wheel->freeSpinButton.get());
    RealSeconds(wheel->spinDuration + 0.1);
    // The angle keeps its full turns. With 5 turns, for example, a final angle of 1915 less 1800
    // leaves 115, which lies within 100 to 130.
    const float stop = wheel->wheelAngle() - 360.0f * static_cast<float>(wheel->spinsCount);
    EXPECT_GE(stop, 100.0f - 1e-3f);
    EXPECT_LE(stop, 130.0f + 1e-3f);
}

TEST(RewardDraw, WeightsOfHalfAndTwoWinOneTimeInThreeAndTwoInThree) {
    int wins[2] = {0, 0};
    // With 6000 draws the standard deviation of a one-in-three share is about 0.006, so the
    // tolerance of 0.03 is some five deviations wide and chance failures are very rare.
    const int n = 6000;
    for (int i = 0; i < n; ++i) {
        // The shares are not in proportion to the weights: that would give 0.5 / 2.5 = 0.2 and
        // 0.8, outside the tolerance.
        const int w = reward_widgets::Draw({0.5f, 2.0f}, {true, true});
        ASSERT_GE(w, 0);
        ++wins[w];
    }
    EXPECT_NEAR(static_cast<double>(wins[0]) / n, 1.0 / 3.0, 0.03);
    EXPECT_NEAR(static_cast<double>(wins[1]) / n, 2.0 / 3.0, 0.03);
    EXPECT_EQ(reward_widgets::Draw({0.0f, -1.0f}, {true, true}), -1) << "no chance, no entry";
    EXPECT_EQ(reward_widgets::Draw({3.0f, 1.0f}, {false, true}), 1) << "a prize left out is never drawn";
    // Spaces around a name are cut and blank entries dropped. The roulette tests write their
    // banned lists both with and without a space after the comma.
    EXPECT_EQ(reward_widgets::SplitNames(" Gold , ,Ruby"), (std::vector<std::string>{"Gold", "Ruby"}));
}

// ---- the roulette ----

class Roulette : public RewardShows {
protected:
    UIRoulette* roulette = nullptr;
    std::vector<std::string> drops;
    void SetUp() override {
        RewardShows::SetUp();
        roulette = Place<UIRoulette>("ui/screens/roulette");
        ASSERT_NE(roulette, nullptr);
        roulette->currencyInterface = &purse;
        roulette->onDrop.Subscribe([this](const std::string& name) { drops.push_back(name); });
        Frames(1);
    }
};

TEST_F(Roulette, TheStripStopsOnThePrizeAndCollectingCreditsIt) {
    // With the other two banned only the coins can be drawn, so the test needs no fixed random
    // seed.
    roulette->bannedTreasures = "Gems, Gun";
    ASSERT_TRUE(UIRoulette::OpenAfterChestRoom([this] { ++closed; }));
    ASSERT_TRUE(roulette->treasureWin);
    ASSERT_EQ(roulette->treasureWin->name, "Gold Coins");
    // Prize and amount are settled on opening, before the strip moves; the spin only has to arrive
    // at them.
    const int value = roulette->treasureValue;
    EXPECT_GE(value, static_cast<int>(roulette->treasureWin->count.x));
    // The count is a range whose lower end is included and whose upper end is not.
    EXPECT_LT(value, static_cast<int>(roulette->treasureWin->count.y));
    Tap(roulette->tapToOpen.get());
    // 1.7 s for the chest to give way to the strip, then half the spin. The second half and 0.1 s
    // more follow below, so the change of window is caught between the two.
    RealSeconds(1.7 + roulette->spinTime * 0.5);
    EXPECT_EQ(roulette->window, UIRoulette::RouletteWindow::Roulette);
    RealSeconds(roulette->spinTime * 0.5 + 0.1);
    EXPECT_EQ(roulette->window, UIRoulette::RouletteWindow::Treasure);
    // A whole number of slots, so that an icon, and not the gap between two, ends in the middle.
    EXPECT_FLOAT_EQ(roulette->stripRun(),
                    static_cast<float>(roulette->spinElements) * UIRoulette::kSlotHeight);
    EXPECT_EQ(roulette->MiddleIcon(), roulette->treasureWin->icon) << "the strip stops on what is given";
    EXPECT_EQ(purse.coins, 0) << "given when collected";
    RealSeconds(2.5);  // the collect button comes 2 s after the panel
    Tap(roulette->closeButton.get());
    RealSeconds(0.5);
    EXPECT_EQ(purse.coins, value);
    EXPECT_EQ(drops, std::vector<std::string>{"Gold Coins"});
    EXPECT_EQ(closed, 1);
    EXPECT_FALSE(roulette->isShown());
}

TEST_F(Roulette, WithNothingToWinItNeverShows) {
    // Coins and gems banned, and no gun left to give.
    roulette->bannedTreasures = "Gold Coins,Gems";
    OwnAllGunsBut(0);
    eng::log::Capture quiet;
    // Unlike the lottery, which returns true and runs the callback when nothing is left, the
    // roulette returns false and never calls it.
    EXPECT_FALSE(UIRoulette::OpenAfterChestRoom([this] { ++closed; }));
    Frames(2);
    EXPECT_FALSE(roulette->isShown());
    EXPECT_FALSE(roulette->treasureWin);
    EXPECT_EQ(closed, 0) << "the caller goes on by itself";
    EXPECT_TRUE(drops.empty());
}

TEST_F(Roulette, AGunPrizeIsAGunNotOwnedBefore) {
    roulette->bannedTreasures = "Gold Coins,Gems";
    const std::vector<std::string> lockedBefore = LockedGuns();
    // A null callback is a valid argument; closing must cope with having no one to tell.
    ASSERT_TRUE(UIRoulette::OpenAfterChestRoom(nullptr));
    Tap(roulette->tapToOpen.get());
    RealSeconds(1.7 + roulette->spinTime + 0.2 + 2.5);
    // Read while the prize is still on screen, before the tap that closes it.
    const std::string shown = roulette->treasureName->text;
    Tap(roulette->closeButton.get());
    int granted = 0;
    for (const std::string& n : lockedBefore)
        if (Owns(n)) {
            ++granted;
            // The panel shows the title while ownership goes by the item's name, so the two are
            // matched through the shop's slot.
            EXPECT_EQ(shop->GetItemSlot(n)->item->GetTitle(), shown) << "the gun given is the gun shown";
        }
    EXPECT_EQ(granted, 1);
    // The drop reports the treasure's name, not that of the gun it turned into.
    EXPECT_EQ(drops, std::vector<std::string>{"Gun"});
}

}  // namespace
