// The facade's answers, the implementation's overlap rule and the card's countdown on real time.
#include "ads/AdvertisingAdapter.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "AdsTestSupport.h"
#include "ads/AdvertisingTags.h"
#include "ads/IAdvertising.h"
#include "core/User.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/input/Input.h"
#include "engine/scene/Engine.h"
#include "engine/scene/SceneManager.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "shooting/UserInput.h"

namespace {

using namespace ads_test;
using Core::Advertisement::AdvertisingAdapter;
using Core::Advertisement::AdvertisingTags;

// ---- no adapter, ads disabled: every request answered at once as if the advertisement had run ----

enum class Setup { NoAdapter, AdsDisabled, NoSettings };

// Runs the same requests under three set-ups that must answer alike: no adapter object, an adapter
// whose settings switch ads off, and an adapter and implementation that were given no settings.
class FacadeWithoutAds : public AdsTest, public ::testing::WithParamInterface<Setup> {};

TEST_P(FacadeWithoutAds, InterstitialContinuesAndRewardedGrantsAtOnce) {
    InitKit();
    eng::log::Capture quiet;
    if (GetParam() == Setup::AdsDisabled) {
        // The adapter's asset reference points to this same object, so the switch is already off
        // when the adapter is created on the next line.
        settings->enableAds = false;
        MakeAdvertising(world());
    } else if (GetParam() == Setup::NoSettings) {
        // Built by hand because MakeAdvertising always assigns the settings; here both components
        // keep their empty references.
        eng::World::CreationBatch batch(world());
        eng::GameObject* g = world().CreateGameObject("Advertising");
        g->AddComponent<Core::Advertisement::AdvertisingAdapter>();
        g->AddComponent<Core::Advertisement::VokketAD>();
    }
    int hidden = 0;
    std::vector<bool> rewards;
    AdvertisingAdapter::ShowInterstitialAd(AdvertisingTags::InterstitialLevelFinished, [&] { ++hidden; });
    AdvertisingAdapter::ShowRewardedAd([&](bool r) { rewards.push_back(r); },
                                       AdvertisingTags::RewardSkipLevel);
    // Answered before the call returned, with no card and nothing playing.
    EXPECT_EQ(hidden, 1);
    // The reward is granted although no video ran. An unavailable placement with ads on is the
    // opposite case and reports false.
    EXPECT_EQ(rewards, std::vector<bool>{true});
    EXPECT_FALSE(AdvertisingAdapter::isADPlaying());
    // Both outcomes are fine: the kit has made no card yet, or it has one that is hidden.
    EXPECT_TRUE(card() == nullptr || !card()->showing());
    // Missing callbacks are allowed.
    AdvertisingAdapter::ShowInterstitialAd("revive_screen", nullptr);
    AdvertisingAdapter::ShowRewardedAd(nullptr, "revive_screen");
    // Further frames would bring out a late second answer; the counts must stay as they are.
    Frames(3);
    EXPECT_EQ(hidden, 1);
    EXPECT_EQ(rewards.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Ads, FacadeWithoutAds,
                         ::testing::Values(Setup::NoAdapter, Setup::AdsDisabled, Setup::NoSettings));

// The banner is switched on through the kit itself while no adapter exists, so its disappearance
// can only come from creating the adapter with ads off.
TEST_F(AdsTest, DisabledAdsHideTheKitsBannerWhenTheAdapterIsCreated) {
    InitKit();
    Core::Advertisement::VokketKit::Shared().ShowBanner();  // the kit may show one on its own
    settings->enableAds = false;
    MakeAdvertising(world());
    EXPECT_FALSE(Core::Advertisement::VokketKit::Shared().bannerVisible());
    // Disabled: the facade forwards no banner call.
    AdvertisingAdapter::ShowBanner();
    EXPECT_FALSE(Core::Advertisement::VokketKit::Shared().bannerVisible());
}

TEST_F(AdsTest, BannerShowAndHideGoToTheKitWhenAdsAreOn) {
    InitKit();
    MakeAdvertising(world());
    AdvertisingAdapter::ShowBanner();
    EXPECT_TRUE(Core::Advertisement::VokketKit::Shared().bannerVisible());
    AdvertisingAdapter::HideBanner();
    EXPECT_FALSE(Core::Advertisement::VokketKit::Shared().bannerVisible());
}

// ---- the card: countdown, early close, reward ----

TEST_F(AdsTest, RewardedClosedBeforeItsCountdownEndsGrantsNoReward) {
    SetPlacement("revive_screen", Counting(3.0f));
    InitKit();
    MakeAdvertising(world());
    std::vector<bool> rewards;
    AdvertisingAdapter::ShowRewardedAd([&](bool r) { rewards.push_back(r); }, "revive_screen");
    ASSERT_NE(card(), nullptr);
    EXPECT_TRUE(card()->showing());
    EXPECT_TRUE(AdvertisingAdapter::isADPlaying());
    RealSeconds(1.5);
    EXPECT_TRUE(rewards.empty());
    // About 1.5 of the 3 s are left here. The countdown is still running when the button is
    // pressed, and that is what makes the reward false.
    EXPECT_GT(card()->remaining(), 1.0f);
    card()->closeButton()->onClick.Raise();
    EXPECT_EQ(rewards, std::vector<bool>{false});
    EXPECT_FALSE(card()->showing());
    EXPECT_FALSE(AdvertisingAdapter::isADPlaying());
    // Waits past the moment the countdown would have ended, 4.5 s after a 3 s card opened.
    RealSeconds(3.0);
    EXPECT_EQ(rewards.size(), 1u);  // the countdown does not call back a second time
}

TEST_F(AdsTest, RewardedCardClosesItselfAfterItsCountdownAndGrantsTheReward) {
    SetPlacement("revive_screen", Counting(2.0f));
    InitKit();
    MakeAdvertising(world());
    std::vector<bool> rewards;
    AdvertisingAdapter::ShowRewardedAd([&](bool r) { rewards.push_back(r); }, "revive_screen");
    // The two waits enclose the end of the 2 s countdown: at 1.9 s nothing has been answered, at
    // 2.1 s the card has closed by itself.
    RealSeconds(1.9);
    EXPECT_TRUE(rewards.empty());
    EXPECT_TRUE(card()->showing());
    RealSeconds(0.2);
    EXPECT_EQ(rewards, std::vector<bool>{true});
    EXPECT_FALSE(AdvertisingAdapter::isADPlaying());
}

TEST_F(AdsTest, CardThatWaitsForItsCloseButtonGrantsOnlyAfterTheCountdown) {
    settings->cardClosesItself = false;
    SetPlacement("shop", Counting(1.0f));
    InitKit();
    MakeAdvertising(world());
    std::vector<bool> rewards;
    AdvertisingAdapter::ShowRewardedAd([&](bool r) { rewards.push_back(r); }, "shop");
    ASSERT_NE(card(), nullptr);
    RealSeconds(2.0);
    EXPECT_TRUE(rewards.empty());  // waits for the player
    EXPECT_TRUE(card()->showing());
    card()->Close();
    // Closing a card that is already closed must do nothing, or the reward would be granted twice.
    card()->Close();
    EXPECT_EQ(rewards, std::vector<bool>{true});
}

TEST_F(AdsTest, HeadlessZeroSecondCardClosesOnTheNextFrame) {
    InitKit();  // headlessAdDuration 0 by default
    MakeAdvertising(world());
    int hidden = 0;
    AdvertisingAdapter::ShowInterstitialAd(AdvertisingTags::InterstitialLevelFinished, [&] { ++hidden; });
    // Unlike the answers with ads off, this one does not come inside the call. Code that asks for
    // an advertisement must cope with both orders.
    EXPECT_EQ(hidden, 0);
    EXPECT_TRUE(AdvertisingAdapter::isADPlaying());
    Frames(1);
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(AdvertisingAdapter::isADPlaying());
}

TEST_F(AdsTest, RequestsBeforeTheKitStartsAreUnavailableWithOneWarning) {
    MakeAdvertising(world());  // VokketApp::init was never run
    // Starts after the adapter is created, so only what the two requests log is counted.
    eng::log::Capture capture(true);
    std::vector<bool> rewards;
    int hidden = 0;
    AdvertisingAdapter::ShowRewardedAd([&](bool r) { rewards.push_back(r); }, "shop");
    AdvertisingAdapter::ShowInterstitialAd(AdvertisingTags::InterstitialLevelFinished, [&] { ++hidden; });
    EXPECT_EQ(rewards, std::vector<bool>{false});
    // An interstitial that cannot be shown still runs its continuation, or the game would wait for
    // it for ever; a rewarded request reports false instead.
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(AdvertisingAdapter::isADPlaying());
    // Two requests were turned away but only the first one warns.
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u);
}

// ---- placement switches ----

TEST_F(AdsTest, UnavailablePlacementAnswersAtOnceWithoutACard) {
    SetPlacement("chest_room", Counting(2.0f, /*available*/ false));
    SetPlacement(AdvertisingTags::InterstitialLevelFailed, Counting(2.0f, /*available*/ false));
    InitKit();
    MakeAdvertising(world());
    std::vector<bool> rewards;
    int hidden = 0;
    AdvertisingAdapter::ShowRewardedAd([&](bool r) { rewards.push_back(r); }, "chest_room");
    AdvertisingAdapter::ShowInterstitialAd(AdvertisingTags::InterstitialLevelFailed, [&] { ++hidden; });
    EXPECT_EQ(rewards, std::vector<bool>{false});  // refused, not granted
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(AdvertisingAdapter::isADPlaying());
    EXPECT_FALSE(AdvertisingAdapter::advertising()->isRewardedAvailable("chest_room"));
    // "lottery" has no entry in the settings; a placement without one counts as available.
    EXPECT_TRUE(AdvertisingAdapter::advertising()->isRewardedAvailable("lottery"));
    EXPECT_TRUE(card() == nullptr || !card()->showing());
}

TEST_F(AdsTest, UnrewardedPlacementRunsItsCardButReportsNoReward) {
    SetPlacement("lottery", Counting(1.0f, true, /*rewarded*/ false));
    InitKit();
    MakeAdvertising(world());
    std::vector<bool> rewards;
    AdvertisingAdapter::ShowRewardedAd([&](bool r) { rewards.push_back(r); }, "lottery");
    ASSERT_NE(card(), nullptr);
    EXPECT_TRUE(card()->showing());
    RealSeconds(1.1);
    // The card ran its full 1 s, so it is the placement's own flag that withholds the reward here,
    // not an early close.
    EXPECT_EQ(rewards, std::vector<bool>{false});
    EXPECT_FALSE(AdvertisingAdapter::isADPlaying());
}

// ---- overlap ----

TEST_F(AdsTest, RewardedRequestWhileAnInterstitialShowsIsRefusedWithoutASecondCard) {
    SetPlacement(AdvertisingTags::InterstitialLevelFinished, Counting(2.0f));
    InitKit();
    MakeAdvertising(world());
    int hidden = 0;
    AdvertisingAdapter::ShowInterstitialAd(AdvertisingTags::InterstitialLevelFinished, [&] { ++hidden; });
    std::vector<bool> rewards;
    AdvertisingAdapter::ShowRewardedAd([&](bool r) { rewards.push_back(r); }, AdvertisingTags::RewardGetGun);
    // The refusal comes at once and inside the call; the request is not queued until the
    // interstitial ends.
    EXPECT_EQ(rewards, std::vector<bool>{false});
    ASSERT_NE(card(), nullptr);
    // The refused request must not have relabelled the card, which still belongs to the
    // interstitial.
    EXPECT_EQ(card()->place(), AdvertisingTags::InterstitialLevelFinished);
    RealSeconds(2.1);
    EXPECT_EQ(hidden, 1);
    // Still one answer after the interstitial has closed, so the refused request was not replayed.
    EXPECT_EQ(rewards.size(), 1u);
}

TEST_F(AdsTest, ContinuationRunsBeforeAdPlayingIsClearedSoItsOwnRequestIsRefused) {
    SetPlacement(AdvertisingTags::InterstitialLevelFinished, Counting(0.5f));
    InitKit();
    MakeAdvertising(world());
    // Optional, so that a continuation that never ran can be told from one that ran and saw false.
    std::optional<bool> playingInContinuation;
    std::vector<bool> rewards;
    AdvertisingAdapter::ShowInterstitialAd(AdvertisingTags::InterstitialLevelFinished, [&] {
        // The continuation runs first and the playing flag is cleared after it returns. A request
        // made in here therefore meets the overlap rule and gets false; code that wants a second
        // advertisement has to ask after the continuation.
        playingInContinuation = AdvertisingAdapter::isADPlaying();
        AdvertisingAdapter::ShowRewardedAd([&](bool r) { rewards.push_back(r); }, "bonus_level_multiplier");
    });
    RealSeconds(0.6);
    ASSERT_TRUE(playingInContinuation.has_value());
    EXPECT_TRUE(*playingInContinuation);
    EXPECT_EQ(rewards, std::vector<bool>{false});
    EXPECT_FALSE(AdvertisingAdapter::isADPlaying());
    EXPECT_FALSE(card()->showing());
}

// ---- the card survives a scene reload and runs on real time ----

TEST_F(AdsTest, CardClosesExactlyOnceWhenTheSceneReloadsWhileItShowsAtTimeScaleZero) {
    SetPlacement(AdvertisingTags::InterstitialLevelFailed, Counting(1.0f));
    SetPlacement(AdvertisingTags::RewardSkipLevel, Counting(1.0f));
    InitKit();
    auto scenes = std::make_shared<eng::FunctionSceneBuilder>();
    // Runs for each load of the scene, so the reload below creates a second advertising object
    // beside the surviving one.
    scenes->Add("game", [this](eng::World& w) {
        MakeAdvertising(w);
        w.CreateGameObject("Level");
    });
    engine.scenes().SetBuilder(scenes);
    engine.scenes().LoadScene(0);
    Frames(1);
    ASSERT_NE(AdvertisingAdapter::instance, nullptr);
    // Kept to compare by identity after the reload: the first adapter must still be the instance,
    // not an equal one made by the new scene.
    AdvertisingAdapter* first = AdvertisingAdapter::instance;

    // The retry path: interstitial, then at once every tween killed and the scene reloaded.
    auto& tweens = engine.AddModule<eng::TweenManager>();
    int hidden = 0;
    AdvertisingAdapter::ShowInterstitialAd(AdvertisingTags::InterstitialLevelFailed, [&] { ++hidden; });
    tweens.KillAll();
    engine.scenes().ReloadActiveScene();
    // A countdown on scaled time would stand still from here on and the card would never close.
    time().SetTimeScale(0.0f);
    // Gives the reload and the removal of the second adapter time to happen before the objects are
    // counted.
    Frames(2);
    EXPECT_EQ(AdvertisingAdapter::instance, first);
    EXPECT_EQ(world().FindObjectsOfType<AdvertisingAdapter>().size(), 1u);  // the scene's second one went
    // The reload neither closes the card nor runs its continuation early.
    EXPECT_EQ(hidden, 0);
    ASSERT_NE(card(), nullptr);
    EXPECT_TRUE(card()->showing());
    RealSeconds(1.0);
    EXPECT_EQ(hidden, 1);
    EXPECT_FALSE(AdvertisingAdapter::isADPlaying());
    // Neither the reload nor the ended countdown may run the continuation a second time.
    RealSeconds(2.0);
    EXPECT_EQ(hidden, 1);

    // Not stuck: the next rewarded request plays and grants.
    std::vector<bool> rewards;
    AdvertisingAdapter::ShowRewardedAd([&](bool r) { rewards.push_back(r); },
                                       AdvertisingTags::RewardSkipLevel);
    ASSERT_NE(card(), nullptr);
    EXPECT_TRUE(card()->showing());
    RealSeconds(1.1);
    EXPECT_EQ(rewards, std::vector<bool>{true});
}

// ---- the card is interface: the pointer over it is over the UI, and its close button works ----

TEST_F(AdsTest, CardCountsAsInterfaceAndItsCloseButtonClosesIt) {
    SetPlacement("shop", Counting(5.0f));
    InitKit();
    MakeAdvertising(world());
    ui->SetScreenSize(1280, 720);
    const eng::Vec2 middle{640.0f, 360.0f};
    // Near the edge of the screen, far from the middle. The card must take the pointer here too,
    // so that a tap beside the panel does not reach the game.
    const eng::Vec2 corner{5.0f, 715.0f};
    EXPECT_FALSE(ui->IsPointerOverUI(middle));

    std::vector<bool> rewards;
    AdvertisingAdapter::ShowRewardedAd([&](bool r) { rewards.push_back(r); }, "shop");
    Frames(1);
    ASSERT_NE(card(), nullptr);
    EXPECT_TRUE(ui->IsPointerOverUI(middle));
    EXPECT_TRUE(ui->IsPointerOverUI(corner));

    // The rectangles are brought up to date before the button's centre is taken from them.
    ui->Layout();
    auto* closeRect = card()->closeButton()->GetComponent<eng::RectTransform>();
    const eng::ClipRectF b = closeRect->ScreenBounds();
    const eng::Vec2 closeAt{b.x + b.width / 2, b.y + b.height / 2};
    // The point goes straight to the UI in the coordinates of ScreenBounds, so it needs no flip of
    // its y as a point for eng::Input does.
    ui->PointerDown(closeAt);
    ui->PointerUp(closeAt);
    // Only one frame of the 5 s countdown has passed, so this is an early close and earns nothing.
    EXPECT_EQ(rewards, std::vector<bool>{false});
    EXPECT_FALSE(card()->showing());
    EXPECT_TRUE(ui->IsPointerOverUI(middle)) << "the closing click is still the interface's this frame";
    Frames(1);
    EXPECT_FALSE(ui->IsPointerOverUI(middle));
}

// The whole pointer path of the game: the engine's input feeds the interface first, and the game's touch
// input (which the gunner fires from on release) asks whether the pointer is over the interface.
class CardOverTheGame : public AdsTest {
protected:
    static constexpr float kW = 1280.0f, kH = 720.0f;
    eng::Input* input = nullptr;
    User* hub = nullptr;
    int releases = 0;
    std::vector<bool> rewards;
    eng::log::Capture quiet;

    void SetUp() override {
        AdsTest::SetUp();
        SetPlacement(AdvertisingTags::RewardGetGun, Counting(1.0f));
        InitKit();
        input = &engine.AddModule<eng::Input>();
        // Input and UI must have the same size, because positions pass from one to the other and
        // CloseButton flips its y with kH.
        input->SetScreenSize({kW, kH});
        ui->SetScreenSize(static_cast<int>(kW), static_cast<int>(kH));
        eng::UiSystem* u = ui;
        // This answers the question whether a pointer is over the interface; the sink below hands
        // the pointer events themselves to the UI. With either missing, a tap on the card could
        // reach the game or fail to press the button.
        input->SetUiHitTest([u](eng::Vec2 p) { return u->IsPointerOverUI(p); });
        input->SetUiPointerSink({[u](eng::Vec2 p) { u->PointerDown(p); },
                                 [u](eng::Vec2 p) { u->PointerMove(p); },
                                 [u](eng::Vec2 p) { u->PointerUp(p); }});
        hub = world().CreateGameObject("Hub")->AddComponent<User>();
        MakeAdvertising(world());
        auto* touch = world().CreateGameObject("Input")->AddComponent<UserInput>();
        // Each tap release that gets through to the game is counted, and stands for a shot.
        touch->onTapRelease.Subscribe([this] { ++releases; });
        Frames(1);
        hub->RunGame();  // the kiosk offers its guns while the level still runs
    }
    // The instance pointer is static and outlives the test's world, so it is cleared here before
    // the next test creates its own.
    void TearDown() override { User::instance = nullptr; }

    // Opens the 1 s card and runs one frame, so that the card is in place before a test touches
    // the screen. A failed assertion in here ends only this helper, not the test that calls it.
    void ShowGunOffer() {
        AdvertisingAdapter::ShowRewardedAd([this](bool r) { rewards.push_back(r); },
                                           AdvertisingTags::RewardGetGun);
        Frames(1);
        ASSERT_NE(card(), nullptr);
        ASSERT_TRUE(card()->showing());
    }
    // The close button's centre, in the engine's bottom-left pixels.
    eng::Vec2 CloseButton() {
        ui->Layout();
        const eng::ClipRectF b = card()->closeButton()->GetComponent<eng::RectTransform>()->ScreenBounds();
        // ScreenBounds measures y from the top and the input from the bottom: a button at y 100
        // with height 40 has its centre at 120 from the top, which is 720 - 120 = 600 here.
        return {b.x + b.width / 2, kH - (b.y + b.height / 2)};
    }
    // Press and release go into separate frames, so each is handled by an update of its own, as
    // with a real finger.
    void Tap(eng::Vec2 p) {
        input->PushPointerDown(p);
        Frames(1);
        input->PushPointerUp(p);
        Frames(1);
    }
};

TEST_F(CardOverTheGame, ClickingTheCloseButtonClosesTheCardAndNeverReachesTheGame) {
    ShowGunOffer();
    const eng::Vec2 close = CloseButton();
    Tap(close);
    EXPECT_EQ(rewards, std::vector<bool>{false}) << "closed before its countdown ended";
    // The card closes on this very release. The interface has to keep the pointer until the frame
    // is over, or the same release would also count as a tap on the game.
    EXPECT_EQ(releases, 0) << "the click that closed the card fired the gun";
    Frames(2);
    EXPECT_FALSE(ui->IsPointerOverUI({kW / 2, kH / 2})) << "the card is gone once the pointer is free";
    // The second tap at the same place proves that the input is wired up; without it, the zero
    // above could also come from a game that receives nothing.
    Tap(close);
    EXPECT_EQ(releases, 1) << "with no card the same tap reaches the game";
}

TEST_F(CardOverTheGame, AFingerHeldWhileTheCardClosesItselfIsReleasedOverTheInterface) {
    ShowGunOffer();
    const eng::Vec2 middle{kW / 2, kH / 2};
    input->PushPointerDown(middle);
    Frames(1);
    // The 1 s countdown ends in this wait, so the card closes with no pointer event of its own and
    // the release below arrives when it is no longer showing.
    RealSeconds(1.1);  // the countdown ends and the card closes by itself, the finger still down
    EXPECT_EQ(rewards, std::vector<bool>{true});
    input->PushPointerUp(middle);
    Frames(2);
    // What counts is where the press began: it was made on the card, so its release belongs to the
    // interface as well.
    EXPECT_EQ(releases, 0) << "a press made on the card must not end as a shot";
    EXPECT_FALSE(ui->IsPointerOverUI(middle));
}

TEST_F(AdsTest, SecondAdapterOfTheProcessDestroysItsOwnObject) {
    InitKit();
    MakeAdvertising(world());
    AdvertisingAdapter* first = AdvertisingAdapter::instance;
    // The pointer is not used after the next frame, because by then the second object has
    // destroyed itself.
    eng::GameObject* second = MakeAdvertising(world());
    Frames(1);
    EXPECT_EQ(AdvertisingAdapter::instance, first);
    // The later adapter gives way and the first one stays, so references to the first remain
    // valid.
    EXPECT_EQ(world().FindObjectsOfType<AdvertisingAdapter>().size(), 1u);
    (void)second;
}

}  // namespace

// ---- the diagnostics event: one line per request, once its outcome is known ----

TEST_F(AdsTest, EveryRequestIsReportedOnceWithItsOutcome) {
    SetPlacement("skip", Counting(1.0f));
    SetPlacement("quit_early", Counting(1.0f));
    InitKit();
    MakeAdvertising(world());
    std::vector<std::string> seen;
    // The event is static and the handler refers to the local list. The connection is declared
    // after the list, so it is dropped first and no handler is left behind for later tests.
    eng::ScopedConnection c = AdvertisingAdapter::onAdRequest.Subscribe(
        [&](const std::string& kind, const std::string& place, const std::string& outcome) {
            seen.push_back(kind + "/" + place + "/" + outcome);
        });
    AdvertisingAdapter::ShowRewardedAd([](bool) {}, "skip");
    EXPECT_TRUE(seen.empty());  // not before the video ends
    RealSeconds(1.2);
    AdvertisingAdapter::ShowRewardedAd([](bool) {}, "quit_early");
    // Only 0.3 of the 1 s has run when the button is pressed, which makes the outcome "skipped"
    // rather than "rewarded".
    RealSeconds(0.3);
    card()->closeButton()->onClick.Raise();
    // This placement has no entry, so the headless 0 s applies. The request is reported although
    // it brings no callback.
    AdvertisingAdapter::ShowInterstitialAd("level_done", nullptr);
    RealSeconds(3.0);
    // The whole list is compared, so the order must be that of the outcomes and a repeated or
    // extra report during the 3 s wait would fail.
    EXPECT_EQ(seen, (std::vector<std::string>{"rewarded/skip/rewarded", "rewarded/quit_early/skipped",
                                              "interstitial/level_done/closed"}));
}
