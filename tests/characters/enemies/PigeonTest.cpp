// Pigeons: a replayed turn repeats the recorded flight, a new turn draws a new one, the fly-out triggers,
// and the reset brings the bird back pecking where it stood.
#include <gtest/gtest.h>

#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "tests/characters/enemies/EnemiesTestRig.h"

namespace {

class PigeonTest : public enemies_test::Level {
protected:
    PuzzleArea* area = nullptr;
    Pigeon* pigeon = nullptr;
    eng::Transform* body = nullptr;  // the animated child that shrinks away
    const eng::Vec3 start{2.0f, 0.0f, 3.0f};

    void SetUp() override {
        Level::SetUp();
        area = MakeArea([&](eng::Transform& root) {
            eng::GameObject* g = world().CreateGameObject("Pigeon", &root);
            g->transform().SetPosition(start);
            g->AddComponent<eng::SphereCollider>()->SetTrigger(true);
            eng::GameObject* model = world().CreateGameObject("Model", &g->transform());
            body = &model->transform();
            pigeon = g->AddComponent<Pigeon>();
            // The animated node is the one that shrinks away: the bird needs its animator to know it.
            pigeon->animator = model->AddComponent<eng::Animator>();
        });
        Frames(1);
    }

    // Hits the bird and lets the whole flight play out; returns where it ended.
    eng::Vec3 FlyAway() {
        eng::log::Capture quiet;  // no effects dictionary in this rig
        BulletHitInfo info = HitWith(*pigeon, *MakePlayerShell());
        EXPECT_FALSE(info.destroyBullet);
        EXPECT_EQ(info.hittedComponent.get(), nullptr);
        EXPECT_TRUE(pigeon->isDone);
        GameSeconds(4.2);
        return pigeon->transform().position();
    }
    void GameSeconds(double seconds) { RealSeconds(seconds / time().timeScale()); }
};

TEST_F(PigeonTest, ReplayedTurnRepeatsTheRecordedFlightAndANewTurnDrawsAnother) {
    area->StartTurn();
    const eng::Vec3 direction = pigeon->direction;
    EXPECT_FLOAT_EQ(direction.y, 20.0f);
    const float radius = glm::length(eng::Vec2{direction.x, direction.z});
    EXPECT_LE(radius, 30.0f);

    const eng::Vec3 first = FlyAway();
    EXPECT_FALSE(pigeon->gameObject().activeSelf());  // gone once the move ended
    EXPECT_NEAR(glm::distance(first, start + direction), 0.0f, 1e-3f);
    EXPECT_NEAR(body->localScale().x, 0.0f, 1e-4f);

    // The replay resets the area's puzzles and fires the recorded shot again.
    area->ReplayArea();
    EXPECT_TRUE(pigeon->gameObject().activeSelf());
    EXPECT_FALSE(pigeon->isDone);
    EXPECT_NEAR(glm::distance(pigeon->transform().position(), start), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(body->localScale().x, 1.0f);
    area->StartTurn();
    EXPECT_EQ(pigeon->direction, direction);
    const eng::Vec3 replayed = FlyAway();
    EXPECT_NEAR(glm::distance(replayed, first), 0.0f, 1e-3f);

    // A turn that is no replay picks a new flight.
    {
        eng::log::Capture quiet;  // the area finishes without a stage in this rig
        area->EndTurnInstant();
    }
    ASSERT_FALSE(area->turnIsReplaying());
    pigeon->ResetPuzzle();
    area->StartTurn();
    EXPECT_NE(pigeon->direction, direction);
}

TEST_F(PigeonTest, ResetDuringTheFlightStopsItWhereTheBirdStood) {
    area->StartTurn();
    eng::log::Capture quiet;
    HitWith(*pigeon, *MakePlayerShell());
    GameSeconds(3.0);  // in the air, already shrinking
    ASSERT_TRUE(pigeon->gameObject().activeSelf());
    pigeon->ResetPuzzle();
    GameSeconds(3.0);  // the killed tweens neither move nor hide it any more
    EXPECT_TRUE(pigeon->gameObject().activeSelf());
    EXPECT_NEAR(glm::distance(pigeon->transform().position(), start), 0.0f, 1e-5f);
    EXPECT_FLOAT_EQ(body->localScale().x, 1.0f);
}

// What makes the bird fly off through its trigger volume: only falling bodies.
struct TriggerCase {
    const char* layer;
    bool fliesOff;
};

class PigeonTriggerTest : public PigeonTest, public testing::WithParamInterface<TriggerCase> {};

TEST_P(PigeonTriggerTest, OnlyARagdollShapeEnteringTheVolumeScaresTheBird) {
    eng::GameObject* other = world().CreateGameObject("Other");
    other->SetLayer(eng::Layers::NameToLayer(GetParam().layer));
    auto* shape = other->AddComponent<eng::BoxCollider>();
    eng::log::Capture quiet;
    pigeon->OnTriggerEnter(*shape);
    EXPECT_EQ(pigeon->isDone, GetParam().fliesOff);
}

INSTANTIATE_TEST_SUITE_P(Layers, PigeonTriggerTest,
                         testing::Values(TriggerCase{"Ragdoll", true}, TriggerCase{"Enemy", false},
                                         TriggerCase{"Floor", false}),
                         [](const auto& param) { return std::string(param.param.layer); });

TEST_F(PigeonTest, AFallingBodyThroughThePhysicsWorldScaresTheBird) {
    eng::GameObject* bone = world().CreateGameObject("Bone");
    bone->SetLayer(eng::Layers::NameToLayer("Ragdoll"));
    bone->transform().SetPosition(start + eng::Vec3{0.0f, 3.0f, 0.0f});
    bone->AddComponent<eng::SphereCollider>()->SetRadius(0.2f);
    bone->AddComponent<eng::Rigidbody>();
    eng::log::Capture quiet;
    for (int i = 0; i < 120 && !pigeon->isDone; ++i) Frames(1);
    EXPECT_TRUE(pigeon->isDone);
}

}  // namespace
