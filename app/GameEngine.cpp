#include "app/GameEngine.h"

#include "engine/anim/AnimationSystem.h"
#include "engine/assets/Assets.h"
#include "engine/assets/TemplateSceneBuilder.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Haptics.h"
#include "engine/store/Prefs.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/UiSystem.h"

namespace app {

std::unique_ptr<eng::Engine> CreateGameEngine(const AppOptions& options) {
    eng::EngineOptions eo;
    eo.simulatedClock = options.headless;
    eo.seed = options.seed;
    auto engine = std::make_unique<eng::Engine>(eo);
    eng::Engine& e = *engine;

    // Modules run in the order they are added within each phase of the frame.
    e.AddModule<eng::Input>();
    e.AddModule<eng::PrefsModule>(options.StorePath());
    auto& assets = e.AddModule<eng::Assets>(options.AssetsPath());
    e.AddModule<eng::PhysicsWorld>(
        eng::PhysicsSettings::LoadFromFile(options.AssetsPath() / "settings/physics.json"));
    e.AddModule<eng::AnimationSystem>(e);
    e.AddModule<eng::NavigationSystem>(e);
    e.AddModule<eng::TweenManager>(&e);
    e.AddModule<eng::UiSystem>();
    eng::AudioOptions audio;
    if (options.headless) audio.backend = eng::AudioBackend::Null;
    e.AddModule<eng::AudioSystem>(audio);
    e.AddModule<eng::Haptics>();

    e.scenes().SetBuilder(std::make_shared<eng::TemplateSceneBuilder>(assets, "project"));
    return engine;
}

}  // namespace app
