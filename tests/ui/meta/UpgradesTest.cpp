// The upgrades screen: coin purchases and their prices, the video upgrades, "MAX", the saved levels (clamped
// when out of range) and what the upgrades change in play.
#include <gtest/gtest.h>

#include "core/Upgrade.h"
#include "engine/core/Log.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "levels/PuzzleArea.h"
#include "tests/ui/meta/MetaTestSupport.h"
#include "ui/UpgradesUI.h"

namespace {

using meta_test::MetaTest;

class UpgradesTest : public MetaTest {
protected:
    UpgradesUI* screen = nullptr;

    // Balance and saved levels must be set before this call, because the slots are filled from
    // them here. The video list is replaced after Show so that the test's choice stands, and the
    // refresh then redraws the slots to match. An empty list leaves every upgrade priced in coins.
    void Open(std::vector<int> videoUpgrades = {}) {
        screen = Place<UpgradesUI>("shop/screens/upgrades");
        ASSERT_NE(screen, nullptr);
        ASSERT_EQ(screen->upgrades.size(), 3u);
        screen->currencyInterface = &wallet;
        screen->Show();
        screen->randomVideoUpgrades = std::move(videoUpgrades);
        screen->UpdateUpgradesAvailability();
    }
    UIUpgradeSlot* Slot(int i) { return screen->slots[static_cast<size_t>(i)].get(); }
};

TEST_F(UpgradesTest, CoinPurchaseTakesThePriceRaisesTheLevelAndSavesIt) {
    wallet.balance = 1000;
    Open();
    EXPECT_EQ(Slot(0)->upgradeValue->text, "150");
    // The label counts from 1 while the saved grade counts from 0, so grade 0 reads "LEVEL 1" and
    // grade 1 reads "LEVEL 2".
    EXPECT_EQ(Slot(0)->levelText->text, "LEVEL 1");
    EXPECT_TRUE(Slot(0)->button()->interactable);
    std::vector<std::pair<int, bool>> fired;
    screen->onUpgradePurchase.Subscribe(
        [&fired](const Upgrade&, int i, bool video) { fired.emplace_back(i, video); });
    screen->PurchaseUpgrade(0);
    EXPECT_EQ(wallet.balance, 850);
    ASSERT_EQ(fired.size(), 1u);
    EXPECT_EQ(fired[0], (std::pair<int, bool>{0, false}));
    EXPECT_EQ(eng::Prefs::GetInt("kill_reward grade"), 1);
    EXPECT_EQ(Slot(0)->upgradeValue->text, "300") << "the auto price grows with the level";
    EXPECT_EQ(Slot(0)->effectText->text, "+5 COINS PER KILL");
    EXPECT_EQ(Slot(0)->levelText->text, "LEVEL 2");

    // The grades table: the first level costs its first price.
    screen->PurchaseUpgrade(1);
    // The second upgrade costs 200: 850 - 200 = 650.
    EXPECT_EQ(wallet.balance, 650);
    EXPECT_EQ(Slot(1)->effectText->text, "+10% LEVEL COINS");
    EXPECT_EQ(eng::Prefs::GetInt("level_bonus grade"), 1);
}

TEST_F(UpgradesTest, PriceOutOfReachDisablesTheButtonAndBuysNothing) {
    wallet.balance = 100;
    Open();
    EXPECT_FALSE(Slot(0)->button()->interactable);
    EXPECT_FALSE(screen->isUpgradeAvailable(0));
    EXPECT_EQ(screen->GetAvailableUpgradesCount(), 0);
    // The call bypasses the disabled button, so PurchaseUpgrade itself has to refuse when 100
    // coins don't cover the price of 150.
    screen->PurchaseUpgrade(0);
    EXPECT_EQ(wallet.balance, 100);
    EXPECT_EQ(screen->upgrades[0].currentLevel, 0);
}

TEST_F(UpgradesTest, VideoUpgradeRisesOnlyAfterARewardedVideo) {
    Open({2});
    EXPECT_TRUE(Slot(2)->adGroup->gameObject().activeSelf());
    EXPECT_FALSE(Slot(2)->normalGroup->gameObject().activeSelf());
    ads->reward = false;
    screen->PurchaseUpgrade(2);
    ASSERT_EQ(ads->placements.size(), 1u);
    EXPECT_EQ(ads->placements[0], "Upgrades");
    EXPECT_EQ(screen->upgrades[2].currentLevel, 0);
    EXPECT_TRUE(Slot(2)->button()->interactable) << "refreshed after the failed video";
    ads->reward = true;
    screen->PurchaseUpgrade(2);
    EXPECT_EQ(screen->upgrades[2].currentLevel, 1);
    // A rewarded purchase takes the upgrade off the video list. The balance stays at 0 throughout,
    // so the video was the whole price.
    EXPECT_FALSE(screen->IsVideoUpgrade(2));
    EXPECT_EQ(eng::Prefs::GetInt("offline_earnings grade"), 1);
    EXPECT_EQ(wallet.balance, 0);
}

TEST_F(UpgradesTest, TopLevelReadsMaxAndIsNotOffered) {
    // Grade 5 is the top of this upgrade. It is saved before Open, and the large balance makes
    // sure that the level, not the price, is what blocks the purchase.
    eng::Prefs::SetInt("level_bonus grade", 5);
    wallet.balance = 100000;
    Open({1});
    EXPECT_EQ(Slot(1)->upgradeValue->text, "MAX");
    EXPECT_FALSE(Slot(1)->button()->interactable);
    EXPECT_FALSE(screen->IsVideoUpgrade(1)) << "an upgrade at its top leaves the video list";
    screen->PurchaseUpgrade(1);
    EXPECT_EQ(wallet.balance, 100000);
}

TEST_F(UpgradesTest, SavedLevelOutOfRangeIsClampedOnLoadWithOneWarning) {
    eng::Prefs::SetInt("level_bonus grade", 9);
    eng::Prefs::SetInt("kill_reward grade", -4);
    std::shared_ptr<const Upgrade> asset = assets->Load<Upgrade>(Upgrade::kLevelBonusKey);
    ASSERT_NE(asset, nullptr);
    // The loaded asset is shared and const, while LoadLevel writes currentLevel, so the test works
    // on its own copy.
    Upgrade bonus = *asset;
    eng::log::Capture capture;
    bonus.LoadLevel();
    EXPECT_EQ(bonus.currentLevel, 5);
    // The count is read before the second upgrade loads its own bad level, so the one warning
    // belongs to the 9 that was clamped to 5.
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u);
    // At the top level a price of 0 means that nothing is left to buy, not that the next level is
    // free.
    EXPECT_EQ(bonus.NextPrice(), 0);
    EXPECT_EQ(bonus.Value(), 75.0f);
    Upgrade kill = *assets->Load<Upgrade>(Upgrade::kKillRewardKey);
    kill.LoadLevel();
    EXPECT_EQ(kill.currentLevel, 0);
}

TEST_F(UpgradesTest, KillRewardUpgradeRaisesWhatAKillPaysInPlay) {
    EXPECT_EQ(PuzzleArea::MoneysPerKill(), 35);
    eng::Prefs::SetInt("kill_reward grade", 2);
    // Each grade adds 5 coins to the base of 35, so grade 2 pays 35 + 2 * 5 = 45. The value
    // follows the saved grade without the upgrades screen being opened.
    EXPECT_EQ(PuzzleArea::MoneysPerKill(), 45);
    eng::Prefs::SetInt("level_bonus grade", 3);
    // This upgrade reads its values from a table rather than a fixed step: grade 1 gives 10, grade
    // 3 gives 35 and grade 5 gives 75.
    EXPECT_EQ(Upgrade::SavedValue(Upgrade::kLevelBonusKey), 35.0f);
    eng::Prefs::SetInt("offline_earnings grade", 2);
    EXPECT_EQ(Upgrade::SavedValue(Upgrade::kOfflineEarningsKey), 2.0f);
}

}  // namespace
