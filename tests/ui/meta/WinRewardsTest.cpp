// The rewards that follow a won level in the whole game scene (hub, director, level manager and the shipped
// interface), pressed where a player touches them: the level-unlocked skin handed over by the skin gift,
// the chest room opened by the keys of the level, and the money gift of every fifth level; what they give
// must still be there after the restart into the next level.
#include <gtest/gtest.h>

#include <string>

#include "ui/UIChest.h"
#include "ui/UIChestRoom.h"
#include "ui/UIFinish.h"
#include "ui/UIGift.h"
#include "ui/UIGiveSkin.h"
#include "ui/UIKeys.h"
#include "ui/UIPerfectButton.h"
#include "ui/UIRoulette.h"
#include "ui/UIShop.h"
#include "ui/UIShopSlot.h"
#include "ui/UIStart.h"
#include "ui/director/DirectorTestSupport.h"

namespace {

using director_test::DirectorTest;

class WinRewards : public DirectorTest {
protected:
    // Plays stage `stage` to its win; during the level `pickedKeys` keys are picked up.
    void Win(int stage, int pickedKeys = 0) {
        StartGame(stage);
        ASSERT_NE(Module<UIShop>(), nullptr);
        ASSERT_TRUE(Module<UIShop>()->shopFullyLoaded) << "the director preloads the shop at init";
        User::instance->RunGame();
        Frames(1);
        if (pickedKeys > 0) Module<UIKeys>()->temporalKeys += pickedKeys;
        User::instance->Win();
        // From level 2 on an interstitial comes first; the player closes it.
        if (stage >= 2) {
            ASSERT_TRUE(RunUntil([&] { return ads->interstitialOpen(); }, 2.0));
            ads->CloseInterstitial();
        }
    }
    bool UntilReloaded(double seconds = 6.0) {
        eng::WeakRef<User> hub(User::instance);
        if (!RunUntil([&] { return !hub; }, seconds)) return false;
        Frames(2);
        return User::instance != nullptr;
    }
    static bool Owns(const std::string& name) {
        UIShop* shop = Module<UIShop>();
        UIShopSlot* slot = shop ? shop->GetItemSlot(name) : nullptr;
        return slot && slot->item->unlocked;
    }
    static eng::Button* ButtonOf(UIPerfectButton* b) { return b ? b->button.get() : nullptr; }
    // Taps the win screen's done button once it has grown in.
    void PressDone() {
        UIFinish* finish = Module<UIFinish>();
        ASSERT_NE(finish, nullptr);
        ASSERT_TRUE(RunUntil([] { return Shown<UIFinish>(); }, 2.0)) << "the win screen comes up";
        ASSERT_TRUE(RunUntil(
            [&] {
                eng::Button* done = finish->doneButton.get();
                eng::CanvasGroup* group = finish->doneButtonGroup.get();
                return done && group && done->gameObject().activeInHierarchy() &&
                       group->transform().localScale().x > 0.99f;
            },
            3.0));
        ASSERT_TRUE(Tap(finish->doneButton.get()));
    }
};

TEST_F(WinRewards, TheStartScreensShopButtonIsMarkedWhenAPageIsWithinTheBalance) {
    CreateEngine();
    eng::Prefs::SetInt(UserData::kMoneysKey, 100);
    StartGame(1);
    UIShop* shop = Module<UIShop>();
    ASSERT_NE(shop->shopButtonMarker.get(), nullptr) << "the marker is put on the start screen's shop button";
    EXPECT_FALSE(shop->shopButtonMarker->gameObject().activeInHierarchy()) << "100 coins buy nothing";

    // A richer player sees the marker; opening the shop takes it away.
    eng::Prefs::SetInt(UserData::kMoneysKey, 700);
    eng::Prefs::Save();
    CreateEngine();
    StartGame(1);
    shop = Module<UIShop>();
    UIStart* start = Module<UIStart>();
    ASSERT_NE(shop->shopButtonMarker.get(), nullptr);
    EXPECT_TRUE(shop->shopButtonMarker->gameObject().activeInHierarchy()) << "700 coins buy a 600-coin gun";
    EXPECT_EQ(shop->shopButtonMarker->transform().parent(), &start->shopButton->transform());
    ASSERT_TRUE(Tap(start->shopButton.get())) << "the marker does not take the press";
    EXPECT_TRUE(shop->gameObject().activeInHierarchy());
    EXPECT_FALSE(shop->shopButtonMarker->gameObject().activeSelf());
}

TEST_F(WinRewards, TheLevelSkinIsHandedOverAtItsLevelAndIsStillOwnedInTheNextLevel) {
    // The first level item of the catalogue is the pilot, for passing level 3: its meter fills at that win.
    Win(3);
    ASSERT_FALSE(Owns("gunner_pilot"));
    UIGiveSkin* gift = Module<UIGiveSkin>();
    ASSERT_TRUE(RunUntil([&] { return gift->gameObject().activeInHierarchy(); }, 3.0))
        << "the full meter opens the skin gift";
    ASSERT_FALSE(gift->treasure.empty());
    EXPECT_EQ(gift->treasure.front()->GetName(), "gunner_pilot");
    RealSeconds(0.5);
    ASSERT_TRUE(Tap(ButtonOf(gift->adButton.get())));
    EXPECT_EQ(ads->rewardedVideos, std::vector<std::string>{"ad_rewarded_get_skin"});
    ASSERT_TRUE(UntilReloaded()) << "the gift closes by itself and the next level loads";
    EXPECT_EQ(StageManager::instance->currentStageID, 4);
    EXPECT_TRUE(Owns("gunner_pilot")) << "the new scene's shop reads it from \"ShopData_characters\"";
    EXPECT_EQ(Module<UIShop>()->GetSelectedItem(1)->item->GetName(), "gunner_default") << "owned, not worn";
    // The meter now measures towards the next level item.
    auto info = Module<UIShop>()->GetProgressInfoForCurrentLockedItem(4);
    ASSERT_TRUE(info.has_value());
    EXPECT_EQ(info->levelItems.front()->GetName(), "wear_crown");
}

TEST_F(WinRewards, TheSkinGiftRefusedKeepsTheSkinForVideosLater) {
    Win(3);
    UIGiveSkin* gift = Module<UIGiveSkin>();
    ASSERT_TRUE(RunUntil([&] { return gift->gameObject().activeInHierarchy(); }, 3.0));
    ASSERT_TRUE(RunUntil([&] { return gift->noThanks && gift->noThanks->interactable; }, 4.0));
    ASSERT_TRUE(Tap(gift->noThanks.get()));
    ASSERT_TRUE(UntilReloaded());
    EXPECT_FALSE(Owns("gunner_pilot"));
    UIShopSlot* pilot = Module<UIShop>()->GetItemSlot("gunner_pilot");
    ASSERT_NE(pilot, nullptr);
    EXPECT_TRUE(pilot->item->onlyForVideo) << "a level item not taken at its level becomes a video item";
    EXPECT_EQ(pilot->item->requiredWatchedVideos, 2);
}

TEST_F(WinRewards, KeysOfTheLevelFillTheBarAndOpenTheChestRoomAfterTheWinScreen) {
    CreateEngine();
    eng::Prefs::SetInt(UIKeys::kKeysKey, 2);
    Win(7, 1);
    EXPECT_EQ(Module<UIKeys>()->collectedKeys, 3) << "the picked-up key is the player's at the win";
    const int balance = UserData::instance->GetMoneys(false, MoneyType::MainCurrency);
    PressDone();
    UIChestRoom* room = Module<UIChestRoom>();
    ASSERT_TRUE(room->gameObject().activeInHierarchy()) << "a full keys bar opens the chest room";
    ASSERT_TRUE(RunUntil([&] { return room->ready; }, 3.0));
    for (size_t i : {0u, 4u, 8u}) ASSERT_TRUE(Tap(room->chests[i].get()));
    EXPECT_EQ(room->collectedKeys, 0);
    eng::Button* noThanks = room->noThanksText->GetComponentInParent<eng::Button>();
    ASSERT_TRUE(RunUntil([&] { return noThanks->interactable; }, 6.0));
    int prizes = 0, gunChests = 0;
    for (auto& c : room->chests) {
        if (!c->isDone) continue;
        if (c->goldText->gameObject().activeSelf())
            prizes += c->chestTreasure.count;
        else
            ++gunChests;
    }
    EXPECT_GT(prizes, 0);
    EXPECT_LE(gunChests, 1) << "one gun at most per visit";
    ASSERT_TRUE(Tap(noThanks));
    // The room's parting prize: the roulette, tapped open and collected.
    UIRoulette* roulette = Module<UIRoulette>();
    ASSERT_TRUE(RunUntil([&] { return roulette->isShown(); }, 1.0)) << "the roulette follows the chest room";
    ASSERT_TRUE(roulette->treasureWin);
    const std::string drop = roulette->treasureWin->name;
    const int dropValue = roulette->treasureValue;
    ASSERT_TRUE(Tap(roulette->tapToOpen.get()));
    ASSERT_TRUE(RunUntil([&] { return roulette->window == UIRoulette::RouletteWindow::Treasure; },
                         1.7 + roulette->spinTime + 0.5));
    RealSeconds(2.5);  // the collect button comes 2 s after the prize
    ASSERT_TRUE(Tap(roulette->closeButton.get()));
    ASSERT_TRUE(UntilReloaded());
    EXPECT_EQ(StageManager::instance->currentStageID, 8);
    EXPECT_EQ(Module<UIKeys>()->collectedKeys, 0) << "the keys were spent in the room";
    int gunsOwned = 0;
    for (UIShopSlot* s : Module<UIShop>()->GetCategorySlots(0)) gunsOwned += s->item->unlocked ? 1 : 0;
    // Every chest paid coins or the gun on offer; both survive the restart.
    EXPECT_EQ(gunsOwned, 1 + gunChests + (drop == "Gun" ? 1 : 0));
    EXPECT_EQ(UserData::instance->GetMoneys(false, MoneyType::MainCurrency),
              balance + prizes + (drop == "Gold Coins" ? dropValue : 0));
}

TEST_F(WinRewards, TheFifthLevelEndsWithTheMoneyGiftWhoseCoinsAreSaved) {
    Win(5);
    const int balance = UserData::instance->GetMoneys(false, MoneyType::MainCurrency);
    PressDone();
    UIGift* gift = Module<UIGift>();
    ASSERT_TRUE(gift->gameObject().activeInHierarchy()) << "every fifth level ends with the money gift";
    const int promised = gift->moneysCount;
    ASSERT_TRUE(RunUntil([&] { return ButtonOf(gift->adButton.get())->interactable; }, 1.0));
    RealSeconds(0.5);
    ASSERT_TRUE(Tap(ButtonOf(gift->adButton.get())));
    ASSERT_TRUE(UntilReloaded(8.0));
    EXPECT_EQ(StageManager::instance->currentStageID, 6);
    EXPECT_EQ(UserData::instance->GetMoneys(false, MoneyType::MainCurrency), balance + promised);
}

}  // namespace
