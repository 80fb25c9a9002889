// The autoplay bot on each screen that can follow a level, in the shipped game scene: it leaves the screen
// through the button a player would press (never a video), no sooner than that button becomes usable, and
// presses nothing through it.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ads/AdvertisingAdapter.h"
#include "app/AutoplayBot.h"
#include "app/GameEngine.h"
#include "app/GameProcess.h"
#include "core/User.h"
#include "core/UserData.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/platform/Network.h"
#include "levels/StageManager.h"
#include "support/EngineTest.h"
#include "ui/UIChest.h"
#include "ui/UIChestRoom.h"
#include "ui/UIFortuneWheel.h"
#include "ui/UIGift.h"
#include "ui/UIGiveSkin.h"
#include "ui/UIKeys.h"
#include "ui/UILottery.h"
#include "ui/UIManager.h"
#include "ui/UIRateUs.h"
#include "ui/UIReviveScreen.h"
#include "ui/UIRoulette.h"
#include "ui/UIShop.h"
#include "ui/UIShopItem.h"
#include "ui/UIShopSlot.h"
#include "ui/UIStart.h"
#include "ui/UpgradesUI.h"

namespace {

constexpr double kFrame = 1.0 / 60.0;

struct ScreenCase {
    const char* name;
    // Opens the screen; `closed` is to be called when it closes. False when it could not be opened.
    std::function<bool(std::function<void()> closed)> open;
    double usableAfter;  // seconds before its leaving button can be pressed
    double closesBy;     // seconds by which the bot must have left it
};

std::ostream& operator<<(std::ostream& os, const ScreenCase& c) {
    return os << c.name;
}

const ScreenCase kScreens[] = {
    {"RateUs",
     [](std::function<void()> closed) {
         StageManager::sessionLevelsPassedCount = 2;  // the panel asks only after two levels in a run
         UIRateUs* s = UIManager::GetModule<UIRateUs>();
         if (!s || !s->IsAvailable()) return false;
         s->onScreenClose = std::move(closed);
         s->Show();
         return s->isShown();
     },
     0.0, 2.0},
    {"MoneyGift", [](std::function<void()> closed) { return UIGift::OpenAfterWin(5, std::move(closed)); },
     3.0, 5.0},
    {"SkinGift",
     [](std::function<void()> closed) {
         UIGiveSkin* s = UIManager::GetModule<UIGiveSkin>();
         UIShop* shop = UIManager::GetModule<UIShop>();
         UIShopSlot* slot = shop ? shop->GetSelectedItem(0) : nullptr;
         if (!s || !slot || !slot->item) return false;
         s->onScreenClose = std::move(closed);
         s->EnableGift({slot->item.get()});
         return s->isShown();
     },
     3.0, 5.0},
    {"ReviveOffer",
     [](std::function<void()> closed) {
         UIReviveScreen* s = UIManager::GetModule<UIReviveScreen>();
         if (!s) return false;
         s->onReviveFailed = std::move(closed);
         s->Show();
         return s->isShown();
     },
     // It gives up by itself after 7 s: the bot must decline before that.
     3.0, 6.0},
    {"Lottery",
     [](std::function<void()> closed) { return UILottery::OpenAfterBonus(true, std::move(closed)); }, 4.0,
     6.0},
    // The free spin costs no video: the bot takes it, waits for the prize panel, then says no thanks to the
    // video spin (usable 2 s after the panel closes).
    {"FortuneWheel",
     [](std::function<void()> closed) {
         UIFortuneWheel* s = UIManager::GetModule<UIFortuneWheel>();
         if (!s || !s->FreeSpinAvailable()) return false;
         s->onScreenClose = std::move(closed);
         s->OpenWheelNotInstant();
         return s->isShown();
     },
     0.0, 16.0},
    // The lucky box, its strip (1.7 s + 7 s), then the collect button 2 s after the prize panel.
    {"Roulette",
     [](std::function<void()> closed) { return UIRoulette::OpenAfterChestRoom(std::move(closed)); }, 11.0,
     15.0},
    {"Upgrades",
     [](std::function<void()> closed) {
         UpgradesUI* s = UIManager::GetModule<UpgradesUI>();
         if (!s) return false;
         s->onScreenClose = std::move(closed);
         s->Show();
         return s->isShown();
     },
     0.0, 2.0},
};

class BotOnScreen : public ::testing::TestWithParam<ScreenCase> {
protected:
    testing_support::TempDir dir;
    std::unique_ptr<eng::Engine> engine;
    std::vector<std::string> adsRequested;
    eng::ScopedConnection adConnection;

    void SetUp() override {
        eng::Network::SetOverride(true);  // the revive offer needs a connection
        engine = app_tests::CreateHeadlessGame((dir / "store.db"));
        adConnection = Core::Advertisement::AdvertisingAdapter::onAdRequest.Subscribe(
            [this](const std::string& kind, const std::string& placement, const std::string&) {
                adsRequested.push_back(kind + " " + placement);
            });
    }
    void TearDown() override {
        adConnection = {};
        engine.reset();
        app_tests::ForgetGame();
        StageManager::sessionLevelsPassedCount = 0;
        eng::Network::SetOverride(std::nullopt);
    }

    // The game scene up to its start screen, with the level waiting for the play control.
    void ToStartScreen() {
        engine->scenes().LoadScene(1);
        for (int i = 0; i < 120; ++i) {
            engine->Tick();
            if (UIStart* s = UIManager::GetModule<UIStart>(); s && s->isShown()) break;
        }
        ASSERT_NE(UIManager::GetModule<UIStart>(), nullptr);
        ASSERT_TRUE(UIManager::GetModule<UIStart>()->isShown());
        engine->RunFrames(60);  // the start screen's own entrance is over
    }
    app::AutoplayBot& AddBot() {
        return engine->AddModule<app::AutoplayBot>(*engine, *engine->GetModule<eng::Input>(),
                                                   app::AutoplayBot::Aim::Win);
    }
};

TEST_P(BotOnScreen, LeavesItThroughItsButtonOnceUsableAndTakesNoVideo) {
    eng::log::Capture quiet;
    ASSERT_NO_FATAL_FAILURE(ToStartScreen());
    const ScreenCase& c = GetParam();
    double closedAt = -1.0;
    const double openedAt = engine->time().realtimeSinceStartup();
    ASSERT_TRUE(c.open([&] { closedAt = engine->time().realtimeSinceStartup(); }))
        << "the screen did not open";
    auto& bot = AddBot();

    const int frames = static_cast<int>(c.closesBy / kFrame);
    for (int i = 0; i < frames && closedAt < 0.0; ++i) engine->Tick();
    ASSERT_GE(closedAt, 0.0) << "the bot did not leave the screen within " << c.closesBy << " s";
    EXPECT_GE(closedAt - openedAt, c.usableAfter - 1e-6) << "pressed before its button was usable";
    EXPECT_GE(bot.buttonsPressed(), 1) << "left by the bot's press, not by itself";
    EXPECT_TRUE(adsRequested.empty()) << "the bot asked for " << adsRequested.front();
    ASSERT_NE(User::instance, nullptr);
    EXPECT_FALSE(User::instance->gameStarted()) << "a press went through the screen to the start control";
}

INSTANTIATE_TEST_SUITE_P(Screens, BotOnScreen, ::testing::ValuesIn(kScreens),
                         [](const auto& param) { return std::string(param.param.name); });

// The chest room: the bot spends its three keys on three chests, then leaves through the no-thanks that
// appears 3 s after the last one, without the video that would refill the keys.
TEST_F(BotOnScreen, InTheChestRoomOpensThreeChestsThenLeaves) {
    eng::log::Capture quiet;
    ASSERT_NO_FATAL_FAILURE(ToStartScreen());
    UIKeys* keys = UIManager::GetModule<UIKeys>();
    ASSERT_NE(keys, nullptr);
    keys->collectedKeys = UIChestRoom::kKeys;
    bool closed = false;
    ASSERT_TRUE(UIChestRoom::OpenWhenKeysFull([&] { closed = true; }));
    UIChestRoom* room = UIManager::GetModule<UIChestRoom>();
    ASSERT_NE(room, nullptr);
    AddBot();

    for (int i = 0; i < 20 * 60 && !closed; ++i) engine->Tick();
    EXPECT_TRUE(closed) << "the bot is still in the chest room";
    int opened = 0;
    for (auto& c : room->chests)
        if (c && c->isDone) ++opened;
    EXPECT_EQ(opened, UIChestRoom::kKeys) << "one chest a key";
    EXPECT_EQ(room->attempt, 0) << "no keys bought with a video";
    EXPECT_TRUE(adsRequested.empty()) << "the bot asked for " << adsRequested.front();
}

}  // namespace
