#pragma once
// A game scene for the director's tests: the hub, the wallet, the level manager (three stand-in levels),
// the sound service, the advertising adapter with advertisements the test answers, a main camera, the
// director and the shipped interface (template "ui/ui_root"). The scene is build index 1, so the hub's
// restart reloads it exactly as in the game. The engine is the game's own (headless, simulated clock);
// buttons are pressed where the player would touch them: the UI hit test must land on the button, and the
// press and release go through the scripted pointer.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/ADSettings.h"
#include "ads/AdvertisingAdapter.h"
#include "ads/IAdvertising.h"
#include "app/AppOptions.h"
#include "app/GameEngine.h"
#include "app/GameProcess.h"
#include "characters/Character.h"
#include "core/AudioHandler.h"
#include "core/GameManager.h"
#include "core/User.h"
#include "core/UserData.h"
#include "engine/assets/Assets.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedPointer.h"
#include "engine/render/Camera.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "engine/store/Prefs.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"
#include "levels/IdleStage.h"
#include "levels/StageManager.h"
#include "shooting/TimeManager.h"
#include "support/EngineTest.h"
#include "ui/PopupBase.h"
#include "ui/UIHome.h"
#include "ui/UIManager.h"
#include "ui/UIScreen.h"

namespace director_test {

// Advertisements answered by the test: an interstitial stays open until CloseInterstitial (or is reported
// unavailable and closes at once); a rewarded video answers `reward` at once. Every request is recorded.
class ControlledAds : public eng::Component, public Core::Advertisement::IAdvertising {
public:
    bool interstitialAvailable = true;
    bool reward = true;
    std::vector<std::string> interstitials;
    std::vector<std::string> rewardedVideos;

    bool interstitialOpen() const { return static_cast<bool>(open_); }
    // Closes the open interstitial; false when none is open.
    bool CloseInterstitial() {
        if (!open_) return false;
        auto close = std::move(open_);
        open_ = nullptr;
        close();
        return true;
    }

    void ShowInterstitial(const std::string& place, std::function<void()> onHide) override {
        interstitials.push_back(place);
        if (!interstitialAvailable) {
            if (onHide) onHide();
            return;
        }
        open_ = onHide ? std::move(onHide) : [] {};
    }
    void ShowRewarded(const std::string& place, std::function<void(bool)> onReward) override {
        rewardedVideos.push_back(place);
        if (onReward) onReward(reward);
    }
    void ShowBanner() override {}
    void HideBanner() override {}
    void ShowRateUs() override {}
    bool IsADPlaying() const override { return interstitialOpen(); }
    bool isInterstitialAvailable(const std::string&) const override { return interstitialAvailable; }
    bool isRewardedAvailable(const std::string&) const override { return true; }

private:
    std::function<void()> open_;
};

class DirectorTest : public ::testing::Test {
protected:
    testing_support::TempDir dir;
    std::unique_ptr<eng::Engine> engine;
    std::unique_ptr<eng::ScriptedPointer> pointer;
    eng::WeakRef<ControlledAds> ads;
    int scenesBuilt = 0;

    static constexpr float kScreenW = 1080.0f;
    static constexpr float kScreenH = 1920.0f;

    void SetUp() override { ResetClassState(); }

    void TearDown() override {
        pointer.reset();
        engine.reset();
        ResetClassState();
    }

    static void ResetClassState() {
        User::instance = nullptr;
        User::gameLoaded = false;
        GameManager::instance = nullptr;
        UIManager::instance = nullptr;
        UIManager::tapticCurrentTime = 0.0f;
        AudioHandler::ResetClassState();
        StageManager::currentStageNumberInPack = 0;
        StageManager::totalLevelsStarted = 0;
        StageManager::sessionLevelsStarted = 0;
        StageManager::sessionLevelsPassedCount = 0;
        IdleStage::skipIdleStage = false;
        UIHome::showOnApplicationResume = true;
        TimeManager::isTimeScaleChanged = false;
        TimeManager::previousTimeScale = 1.0f;
        Character::useBlood = false;
        CountIconPopup::ResetSeries();
    }

    // A new engine on the test's store (the same store every time: a second call is the next launch).
    void CreateEngine() {
        pointer.reset();
        engine.reset();
        engine = app_tests::CreateHeadlessGame((dir / "store.db"));
        auto builder = std::make_shared<eng::FunctionSceneBuilder>();
        builder->Add("start", [](eng::World&) {});
        builder->Add("game", [this](eng::World& w) { BuildGameScene(w); });
        engine->scenes().SetBuilder(builder);
        if (auto* ui = engine->GetModule<eng::UiSystem>())
            ui->SetScreenSize(int(kScreenW), int(kScreenH), 1.0f);
        if (auto* input = engine->GetModule<eng::Input>()) {
            input->SetScreenSize(eng::Vec2{kScreenW, kScreenH});
            pointer = std::make_unique<eng::ScriptedPointer>(*input);
        }
    }

    // Creates the engine (if needed) with the saved level number `stage`, loads the game scene and runs the
    // hub's first frame (init: the start screen is up).
    void StartGame(int stage = 1) {
        if (!engine) CreateEngine();
        eng::Prefs::SetInt(StageManager::kStageKey, stage);
        engine->scenes().LoadScene(User::kGameSceneIndex);
        Frames(2);
        ASSERT_NE(User::instance, nullptr);
        ASSERT_NE(GameManager::instance, nullptr);
        ASSERT_NE(UIManager::instance, nullptr) << "the shipped ui_root brings the registry";
    }

    virtual void BuildGameScene(eng::World& w) {
        ++scenesBuilt;
        eng::GameObject* hub = w.CreateGameObject("Hub");
        hub->AddComponent<User>();
        hub->AddComponent<TimeManager>();
        w.CreateGameObject("Wallet")->AddComponent<UserData>();
        auto* stages = w.CreateGameObject("Levels")->AddComponent<StageManager>();
        StageManager::StagesPackData pack;
        pack.name = "test";
        for (int i = 0; i < 3; ++i)
            pack.stageData.push_back({100 + i, false, false, false,
                                      "Assets/Resources/levels/test_" + std::to_string(i) + ".prefab"});
        stages->stagesPacks = {pack};
        stages->stageFactory = [&w](const std::string& key) { return w.CreateGameObject(key); };
        w.CreateGameObject("Sound")->AddComponent<AudioHandler>();
        eng::GameObject* adsObject = w.CreateGameObject("Advertising");
        auto* adapter = adsObject->AddComponent<Core::Advertisement::AdvertisingAdapter>();
        auto settings = std::make_shared<Core::Advertisement::ADSettings>();
        settings->enableAds = true;
        adapter->settings =
            eng::AssetRef<Core::Advertisement::ADSettings>("settings/TestADSettings", settings);
        auto* controlled = adsObject->AddComponent<ControlledAds>();
        if (!ads) ads = controlled;
        eng::GameObject* cam = w.CreateGameObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<eng::Camera>();
        w.CreateGameObject("Director")->AddComponent<GameManager>();
        eng::Assets::Current().Instantiate("ui/ui_root");
    }

    void Frames(int n) { engine->RunFrames(n); }
    double RealNow() const { return engine->time().realtimeSinceStartup(); }
    void RealSeconds(double seconds) {
        const double end = RealNow() + seconds - 1e-9;
        while (RealNow() < end) engine->Tick();
    }
    // Runs frames until `done` holds, at most `maxSeconds` of real time; true when it held.
    bool RunUntil(const std::function<bool()>& done, double maxSeconds) {
        const double end = RealNow() + maxSeconds;
        while (!done()) {
            if (RealNow() > end) return false;
            engine->Tick();
        }
        return true;
    }

    template <class T>
    static T* Module() {
        return UIManager::GetModule<T>();
    }
    template <class T>
    static bool Shown() {
        T* s = UIManager::GetModule<T>();
        return s && s->isShown();
    }

    // Presses and releases `widget` where the player would touch it: its centre, which the hit test must
    // answer with the widget or one of its children. A button is pressed once it takes presses (in view for
    // the interface's reaction time, at most 1 s of waiting). Runs the two frames of the tap; false (with the
    // reason logged by the test) when the widget cannot be touched there.
    ::testing::AssertionResult Tap(eng::Component* widget) {
        if (!widget) return ::testing::AssertionFailure() << "no widget";
        if (!widget->gameObject().activeInHierarchy())
            return ::testing::AssertionFailure() << "widget inactive";
        auto* ui = engine->GetModule<eng::UiSystem>();
        auto* input = engine->GetModule<eng::Input>();
        auto* rect = widget->GetComponent<eng::RectTransform>();
        if (!rect) return ::testing::AssertionFailure() << "widget has no rectangle";
        // A player presses a control once it is in view: a press sooner than the interface's reaction time
        // after it appeared does not count (Selectable::AcceptsPress).
        if (auto* selectable = widget->gameObject().GetComponentInParent<eng::Selectable>()) {
            eng::WeakRef<eng::Selectable> s(selectable);
            if (!RunUntil([&] { return !s || s->AcceptsPress() || s->AcceptsRefusedPress(); }, 1.0) || !s)
                return ::testing::AssertionFailure()
                       << "'" << widget->gameObject().name() << "' does not take a press (hidden)";
        }
        ui->Layout();
        const eng::ClipRectF r = rect->ScreenBounds();
        const eng::Vec2 topLeft{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
        eng::Graphic* hit = ui->Raycast(topLeft);
        if (!hit)
            return ::testing::AssertionFailure() << "nothing of the interface under the widget's centre";
        bool inside = false;
        for (eng::Transform* t = &hit->transform(); t; t = t->parent())
            if (&t->gameObject() == &widget->gameObject()) inside = true;
        if (!inside)
            return ::testing::AssertionFailure() << "the hit test lands on '" << hit->gameObject().name()
                                                 << "', not on '" << widget->gameObject().name() << "'";
        const eng::Vec2 p = input->FromTopLeft(topLeft);
        const uint64_t frame = engine->time().frameCount() + 1;
        pointer->At(frame).Press(p);
        pointer->At(frame + 1).Release(p);
        Frames(2);
        return ::testing::AssertionSuccess();
    }
};

}  // namespace director_test
