/*
 * Assembles the game's engine from the options: it adds the service modules, fills the shared type
 * registry, connects touch input to the interface, starts the advertising kit and installs the
 * scene builder. The order carries meaning, because modules run in the order they are added and
 * later steps use earlier ones: the ad settings and the scene builder both need the assets module.
 * The caller receives an engine that owns its modules and has no scene built yet.
 */
#include "app/GameEngine.h"

#include "ads/ADSettings.h"
#include "ads/RegisterAdsTypes.h"
#include "ads/VokketApp.h"
#include "characters/RegisterCharacterTypes.h"
#include "characters/RegisterEnemyTypes.h"
#include "core/ContentRegistration.h"
#include "core/GameManager.h"
#include "core/RegisterCoreTypes.h"
#include "effects/RegisterEffectsTypes.h"
#include "levels/RegisterLevelsTypes.h"
#include "levels/RegisterStageTypes.h"
#include "levels/RegisterWaypointTypes.h"
#include "shooting/RegisterBulletTypes.h"
#include "shooting/RegisterCameraTypes.h"
#include "shooting/RegisterFollowerTypes.h"
#include "shooting/RegisterGunnerTypes.h"
#include "shooting/RegisterShootingTypes.h"
#include "shooting/RegisterUserInputTypes.h"
#include "ui/RegisterScreenTypes.h"
#include "ui/RegisterShopTypes.h"

#include "effects/RegisterSurfaceEffectTypes.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/assets/Assets.h"
#include "engine/assets/RegisterEngineTypes.h"
#include "engine/assets/TemplateSceneBuilder.h"
#include "engine/audio/AudioSystem.h"
#include "engine/input/Input.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Haptics.h"
#include "engine/store/Prefs.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Font.h"
#include "engine/ui/UiSystem.h"
#include "traps/RegisterTrapTypes.h"

namespace app {

std::unique_ptr<eng::Engine> CreateGameEngine(const AppOptions& options) {
    eng::EngineOptions eo;
    // The headless flag acts in three places: the simulated clock here, the null audio backend and
    // the advertising kit's start. The seed is passed on in both modes.
    eo.simulatedClock = options.headless;
    eo.seed = options.seed;
    auto engine = std::make_unique<eng::Engine>(eo);
    // Refers to the engine object, not to the unique_ptr, so it and the references the modules
    // take stay valid when the pointer is returned.
    eng::Engine& e = *engine;

    // Modules run in the order they are added within each phase of the frame.
    auto& input = e.AddModule<eng::Input>();
    e.AddModule<eng::PrefsModule>(options.StorePath());
    // All registrations go into the one shared registry and are finished before the assets module
    // is added, so the types are known by the time the first asset is loaded below.
    eng::RegisterEngineTypes(eng::TypeRegistry::Shared());
    RegisterCoreTypes(eng::TypeRegistry::Shared());
    RegisterLevelsTypes(eng::TypeRegistry::Shared());
    RegisterShootingTypes(eng::TypeRegistry::Shared());
    RegisterUserInputTypes(eng::TypeRegistry::Shared());
    RegisterFollowerTypes(eng::TypeRegistry::Shared());
    RegisterWaypointTypes(eng::TypeRegistry::Shared());
    RegisterStageTypes(eng::TypeRegistry::Shared());
    RegisterAdsTypes(eng::TypeRegistry::Shared());
    RegisterBulletTypes(eng::TypeRegistry::Shared());
    RegisterCameraTypes(eng::TypeRegistry::Shared());
    RegisterGunnerTypes(eng::TypeRegistry::Shared());
    RegisterCharacterTypes(eng::TypeRegistry::Shared());
    RegisterEnemyTypes(eng::TypeRegistry::Shared());
    RegisterScreenTypes(eng::TypeRegistry::Shared());
    RegisterShopTypes(eng::TypeRegistry::Shared());
    RegisterTrapTypes(eng::TypeRegistry::Shared());
    RegisterSurfaceEffectTypes(eng::TypeRegistry::Shared());
    RegisterEffectsTypes(eng::TypeRegistry::Shared());
    // This call and the icons take the folder path as well, as they run before the assets module
    // exists.
    RegisterParticleEffects(options.AssetsPath(), eng::TypeRegistry::Shared());
    RegisterIcons(options.AssetsPath(), eng::TypeRegistry::Shared());
    RegisterDirectorTypes(eng::TypeRegistry::Shared());
    // The root is set on the class, not on an instance, and comes before the interface module is
    // added.
    eng::Font::SetAssetsRoot(options.AssetsPath().string());
    auto& assets = e.AddModule<eng::Assets>(options.AssetsPath());
    e.AddModule<eng::PhysicsWorld>(
        eng::PhysicsSettings::LoadFromFile(options.AssetsPath() / "settings/physics.json"));
    e.AddModule<eng::AnimationSystem>(e);
    e.AddModule<eng::NavigationSystem>(e);
    e.AddModule<eng::TweenManager>(&e);
    auto& ui = e.AddModule<eng::UiSystem>();
    // The pointer reaches the interface first; the game's touch input asks whether it is over a widget.
    input.SetUiHitTest([&ui](eng::Vec2 p) { return ui.IsPointerOverUI(p); });
    input.SetUiPointerSink({[&ui](eng::Vec2 p) { ui.PointerDown(p); },
                            [&ui](eng::Vec2 p) { ui.PointerMove(p); },
                            [&ui](eng::Vec2 p) { ui.PointerUp(p); }});
    eng::AudioOptions audio;
    // A windowed run keeps the backend that AudioOptions defaults to.
    if (options.headless) audio.backend = eng::AudioBackend::Null;
    e.AddModule<eng::AudioSystem>(audio);
    e.AddModule<eng::Haptics>();

    // The publisher's kit starts with the application, before any scene, with the application key setting.
    Core::Advertisement::VokketApp::init(assets.Load<Core::Advertisement::ADSettings>("settings/ADSettings"),
                                         options.headless);

    // The builder is constructed on the assets module, so it has to come after it, and the module
    // must stay alive as long as scenes are built.
    e.scenes().SetBuilder(std::make_shared<eng::TemplateSceneBuilder>(assets, "project"));
    return engine;
}

}  // namespace app
