#pragma once
// A fixture with every engine module a template of engine components needs (physics, UI, audio on the null
// device, animation, navigation) and an asset service over this folder's data, with the engine types
// registered in the shared registry.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/anim/AnimationSystem.h"
#include "engine/assets/Assets.h"
#include "engine/assets/RegisterEngineTypes.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/nav/NavMeshBuilder.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "engine/ui/UiSystem.h"
#include "tests/support/EngineTest.h"

namespace registry_test {

// Counts the trigger hooks its object receives.
struct TriggerCounter : eng::Component {
    int enters = 0;
    int exits = 0;
    void OnTriggerEnter(eng::Collider&) override { ++enters; }
    void OnTriggerExit(eng::Collider&) override { ++exits; }
};

constexpr int kFloorLayer = 10;
constexpr int kGhostLayer = 11;

inline eng::PhysicsSettings TestPhysics() {
    eng::PhysicsSettings s;
    s.SetCollision(kFloorLayer, kGhostLayer, false);
    return s;
}

class RegistryTest : public testing_support::EngineTest {
protected:
    RegistryTest() {
        eng::Layers::SetName(9, "Enemy");
        eng::Layers::SetName(kFloorLayer, "Floor");
        eng::Layers::SetName(kGhostLayer, "Ghost");
        eng::TypeRegistry& r = eng::TypeRegistry::Shared();
        // Twice on purpose: the game and every fixture may register again, and nothing may pile up.
        eng::RegisterEngineTypes(r);
        eng::RegisterEngineTypes(r);
        r.Component<TriggerCounter>("TriggerCounter");
    }
    ~RegistryTest() override { eng::Layers::ResetToDefaults(); }

    static std::filesystem::path DataDir() {
        return (std::filesystem::path(SLOWSHOT_TESTS_DIR) / "engine/registry") / "data";
    }

    // Instantiates the template at `key` and fails the test on any load problem.
    eng::GameObject* Spawn(const std::string& key) {
        EXPECT_TRUE(assets.Validate(key).empty()) << "the template " << key << " has problems";
        eng::GameObject* root = assets.Instantiate(key);
        EXPECT_NE(root, nullptr) << key;
        return root;
    }

    eng::PhysicsWorld& physics = engine.AddModule<eng::PhysicsWorld>(TestPhysics());
    eng::UiSystem& ui = engine.AddModule<eng::UiSystem>();
    eng::AudioSystem& audio =
        engine.AddModule<eng::AudioSystem>(std::unique_ptr<eng::AudioDevice>(new eng::NullAudioDevice()));
    eng::AnimationSystem& animation = engine.AddModule<eng::AnimationSystem>(engine);
    eng::NavigationSystem& navigation = engine.AddModule<eng::NavigationSystem>(engine);
    eng::Assets& assets = engine.AddModule<eng::Assets>(DataDir());
};

// The object at a slash path below `go` (null when absent).
inline eng::GameObject* Child(eng::GameObject* go, const std::string& path) {
    eng::Transform* t = go ? go->transform().Find(path) : nullptr;
    return t ? &t->gameObject() : nullptr;
}

// The first component of type T on the object at `path` below `root`; fails the test when missing.
template <class T>
T* Get(eng::GameObject* root, const std::string& path) {
    eng::GameObject* g = path.empty() ? root : Child(root, path);
    EXPECT_NE(g, nullptr) << "no object at " << path;
    T* c = g ? g->GetComponent<T>() : nullptr;
    EXPECT_NE(c, nullptr) << "no component of the expected type at '" << path << "'";
    return c;
}

}  // namespace registry_test
