// The scene-singleton helper: which object a class-wide instance names across scene reloads, under both
// rules, and for a class that becomes the instance when assigned rather than when created; and that no
// instance outlives its world.
#include "core/Singleton.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "core/Database.h"
#include "core/DifficultyManager.h"
#include "core/PoolManager.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"
#include "support/EngineTest.h"

namespace {

class SceneProbe : public Core::Singleton<SceneProbe> {};

// A service that outlives scene loads, as the sound service does: the first copy of the process leaves the
// scene; every reloaded scene brings another copy, which is refused.
class ServiceProbe : public Core::Singleton<ServiceProbe, Core::InstanceRule::FirstOfProcess> {
public:
    bool registered = false;
    void Awake() override {
        registered = ClaimInstance();
        if (registered) world().DontDestroyOnLoad(&gameObject());
    }
};

// Becomes the instance when assigned, as the player does.
class AssignedProbe : public eng::Component {
public:
    static inline Core::InstanceRef<AssignedProbe> instance;
    void Assign() { instance.Claim(this); }
    void OnDestroy() override { instance.Release(this); }
    ~AssignedProbe() override { instance.Release(this); }
};

class Singletons : public testing_support::EngineTest {
protected:
    void SetUp() override {
        auto scenes = std::make_shared<eng::FunctionSceneBuilder>();
        scenes->Add("game", [](eng::World& w) {
            w.CreateGameObject("Scene")->AddComponent<SceneProbe>();
            w.CreateGameObject("Service")->AddComponent<ServiceProbe>();
        });
        engine.scenes().SetBuilder(scenes);
        engine.scenes().LoadScene(0);
        Frames(1);
    }
    void Reload() {
        engine.scenes().ReloadActiveScene();
        Frames(1);
    }
};

TEST_F(Singletons, AReloadedScenesCopyTakesOverAndTheOldOneIsNotNamedAgain) {
    const eng::WeakRef<SceneProbe> old(SceneProbe::instance.get());
    ASSERT_TRUE(old);
    Reload();
    EXPECT_FALSE(old) << "the old scene's copy is gone";
    ASSERT_NE(SceneProbe::instance, nullptr);
    EXPECT_EQ(SceneProbe::instance, world().FindObjectOfType<SceneProbe>());
    EXPECT_TRUE(SceneProbe::instance->alive());
}

TEST_F(Singletons, TheProcessWideRuleKeepsTheFirstCopyThroughReloads) {
    ServiceProbe* first = ServiceProbe::instance;
    ASSERT_NE(first, nullptr);
    ASSERT_TRUE(first->registered);
    Reload();
    Reload();
    EXPECT_EQ(ServiceProbe::instance, first);
    const auto copies = world().FindObjectsOfType<ServiceProbe>();
    ASSERT_EQ(copies.size(), 2u) << "the first copy and the current scene's";
    for (ServiceProbe* copy : copies) {
        if (copy == first) continue;
        EXPECT_FALSE(copy->registered) << "a reloaded scene's copy is refused";
    }
}

TEST_F(Singletons, OnceTheFirstCopyIsGoneTheNextOneCreatedIsRegistered) {
    ServiceProbe* first = ServiceProbe::instance;
    Reload();
    world().DestroyImmediate(&first->gameObject());
    EXPECT_EQ(ServiceProbe::instance, nullptr) << "the refused copy of the scene does not step in";
    auto* next = world().CreateGameObject("Next")->AddComponent<ServiceProbe>();
    EXPECT_TRUE(next->registered);
    EXPECT_EQ(ServiceProbe::instance, next);
}

// A scene singleton is the instance from its creation, the player from its assignment; either way the newest
// holder is named until that same object goes, and an older one's end changes nothing.
struct HolderCase {
    const char* name;
    bool setOnCreation;
    std::function<eng::Component*(eng::GameObject&)> add;
    std::function<void(eng::Component&)> claim;
    std::function<const eng::Component*()> instance;
};

class InstanceHolders : public testing_support::EngineTest, public testing::WithParamInterface<HolderCase> {};

TEST_P(InstanceHolders, TheNewestHolderIsNamedUntilThatSameObjectGoes) {
    const HolderCase& c = GetParam();
    eng::Component* first = c.add(*world().CreateGameObject("A"));
    EXPECT_EQ(c.instance(), c.setOnCreation ? first : nullptr);
    c.claim(*first);
    EXPECT_EQ(c.instance(), first);
    eng::Component* second = c.add(*world().CreateGameObject("B"));
    c.claim(*second);
    EXPECT_EQ(c.instance(), second);
    world().DestroyImmediate(&first->gameObject());
    EXPECT_EQ(c.instance(), second) << "an older holder's destruction leaves the newer one registered";
    world().DestroyImmediate(&second->gameObject());
    EXPECT_EQ(c.instance(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, InstanceHolders,
    testing::Values(HolderCase{"Created", true,
                               [](eng::GameObject& g) { return g.AddComponent<SceneProbe>(); },
                               [](eng::Component&) {}, [] { return SceneProbe::instance.get(); }},
                    HolderCase{"Assigned", false,
                               [](eng::GameObject& g) { return g.AddComponent<AssignedProbe>(); },
                               [](eng::Component& c) { static_cast<AssignedProbe&>(c).Assign(); },
                               [] { return AssignedProbe::instance.get(); }}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(SingletonTeardown, AWorldTornDownWithoutHooksLeavesNoInstanceBehind) {
    using Instance = std::function<const void*()>;
    const std::pair<const char*, Instance> instances[] = {
        {"SceneProbe", [] { return static_cast<const void*>(SceneProbe::instance); }},
        {"ServiceProbe", [] { return static_cast<const void*>(ServiceProbe::instance); }},
        {"AssignedProbe", [] { return static_cast<const void*>(AssignedProbe::instance); }},
        {"Database", [] { return static_cast<const void*>(Database::instance); }},
        {"DifficultyManager", [] { return static_cast<const void*>(DifficultyManager::instance); }},
        {"PoolManager", [] { return static_cast<const void*>(PoolManager::instance); }}};
    {
        eng::Engine engine;
        eng::GameObject* g = engine.world().CreateGameObject("Hub");
        g->AddComponent<SceneProbe>();
        g->AddComponent<ServiceProbe>();
        g->AddComponent<AssignedProbe>()->Assign();
        g->AddComponent<Database>();
        g->AddComponent<DifficultyManager>();
        g->AddComponent<PoolManager>();
        for (const auto& [name, instance] : instances) ASSERT_NE(instance(), nullptr) << name;
    }
    // The next engine of the process (a test, a restarted game) must not find the old ones.
    for (const auto& [name, instance] : instances) EXPECT_EQ(instance(), nullptr) << name;
    // Nor does anything of the old service keep the next engine's first one from registering.
    eng::Engine engine;
    auto* service = engine.world().CreateGameObject("Service")->AddComponent<ServiceProbe>();
    EXPECT_TRUE(service->registered);
}

}  // namespace
