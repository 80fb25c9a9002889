// The scene-singleton helper: which object a class-wide instance names across scene reloads, under both
// rules, and for a class that becomes the instance when assigned rather than when created.
#include "core/Singleton.h"

#include <gtest/gtest.h>

#include <memory>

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

TEST_F(Singletons, AnAssignedInstanceIsNamedFromItsAssignmentUntilThatObjectGoes) {
    auto* a = world().CreateGameObject("A")->AddComponent<AssignedProbe>();
    auto* b = world().CreateGameObject("B")->AddComponent<AssignedProbe>();
    EXPECT_EQ(AssignedProbe::instance, nullptr) << "created, not yet assigned";
    a->Assign();
    EXPECT_EQ(AssignedProbe::instance, a);
    b->Assign();
    EXPECT_EQ(AssignedProbe::instance, b);
    world().DestroyImmediate(&a->gameObject());
    EXPECT_EQ(AssignedProbe::instance, b) << "an older one's end leaves the assigned one";
    world().DestroyImmediate(&b->gameObject());
    EXPECT_EQ(AssignedProbe::instance, nullptr);
}

TEST(SingletonTeardown, EveryRuleLeavesNoInstanceWhenAWorldGoesWithoutHooks) {
    {
        eng::Engine engine;
        eng::GameObject* g = engine.world().CreateGameObject("Singletons");
        g->AddComponent<SceneProbe>();
        g->AddComponent<ServiceProbe>();
        g->AddComponent<AssignedProbe>()->Assign();
        ASSERT_NE(SceneProbe::instance, nullptr);
        ASSERT_NE(ServiceProbe::instance, nullptr);
        ASSERT_NE(AssignedProbe::instance, nullptr);
    }
    EXPECT_EQ(SceneProbe::instance, nullptr);
    EXPECT_EQ(ServiceProbe::instance, nullptr);
    EXPECT_EQ(AssignedProbe::instance, nullptr);
    // The next engine's first service is registered: nothing of the old one blocks it.
    eng::Engine engine;
    auto* service = engine.world().CreateGameObject("Service")->AddComponent<ServiceProbe>();
    EXPECT_TRUE(service->registered);
}

}  // namespace
