#pragma once
// The meta-game screens as the game ships them: the game's type registrations, the shipped assets, a portrait
// 1080 x 1920 canvas with the UI registry, the pointer wired to the canvas hit test, a wallet double and
// rewarded videos answered at once with a chosen result.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "ads/ADSettings.h"
#include "ads/AdvertisingAdapter.h"
#include "ads/IAdvertising.h"
#include "ads/RegisterAdsTypes.h"
#include "characters/RegisterCharacterTypes.h"
#include "characters/RegisterEnemyTypes.h"
#include "core/ContentRegistration.h"
#include "core/ICurrency.h"
#include "core/RegisterCoreTypes.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/assets/Assets.h"
#include "engine/assets/RegisterEngineTypes.h"
#include "engine/assets/Template.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/input/ScriptedPointer.h"
#include "engine/platform/Haptics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/store/Prefs.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/UiSystem.h"
#include "levels/RegisterLevelsTypes.h"
#include "levels/RegisterStageTypes.h"
#include "levels/RegisterWaypointTypes.h"
#include "shooting/RegisterBulletTypes.h"
#include "shooting/RegisterCameraTypes.h"
#include "shooting/RegisterGunnerTypes.h"
#include "shooting/RegisterShootingTypes.h"
#include "support/EngineTest.h"
#include "support/FakeWallet.h"
#include "ui/RegisterScreenTypes.h"
#include "ui/RegisterShopTypes.h"
#include "ui/UIManager.h"
#include "ui/UIScreen.h"

namespace meta_test {

inline const std::filesystem::path kAssets = SLOWSHOT_ASSETS_DIR;

using test_support::FakeWallet;

// Rewarded videos answered at once with `reward`; the placements asked for are counted.
class AnsweringAds : public eng::Component, public Core::Advertisement::IAdvertising {
public:
    bool reward = true;
    std::vector<std::string> placements;
    void ShowInterstitial(const std::string&, std::function<void()> onHide) override {
        if (onHide) onHide();
    }
    void ShowRewarded(const std::string& place, std::function<void(bool)> onReward) override {
        placements.push_back(place);
        if (onReward) onReward(reward);
    }
    void ShowBanner() override {}
    void HideBanner() override {}
    void ShowRateUs() override {}
    bool IsADPlaying() const override { return false; }
    bool isInterstitialAvailable(const std::string&) const override { return true; }
    bool isRewardedAvailable(const std::string&) const override { return true; }
};

inline void RegisterGameTypes() {
    eng::TypeRegistry& r = eng::TypeRegistry::Shared();
    eng::RegisterEngineTypes(r);
    RegisterCoreTypes(r);
    RegisterLevelsTypes(r);
    RegisterShootingTypes(r);
    RegisterWaypointTypes(r);
    RegisterStageTypes(r);
    RegisterAdsTypes(r);
    RegisterBulletTypes(r);
    RegisterCameraTypes(r);
    RegisterGunnerTypes(r);
    RegisterCharacterTypes(r);
    RegisterEnemyTypes(r);
    RegisterScreenTypes(r);
    RegisterShopTypes(r);
    RegisterParticleEffects(SLOWSHOT_ASSETS_DIR, r);
    RegisterIcons(SLOWSHOT_ASSETS_DIR, r);
}

class MetaTest : public testing_support::EngineTest {
protected:
    static constexpr float kW = 1080.0f, kH = 1920.0f;
    testing_support::TempDir dir;
    FakeWallet wallet;
    eng::UiSystem* ui = nullptr;
    eng::Input* input = nullptr;
    eng::Assets* assets = nullptr;
    eng::RectTransform* canvasRoot = nullptr;
    UIManager* manager = nullptr;
    AnsweringAds* ads = nullptr;

    void SetUp() override {
        // The game's layer names, from the project file the game reads them from.
        std::ifstream in(kAssets / "project.json");
        const nlohmann::json project = nlohmann::json::parse(in, nullptr, true, true);
        for (auto it = project["layers"].begin(); it != project["layers"].end(); ++it)
            eng::Layers::SetName(std::stoi(it.key()), it.value().get<std::string>());
        RegisterGameTypes();
        engine.AddModule<eng::PrefsModule>(dir / "store.db");
        engine.AddModule<eng::TweenManager>();
        engine.AddModule<eng::Haptics>(eng::HapticsOptions{false});
        engine.AddModule<eng::AnimationSystem>(engine);  // the shop's character previews move, as in the game
        ui = &engine.AddModule<eng::UiSystem>();
        input = &engine.AddModule<eng::Input>();
        input->SetScreenSize(eng::Vec2{kW, kH});
        ui->SetScreenSize(static_cast<int>(kW), static_cast<int>(kH), 1.0f);
        eng::UiSystem* u = ui;
        input->SetUiPointerSink({[u](eng::Vec2 p) { u->PointerDown(p); },
                                 [u](eng::Vec2 p) { u->PointerMove(p); },
                                 [u](eng::Vec2 p) { u->PointerUp(p); }});
        assets = &engine.AddModule<eng::Assets>(kAssets, eng::TypeRegistry::Shared());
        {
            eng::World::CreationBatch batch(world());
            canvasRoot = eng::CreateUiObject(world(), "UI", nullptr);
            canvasRoot->gameObject().AddComponent<eng::Canvas>();
            manager = canvasRoot->gameObject().AddComponent<UIManager>();
        }
        eng::GameObject* adsObject = nullptr;
        {
            eng::World::CreationBatch batch(world());
            adsObject = world().CreateGameObject("Advertising");
            auto settings = std::make_shared<Core::Advertisement::ADSettings>();
            settings->enableAds = true;
            adsObject->AddComponent<Core::Advertisement::AdvertisingAdapter>()->settings =
                eng::AssetRef<Core::Advertisement::ADSettings>("settings/TestADSettings", settings);
            ads = adsObject->AddComponent<AnsweringAds>();
        }
    }

    void TearDown() override { eng::Layers::ResetToDefaults(); }

    // Creates a shipped template under the canvas; a screen on its root joins the registry. Any log line of
    // the load or of the creation fails the test.
    template <class T>
    T* Place(const std::string& key) {
        eng::log::Capture capture;
        std::shared_ptr<const eng::Template> tpl = assets->Load<eng::Template>(key);
        EXPECT_NE(tpl, nullptr) << key;
        if (!tpl) return nullptr;
        EXPECT_TRUE(tpl->errors().empty())
            << key << ": " << (tpl->errors().empty() ? "" : tpl->errors().front());
        eng::GameObject* g = tpl->Instantiate(world(), &canvasRoot->transform());
        for (const auto& line : capture.lines()) ADD_FAILURE() << key << " logged: " << line.text;
        if (!g) return nullptr;
        T* screen = g->GetComponent<T>();
        EXPECT_NE(screen, nullptr) << key << " has no " << typeid(T).name() << " on its root";
        if (auto* s = dynamic_cast<UIScreen*>(screen)) manager->modules.emplace_back(s);
        return screen;
    }

    static bool IsInside(const eng::GameObject* object, const eng::GameObject* root) {
        for (const eng::Transform* t = &object->transform(); t; t = t->parent())
            if (&t->gameObject() == root) return true;
        return false;
    }

    // Whether a press at the widget's centre would reach it (the hit test lands on it or inside it).
    bool Touchable(eng::Component* target) {
        auto* rect = target ? target->gameObject().GetComponent<eng::RectTransform>() : nullptr;
        if (!rect || !target->gameObject().activeInHierarchy()) return false;
        ui->Layout();
        const eng::Graphic* hit = ui->Raycast(rect->LocalToScreen(rect->rect().center()));
        if (!hit || !IsInside(&hit->gameObject(), &target->gameObject())) return false;
        // A button takes a press once it has been in view and usable for the interface's reaction time.
        const auto* button = target->gameObject().GetComponentInParent<eng::Selectable>();
        return !button || button->AcceptsPress() || button->AcceptsRefusedPress();
    }

    // Presses the centre of a widget through the canvas hit test, the way a player would: it waits (at most
    // 2 s) for the widget to be there to touch (and, for a button, to take presses), then taps wherever the
    // hit test sends the press.
    void Tap(eng::Component* target) {
        ASSERT_NE(target, nullptr);
        auto* rect = target->gameObject().GetComponent<eng::RectTransform>();
        ASSERT_NE(rect, nullptr);
        for (int i = 0; i < 120 && !Touchable(target); ++i) Frames(1);
        ui->Layout();
        const eng::Vec2 topLeft = rect->LocalToScreen(rect->rect().center());
        eng::ScriptedPointer pointer(*input);
        pointer.At(time().frameCount() + 1).Tap(eng::Vec2{topLeft.x, kH - topLeft.y});
        Frames(3);
    }
};

}  // namespace meta_test
