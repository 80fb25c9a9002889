// The shooting singletons clear their class-wide instance when their scene goes, also when an engine tears
// its world down without game hooks (tests and the reloads run several engines in one process): nothing
// may point at a destroyed component afterwards.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "shooting/CameraMan.h"
#include "shooting/CameraManager.h"
#include "shooting/Player.h"
#include "shooting/TimeManager.h"

namespace {

class StandInPlayer : public Player {};

struct SingletonCase {
    const char* name;
    std::function<void(eng::GameObject&)> create;  // adds the component (and makes it the instance)
    std::function<const void*()> instance;
};

class SceneSingletons : public testing::TestWithParam<SingletonCase> {
protected:
    static eng::EngineOptions Options() {
        eng::EngineOptions o;
        o.simulatedClock = true;
        return o;
    }
};

TEST_P(SceneSingletons, TheInstanceIsClearedWhenTheEngineGoesWithoutHooks) {
    {
        auto engine = std::make_unique<eng::Engine>(Options());
        GetParam().create(*engine->world().CreateGameObject(GetParam().name));
        ASSERT_NE(GetParam().instance(), nullptr);
        engine->RunFrames(1);
    }
    EXPECT_EQ(GetParam().instance(), nullptr);
}

TEST_P(SceneSingletons, TheInstanceIsClearedWhenItsObjectIsDestroyed) {
    eng::Engine engine(Options());
    eng::GameObject* g = engine.world().CreateGameObject(GetParam().name);
    GetParam().create(*g);
    engine.RunFrames(1);
    engine.world().Destroy(g);
    engine.RunFrames(1);
    EXPECT_EQ(GetParam().instance(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Shooting, SceneSingletons,
    testing::Values(
        SingletonCase{"TimeManager", [](eng::GameObject& g) { g.AddComponent<TimeManager>(); },
                      [] { return static_cast<const void*>(TimeManager::instance); }},
        SingletonCase{"CameraManager", [](eng::GameObject& g) { g.AddComponent<CameraManager>(); },
                      [] { return static_cast<const void*>(CameraManager::instance); }},
        SingletonCase{"CameraMan", [](eng::GameObject& g) { g.AddComponent<CameraMan>(); },
                      [] { return static_cast<const void*>(CameraMan::instance); }},
        // The free camera's class-wide camera goes with its instance.
        SingletonCase{"CameraManCamera",
                      [](eng::GameObject& g) {
                          g.AddComponent<eng::Camera>();
                          g.AddComponent<CameraMan>();
                      },
                      [] { return static_cast<const void*>(CameraMan::mainCamera); }},
        SingletonCase{"Player",
                      [](eng::GameObject& g) { g.AddComponent<StandInPlayer>()->AssignPlayer(false); },
                      [] { return static_cast<const void*>(Player::instance); }}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
