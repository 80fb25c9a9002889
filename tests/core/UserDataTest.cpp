/*
 * Checks how coins and the nickname pass between a level's earnings, the balance and the
 * preference store. The fixture opens a store in a temporary directory and puts a User hub and a
 * UserData wallet in the world; the tests change the wallet directly, then read its fields, its
 * events, the haptic pulses or the store file. Saving goes through the hub, which refuses until a
 * frame has run, so tests that expect stored keys run one first. A parameterised suite repeats the
 * load, change and save path with balances near the ends of the int range.
 */
#include "core/UserData.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/User.h"
#include "engine/platform/Haptics.h"
#include "engine/store/Prefs.h"
#include "engine/store/Store.h"
#include "engine/tween/TweenManager.h"
#include "support/EngineTest.h"

namespace {

class Wallet : public testing_support::EngineTest {
protected:
    testing_support::TempDir dir;
    User* hub = nullptr;
    UserData* wallet = nullptr;

    // Sets up the modules but no scene, so a test can still write preferences for the wallet to
    // load.
    void SetUp() override {
        engine.AddModule<eng::PrefsModule>(dir / "store.db");
        engine.AddModule<eng::TweenManager>();
        engine.AddModule<eng::Haptics>(eng::HapticsOptions{false});
    }
    // The wallet reads its saved balances while its component is being added, so keys a test wants
    // loaded must be in Prefs before this call.
    void CreateScene() {
        hub = world().CreateGameObject("Hub")->AddComponent<User>();
        wallet = world().CreateGameObject("Wallet")->AddComponent<UserData>();
    }
    // Both pointers are static and outlive the fixture; left set, they would point into a
    // destroyed world when the next test starts.
    void TearDown() override {
        User::instance = nullptr;
        UserData::instance = nullptr;
    }
};

TEST_F(Wallet, FreshInstallHasNothingAndTheDefaultNickname) {
    CreateScene();
    EXPECT_EQ(UserData::instance, wallet);
    EXPECT_EQ(wallet->GetMoneys(true, MoneyType::MainCurrency), 0);
    EXPECT_EQ(wallet->GetMoneys(true, MoneyType::SecondoryCurrency), 0);
    EXPECT_EQ(wallet->nickname, "Player");
}

// The reward uses the running kill count, not the area's own: 35 * 2 + 35 * 3 + 35 * 6 = 70 + 105
// + 210 = 385.
TEST_F(Wallet, ALevelOfThreeAreasEarns385ThenCreditsItAtTheFinish) {
    CreateScene();
    wallet->moneys = 100;
    int kills = 0;
    for (int areaKills : {2, 1, 3}) {
        kills += areaKills;
        // The flag true books the coins as level earnings; false would put them in the balance at
        // once.
        wallet->AddMoneys(35 * kills, true, MoneyType::MainCurrency, 0.0f);
    }
    EXPECT_EQ(wallet->currentStageMoneys, 385);
    EXPECT_EQ(wallet->moneys, 100) << "earnings stay out of the balance until the stage finishes";
    EXPECT_EQ(wallet->GetMoneys(false, MoneyType::MainCurrency), 100);
    // With true the level's earnings are added on top of the balance: 100 + 385 = 485.
    EXPECT_EQ(wallet->GetMoneys(true, MoneyType::MainCurrency), 485);

    std::vector<std::pair<MoneyType, float>> shown;
    wallet->onMoneysChanged.Subscribe([&](MoneyType t, float s) { shown.emplace_back(t, s); });
    // The credit copies the earnings into the balance and does not reset them, which is why
    // currentStageMoneys is still 385 below.
    wallet->AddMoneys(wallet->currentStageMoneys, false, MoneyType::MainCurrency, 1.0f);
    EXPECT_EQ(wallet->moneys, 485);
    EXPECT_EQ(wallet->currentStageMoneys, 385) << "the finish screen still shows the level's earnings";
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, MoneyType::MainCurrency);
    // The duration given to AddMoneys reaches the subscribers unchanged.
    EXPECT_FLOAT_EQ(shown[0].second, 1.0f);
}

TEST_F(Wallet, RemovingMoreThanTheBalanceLeavesZeroButTheSecondaryCanGoNegative) {
    CreateScene();
    wallet->moneys = 300;
    std::vector<std::pair<MoneyType, int>> reported;  // every change, animated or not, after the clamp
    // The handler asks the wallet for its balance during the event, so an event raised before the
    // clamp would report -200 for the first removal instead of 0.
    wallet->onWalletChanged.Subscribe(
        [&](MoneyType t) { reported.emplace_back(t, wallet->GetMoneys(false, t)); });
    wallet->RemoveMoneys(500, false, MoneyType::MainCurrency, 0.0f);
    EXPECT_EQ(wallet->moneys, 0);
    // The level's earnings are clamped too: taking 5 from 0 leaves 0.
    wallet->RemoveMoneys(5, true, MoneyType::MainCurrency, 0.0f);
    EXPECT_EQ(wallet->currentStageMoneys, 0);
    wallet->RemoveMoneys(7, false, MoneyType::SecondoryCurrency, 0.0f);
    EXPECT_EQ(wallet->secondoryMoneys, -7);
    wallet->AddMoneys(4, true, MoneyType::SecondoryCurrency, 0.0f);
    // The secondary currency has no floor: the balance of -7 and the 4 earned in the level add up
    // to -3.
    EXPECT_EQ(wallet->GetMoneys(true, MoneyType::SecondoryCurrency), -3);
    EXPECT_EQ(wallet->GetMoneys(false, MoneyType::SecondoryCurrency), -7);
    // The second and fourth changes touch only level earnings. They still raise the event, but the
    // handler reads with false, so the balance it reports repeats.
    const std::vector<std::pair<MoneyType, int>> expected = {{MoneyType::MainCurrency, 0},
                                                             {MoneyType::MainCurrency, 0},
                                                             {MoneyType::SecondoryCurrency, -7},
                                                             {MoneyType::SecondoryCurrency, -7}};
    EXPECT_EQ(reported, expected);
}

TEST_F(Wallet, EveryChangeSendsALightPulseAndAnUnknownTypeChangesNothing) {
    CreateScene();
    auto* haptics = eng::Haptics::Current();
    wallet->AddMoneys(10, false, MoneyType::MainCurrency, 0.0f);
    wallet->RemoveMoneys(3, false, MoneyType::MainCurrency, 0.0f);
    EXPECT_EQ(haptics->pulseCount(), 2u);
    EXPECT_EQ(haptics->lastPulse().kind, eng::HapticKind::Light);
    // The value 5 matches neither currency. The call must not fall through to one of them, so the
    // main balance stays at 10 - 3 = 7.
    wallet->AddMoneys(50, false, static_cast<MoneyType>(5), 0.0f);
    EXPECT_EQ(wallet->moneys, 7);
    EXPECT_EQ(wallet->secondoryMoneys, 0);
    EXPECT_EQ(wallet->GetMoneys(true, static_cast<MoneyType>(5)), 0);
}

TEST_F(Wallet, KeysAreWrittenOnlyInTheSavePassAfterTheDataIsLoaded) {
    CreateScene();
    wallet->moneys = 250;
    wallet->secondoryMoneys = 4;
    wallet->nickname = "Ace";
    hub->SaveData();  // before the hub's first frame: refused
    EXPECT_FALSE(eng::Prefs::HasKey("moneys"));
    EXPECT_FALSE(eng::Prefs::HasKey("seconodryMoneys"));
    EXPECT_FALSE(eng::Prefs::HasKey("nickname"));

    // The hub marks its data as loaded during its first frame; from then on SaveData is accepted.
    Frames(1);
    wallet->AddMoneys(50, false, MoneyType::MainCurrency, 0.0f);
    EXPECT_FALSE(eng::Prefs::HasKey("moneys")) << "changes reach the store only in the save pass";
    hub->SaveData();
    // A second Store on the same file shows what was really written, not what Prefs holds in
    // memory.
    eng::Store reopened(dir / "store.db");
    EXPECT_EQ(reopened.GetInt("moneys"), 300);
    EXPECT_EQ(reopened.GetInt("seconodryMoneys"), 4);
    EXPECT_EQ(reopened.GetString("nickname"), "Ace");
}

TEST_F(Wallet, ANewSceneReadsTheSavedBalancesWithFreshLevelEarnings) {
    eng::Prefs::SetInt("moneys", 120);
    // The odd spelling is the stored key itself. Renaming it would leave balances saved under it
    // unread.
    eng::Prefs::SetInt("seconodryMoneys", 9);
    eng::Prefs::SetString("nickname", "Kay");
    CreateScene();
    EXPECT_EQ(wallet->moneys, 120);
    EXPECT_EQ(wallet->secondoryMoneys, 9);
    EXPECT_EQ(wallet->nickname, "Kay");
    EXPECT_EQ(wallet->currentStageMoneys, 0);
    EXPECT_EQ(wallet->currentStageSecondoryMoneys, 0);
}

// Saved balances can hold any int; adding to them saturates at the ends of the range instead of wrapping
// (a wrapped main balance would then be clamped to 0, and the player's coins lost).
struct SaturateCase {
    const char* name;
    const char* key;  // the saved balance
    int saved;
    int stageAmount;  // earned in the level so far, same currency
    // A plain function pointer, so the lambdas in the table can't capture anything and get the
    // wallet as their argument.
    void (*change)(UserData&);
    int balance;    // after the change
    int withStage;  // GetMoneys(true, ...) after it
};

class WalletSaturation : public Wallet, public ::testing::WithParamInterface<SaturateCase> {};

// Loads one extreme balance, applies the case's change, then checks the balance alone, the total
// with the level's earnings, and the stored value.
TEST_P(WalletSaturation, SavedBalancesSaturateAndAreSavedSo) {
    const SaturateCase& c = GetParam();
    const bool main = std::string(c.key) == "moneys";
    const MoneyType type = main ? MoneyType::MainCurrency : MoneyType::SecondoryCurrency;
    eng::Prefs::SetInt(c.key, c.saved);
    CreateScene();
    // Without this frame the hub would refuse the SaveData below and the file would keep the value
    // from before the change.
    Frames(1);
    (main ? wallet->currentStageMoneys : wallet->currentStageSecondoryMoneys) = c.stageAmount;
    c.change(*wallet);
    EXPECT_EQ(wallet->GetMoneys(false, type), c.balance);
    EXPECT_EQ(wallet->GetMoneys(true, type), c.withStage);
    hub->SaveData();
    EXPECT_EQ(eng::Store(dir / "store.db").GetInt(c.key), c.balance);
}

constexpr int kMax = std::numeric_limits<int>::max();
constexpr int kMin = std::numeric_limits<int>::min();

// Sums past an end stop there: kMax - 10 + 385 gives kMax, and kMin + 5 - 10 gives kMin. The
// second case changes nothing, so the balance stays at kMax - 5 and only the shown total
// saturates. Removing kMin from 50 is an addition of 2147483648, an amount no int can hold, so
// negating it as an int would overflow.
INSTANTIATE_TEST_SUITE_P(
    Balances, WalletSaturation,
    ::testing::Values(
        SaturateCase{
            "AWinCreditedNearTheTop", "moneys", kMax - 10, 385,
            [](UserData& w) { w.AddMoneys(w.currentStageMoneys, false, MoneyType::MainCurrency, 1.0f); },
            kMax, kMax},
        SaturateCase{"TheLevelsEarningsShownOverAFullBalance", "moneys", kMax - 5, 100, [](UserData&) {},
                     kMax - 5, kMax},
        SaturateCase{"ASecondaryBalanceNearTheBottom", "seconodryMoneys", kMin + 5, -20,
                     [](UserData& w) { w.RemoveMoneys(10, false, MoneyType::SecondoryCurrency, 0.0f); }, kMin,
                     kMin},
        SaturateCase{"RemovingTheLowestIntAdds", "moneys", 50, 0,
                     [](UserData& w) { w.RemoveMoneys(kMin, false, MoneyType::MainCurrency, 0.0f); }, kMax,
                     kMax}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
