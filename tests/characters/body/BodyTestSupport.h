#pragma once
// The small world the body tests play in: an engine with physics (the project's layers and collision
// matrix), tweens, animation and the shipped assets; a Database naming the effects and materials; a
// concrete character; and helpers for floors and hand-made ragdoll rigs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/Character.h"
#include "characters/CharacterMaterials.h"
#include "characters/Ragdoll.h"
#include "core/Database.h"
#include "core/GameShaders.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/assets/Assets.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/World.h"
#include "engine/tween/TweenManager.h"
#include "support/EngineTest.h"

namespace body_test {

// The smallest concrete character: the base behaviour only.
class TestCharacter : public Character {
public:
    using Character::defaultMaterials;
    using Character::PlayEmotion;
};

inline eng::PhysicsSettings ProjectPhysics() {
    eng::PhysicsSettings s = eng::PhysicsSettings::LoadFromFile(eng::PhysicsSettings::DefaultPath());
    s.ApplyLayerNames();
    return s;
}

class BodyTest : public testing_support::EngineTest {
protected:
    eng::PhysicsWorld& physics = engine.AddModule<eng::PhysicsWorld>(ProjectPhysics());
    eng::AnimationSystem& animation = engine.AddModule<eng::AnimationSystem>(engine);
    eng::TweenManager& tweens = engine.AddModule<eng::TweenManager>();
    Database* database = nullptr;

    int floorLayer = eng::Layers::NameToLayer("Floor");
    int ragdollLayer = eng::Layers::NameToLayer("Ragdoll");

    void SetUp() override {
        ASSERT_GE(floorLayer, 0) << "the project names a Floor layer";
        ASSERT_GE(ragdollLayer, 0) << "the project names a Ragdoll layer";
        CharacterMaterials::ClearCache();
        RegisterGameShaders();  // the Database below names them
        database = world().CreateGameObject("Database")->AddComponent<Database>();
        database->effects = {{"blood", "blood"}, {"blood_2", "blood"}, {"bullet_impact_2", "impact"}};
        database->materials = {{"outline_fill", "Slowshot/OutlineFill"},
                               {"outline_mask", "Slowshot/OutlineMask"},
                               {"burned", "Slowshot/Burned"},
                               {"xray", "Slowshot/XRay"}};
        Character::useBlood = false;
    }
    void TearDown() override {
        Character::useBlood = false;
        CharacterMaterials::ClearCache();
        eng::Layers::ResetToDefaults();
    }

    eng::GameObject* Floor(const eng::Vec3& top = eng::Vec3(0.0f), float size = 20.0f) {
        eng::GameObject* g = world().CreateGameObject("Floor");
        g->SetLayer(floorLayer);
        g->transform().SetPosition(top - eng::Vec3(0, 0.5f, 0));
        g->AddComponent<eng::BoxCollider>()->SetSize(eng::Vec3(size, 1.0f, size));
        return g;
    }

    // A character standing at `at` with a kinematic body and a ground pivot at its feet.
    TestCharacter* Walker(const eng::Vec3& at = eng::Vec3(0.0f)) {
        eng::GameObject* g = world().CreateGameObject("Walker");
        g->transform().SetPosition(at);
        auto* rb = g->AddComponent<eng::Rigidbody>();
        rb->SetKinematic(true);
        auto* col = g->AddComponent<eng::CapsuleCollider>();
        col->SetCenter(eng::Vec3(0, 0.9f, 0));
        col->SetHeight(1.8f);
        col->SetRadius(0.3f);
        eng::GameObject* pivot = world().CreateGameObject("GroundPivot");
        pivot->transform().SetParent(&g->transform(), false);
        auto* c = g->AddComponent<TestCharacter>();
        c->rg = rb;
        c->currentCollider = col;
        c->checkGroundPivot = &pivot->transform();
        c->maxSpeed = 4.0f;
        return c;
    }

    // Runs frames until `n` more physics steps have happened.
    void Steps(int n) {
        const uint64_t target = physics.stats().steps + static_cast<uint64_t>(n);
        for (int guard = 0; physics.stats().steps < target && guard < n * 4 + 8; ++guard) engine.Tick();
        ASSERT_EQ(physics.stats().steps, target) << "the engine stopped stepping physics";
    }
};

}  // namespace body_test
