// Keys and the chest room: keys picked up in a level become the player's at the win, three of them open the
// chest room, the room's chests are pressed through the canvas hit test, and what they hold reaches the
// wallet, the shop and the keys bar.
#include <gtest/gtest.h>

#include <limits>

#include <numeric>

#include "core/User.h"
#include "levels/StageManager.h"
#include "tests/ui/meta/MetaTestSupport.h"
#include "ui/UIChest.h"
#include "ui/UIChestRoom.h"
#include "ui/UIEffects.h"
#include "ui/UIKeys.h"
#include "ui/UIMoneys.h"
#include "ui/UIPerfectButton.h"
#include "ui/UIShop.h"
#include "ui/UIShopSlot.h"

namespace {

using meta_test::MetaTest;

// ---- the best-prize roll ----

struct RollCase {
    int attempt, keysLeft, stage, roll;
    bool best;
};

class BestPrizeRoll : public ::testing::TestWithParam<RollCase> {};

TEST_P(BestPrizeRoll, FollowsTheAttemptAndTheLastKeyOfEarlyStages) {
    const RollCase& c = GetParam();
    EXPECT_EQ(UIChestRoom::BestPrizeRoll(c.attempt, c.keysLeft, c.stage, c.roll), c.best);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BestPrizeRoll,
    ::testing::Values(RollCase{0, 3, 7, 10, true}, RollCase{0, 3, 7, 11, false},  // 11 % on the first keys
                      RollCase{1, 2, 7, 50, true}, RollCase{1, 2, 7, 51, false},  // 51 % after one refill
                      RollCase{2, 3, 7, 99, true},                                // always after two
                      RollCase{3, 1, 7, 0, false},                                // never beyond
                      RollCase{0, 1, 4, 99, true},  // the last key below stage 5 always finds it
                      RollCase{0, 1, 5, 99, false}, RollCase{0, 2, 3, 99, false}));

// ---- the room with the shipped screens ----

class ChestRoomFlow : public MetaTest {
protected:
    UIShop* shop = nullptr;
    UIKeys* keys = nullptr;
    UIMoneys* moneys = nullptr;
    UIChestRoom* room = nullptr;
    User* hub = nullptr;
    StageManager* stages = nullptr;
    int closed = 0;

    void Build(int stage, int savedKeys) {
        eng::Prefs::SetInt(UIKeys::kKeysKey, savedKeys);
        {
            eng::World::CreationBatch batch(world());
            hub = world().CreateGameObject("Hub")->AddComponent<User>();
            stages = world().CreateGameObject("Levels")->AddComponent<StageManager>();
        }
        stages->currentStageID = stage;
        keys = Place<UIKeys>("shop/screens/keys");
        shop = Place<UIShop>("shop/screens/shop");
        room = Place<UIChestRoom>("shop/screens/chest_room");
        moneys = Place<UIMoneys>("shop/screens/moneys");
        ASSERT_NE(Place<UIEffects>("shop/screens/meta_effects"), nullptr);
        ASSERT_TRUE(keys && shop && room && moneys);
        shop->currencyInterface = &wallet;
        room->currencyInterface = &wallet;
        moneys->currencyInterface = &wallet;
        shop->PreloadAllCategories(stage);
        Frames(2);
    }

    int OwnedGuns() const {
        int n = 0;
        for (UIShopSlot* s : shop->GetCategorySlots(0)) n += s->item->unlocked ? 1 : 0;
        return n;
    }

    std::vector<UIChest*> Chests() const {
        std::vector<UIChest*> out;
        for (auto& c : room->chests) out.push_back(c.get());
        return out;
    }

    // Coins held by the opened chests (a chest holding the skin shows no amount; a coin chest's amount
    // label counts down to 0 as its coins fly to the wallet).
    int CoinsShown() const {
        int sum = 0;
        for (UIChest* c : Chests())
            if (c->isDone && c->goldText->gameObject().activeSelf()) sum += c->chestTreasure.count;
        return sum;
    }

    int SkinChests() const {
        int n = 0;
        for (UIChest* c : Chests()) n += c->isDone && !c->goldText->gameObject().activeSelf() ? 1 : 0;
        return n;
    }

    void OpenRoom() {
        ASSERT_TRUE(UIChestRoom::OpenWhenKeysFull([this] { ++closed; }));
        ASSERT_TRUE(room->gameObject().activeSelf());
        RealSeconds(1.6);
        ASSERT_TRUE(room->ready);
    }

    eng::Button* NoThanks() const { return room->noThanksText->GetComponentInParent<eng::Button>(); }
};

TEST_F(ChestRoomFlow, KeysPickedUpInALevelAreTheirsOnlyAfterAWinAndSurviveTheRestart) {
    Build(3, 1);
    EXPECT_EQ(keys->collectedKeys, 1) << "read from \"Keys\"";
    hub->RunGame();
    keys->temporalKeys += 2;  // two keys picked up on the way
    EXPECT_EQ(keys->collectedKeys, 1) << "temporary until the level is won";
    hub->Win();
    EXPECT_EQ(keys->collectedKeys, 3);
    EXPECT_EQ(keys->temporalKeys, 0);
    EXPECT_EQ(eng::Prefs::GetInt(UIKeys::kKeysKey, 0), 3);
    // They pop into the bar one after another over the win screen.
    auto scale = [&](int i) {
        return keys->unlockedKeysIcons[static_cast<size_t>(i)]->transform().localScale().x;
    };
    EXPECT_FLOAT_EQ(scale(0), 1.0f) << "the key the player had stays";
    EXPECT_FLOAT_EQ(scale(1), 0.0f);
    RealSeconds(0.3 + 0.15 + 0.2 + 0.05);
    EXPECT_FLOAT_EQ(scale(1), 1.0f);
    EXPECT_LT(scale(2), 1.0f) << "the last one comes 0.15 s later";
    RealSeconds(0.2);
    EXPECT_FLOAT_EQ(scale(2), 1.0f);
    // The next scene's bar reads them back.
    UIKeys* next = Place<UIKeys>("shop/screens/keys");
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->collectedKeys, 3);
    Frames(1);
    for (auto& icon : next->unlockedKeysIcons) EXPECT_FLOAT_EQ(icon->transform().localScale().x, 1.0f);
}

// A saved count at the top of the int range takes more keys without wrapping to a negative count.
TEST_F(ChestRoomFlow, KeysSavedAtTheLargestIntStayThere) {
    constexpr int kMax = std::numeric_limits<int>::max();
    Build(3, kMax);
    hub->RunGame();
    keys->temporalKeys += 2;
    keys->FlyKey(eng::Vec3{0.0f});
    hub->Win();
    EXPECT_EQ(keys->collectedKeys, kMax);
    EXPECT_EQ(eng::Prefs::GetInt(UIKeys::kKeysKey, 0), kMax);
}

TEST_F(ChestRoomFlow, KeysOfAFailedLevelAreDropped) {
    Build(3, 1);
    hub->RunGame();
    keys->temporalKeys += 2;
    hub->Fail();
    EXPECT_EQ(keys->collectedKeys, 1);
    EXPECT_EQ(eng::Prefs::GetInt(UIKeys::kKeysKey, 0), 1);
    EXPECT_FALSE(UIChestRoom::OpenWhenKeysFull([] {})) << "two keys short of the room";
    EXPECT_FALSE(room->gameObject().activeSelf());
}

TEST_F(ChestRoomFlow, ThreeKeysOpenThreeChestsOneHoldingAGunAtAnEarlyStage) {
    Build(3, 3);
    ASSERT_EQ(OwnedGuns(), 1);
    ASSERT_TRUE(UIChestRoom::OpenWhenKeysFull([this] { ++closed; }));
    // Pressed before the keys are shown, a chest stays shut.
    Tap(Chests()[4]);
    EXPECT_FALSE(Chests()[4]->isDone);
    RealSeconds(1.6);
    ASSERT_TRUE(room->ready);

    // Quick presses on four chests: three keys, three chests.
    for (int i : {0, 4, 8, 2}) Tap(Chests()[static_cast<size_t>(i)]);
    int opened = 0;
    for (UIChest* c : Chests()) opened += c->isDone ? 1 : 0;
    EXPECT_EQ(opened, 3);
    EXPECT_FALSE(Chests()[2]->isDone);
    EXPECT_EQ(room->keysLeft(), 0);

    // Prizes 1.6 s after the press, coins into the display 1 s later, counted over 1 s; "no thanks" 3 s
    // after the keys ran out.
    RealSeconds(5.5);
    EXPECT_EQ(room->collectedKeys, 0);
    EXPECT_EQ(SkinChests(), 1) << "below stage 5 the last key at the latest finds the gun";
    EXPECT_EQ(OwnedGuns(), 2);
    EXPECT_TRUE(room->bestRewardDone);
    EXPECT_GT(CoinsShown(), 0);
    EXPECT_EQ(wallet.balance, CoinsShown()) << "every coin shown reaches the wallet";
    EXPECT_EQ(moneys->moneyTypes[0].text->text, std::to_string(wallet.balance)) << "the display counted up";

    // Out of keys: more keys for a video, or "no thanks" a moment later.
    UIPerfectButton* getKeys = room->GetKeyAD.get();
    EXPECT_TRUE(Touchable(getKeys));
    EXPECT_TRUE(NoThanks()->interactable);
    Tap(NoThanks());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(keys->collectedKeys, 0) << "the bar keeps the room's unused keys: none";
    RealSeconds(0.6);
    EXPECT_FALSE(room->gameObject().activeSelf());
}

TEST_F(ChestRoomFlow, TwoVideoRefillsThenTheRoomClosesByItselfWithTheGunWon) {
    Build(7, 3);
    OpenRoom();
    size_t next = 0;
    for (int round = 0; round < 3; ++round) {
        for (int k = 0; k < 3; ++k) Tap(Chests()[next++]);
        RealSeconds(2.5);
        EXPECT_EQ(room->collectedKeys, 0) << "round " << round;
        if (round < 2) {
            Tap(room->GetKeyAD.get());
            EXPECT_EQ(ads->placements.back(), "chest_room");
            EXPECT_EQ(room->attempt, round + 1);
            EXPECT_EQ(room->collectedKeys, 3);
            RealSeconds(0.8);
        }
    }
    EXPECT_EQ(SkinChests(), 1) << "after the second refill the first chest holds the gun if nothing did";
    EXPECT_EQ(OwnedGuns(), 2);
    EXPECT_EQ(wallet.balance, CoinsShown());
    EXPECT_EQ(closed, 0);
    RealSeconds(2.0);
    EXPECT_EQ(closed, 1) << "the third set of keys ends the visit by itself";
    RealSeconds(0.6);
    EXPECT_FALSE(room->gameObject().activeSelf());
}

TEST_F(ChestRoomFlow, WithEveryGunOwnedTheRoomPaysCoinsOnly) {
    Build(1, 3);
    for (UIShopSlot* s : shop->GetCategorySlots(0)) shop->BuyInstant(s, false, "random_ads");
    ASSERT_EQ(shop->GetRandomSlot(0), nullptr);
    OpenRoom();
    EXPECT_EQ(room->bestTreasure, nullptr);
    EXPECT_TRUE(room->bestRubies->gameObject().activeSelf()) << "the best prize on offer shows coins";
    EXPECT_FALSE(room->bestTreasureIcon->gameObject().activeSelf());
    for (size_t i = 0; i < 3; ++i) Tap(Chests()[i]);
    RealSeconds(3.0);
    EXPECT_EQ(SkinChests(), 0);
    EXPECT_FALSE(room->bestRewardDone);
    EXPECT_EQ(wallet.balance, CoinsShown());
    EXPECT_GT(wallet.balance, 0);
}

TEST_F(ChestRoomFlow, KeysAboveThreeStayOnTheBarAfterTheVisit) {
    Build(3, 4);
    OpenRoom();
    Tap(Chests()[0]);
    RealSeconds(2.0);
    EXPECT_EQ(room->collectedKeys, 2);
    room->CloseChestRoom();
    EXPECT_EQ(keys->collectedKeys, 3) << "two unused room keys and the fourth bar key";
}

}  // namespace
