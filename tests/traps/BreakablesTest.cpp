// Crates, glass and the bullet: which hittables stop the bullet and which let it pass, crates broken by the
// bullet and by a ragdoll, and the reset that puts every piece and shard back where it started.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "tests/traps/TrapsTestRig.h"
#include "traps/RigidbodyHitHandle.h"

namespace {

// Checks how crates, glass and a loose can answer the bullet and thrown bodies, and what a reset
// restores. A test builds its pieces in the MakeArea callback, runs some frames, then calls
// HitWith or a contact handler directly, so the outcome does not hang on a physics contact
// happening. BulletHitInfo::destroyBullet tells whether the bullet ends, while isDone tells
// whether the piece broke. A piece breaks once and stays broken until ResetPieces, which is why
// checks that expect no break come before the ones that expect it.
class BreakablesTest : public traps_test::TrapsLevel {};

TEST_F(BreakablesTest, ABulletBreaksACrateAndTheResetPutsEveryPieceBackInItsLocalPose) {
    Destructible* crate = nullptr;
    PuzzleArea* area = MakeArea([&](eng::Transform& root) { crate = AddCrate(root, "Crate", {0, 0.5f, 0}); });
    Frames(2);
    // Taken while the pieces hang under their parent. After the break they have none, and the
    // reset must restore these exact local values.
    std::vector<eng::Vec3> local;
    for (auto& p : crate->parts) local.push_back(p->localPosition());
    int raised = 0;
    eng::ScopedConnection c = crate->onDestruct.listeners.Subscribe([&] { ++raised; });

    eng::log::Capture quiet;
    ShellBase* shell = MakePlayerShell();
    shell->transform().SetPosition({0, 0.5f, -0.5f});
    const BulletHitInfo info = HitWith(*crate, *shell);
    EXPECT_FALSE(info.destroyBullet);
    EXPECT_TRUE(crate->isDone);
    EXPECT_EQ(raised, 1);
    // The whole crate's shape and model go off together as its pieces take over. Either one left
    // on would leave an invisible obstacle or an intact crate among its own debris.
    EXPECT_FALSE(crate->currentCollider->enabled());
    EXPECT_FALSE(crate->originalObject->activeSelf());
    Frames(30);
    eng::Transform* first = crate->parts.front().get();
    EXPECT_EQ(first->parent(), nullptr);
    EXPECT_EQ(first->gameObject().layer(), traps::LoosePieceLayer())
        << "the bullet flies through loose pieces";
    EXPECT_GT(glm::length(first->localPosition() - local.front()), 0.05f) << "the pieces scattered";

    HitWith(*crate, *shell);
    EXPECT_EQ(raised, 1) << "broken once until reset";

    ResetPieces(*area);
    EXPECT_FALSE(crate->isDone);
    EXPECT_TRUE(crate->currentCollider->enabled());
    EXPECT_TRUE(crate->originalObject->activeSelf());
    // Pieces scatter separately, so each is checked. The reset has to undo four things: parent,
    // position, the added Rigidbody and the loose-piece layer. A body left behind would let
    // physics carry the piece away again.
    for (size_t i = 0; i < crate->parts.size(); ++i) {
        eng::Transform* p = crate->parts[i].get();
        EXPECT_EQ(p->parent(), crate->parent.get());
        EXPECT_NEAR(glm::length(p->localPosition() - local[i]), 0.0f, 1e-5f);
        EXPECT_EQ(p->gameObject().GetComponent<eng::Rigidbody>(), nullptr);
        EXPECT_EQ(p->gameObject().layer(), L("Destructible"));
    }
}

TEST_F(BreakablesTest, ACrateThatIgnoresBulletsReportsItsStopFlagAndStaysWhole) {
    Destructible* crate = nullptr;
    MakeArea([&](eng::Transform& root) { crate = AddCrate(root, "Crate", {0, 0.5f, 0}); });
    // With ignoreBullet set the crate is not broken, and the answer to the bullet comes from
    // destroyBullet, so the two flags are independent.
    crate->ignoreBullet = true;
    crate->destroyBullet = true;
    Frames(2);
    eng::log::Capture quiet;
    ShellBase* shell = MakePlayerShell();
    EXPECT_TRUE(HitWith(*crate, *shell).destroyBullet);
    EXPECT_FALSE(crate->isDone);
}

// The speeds 0.2 and 3.0 lie on either side of the breaking speed. The test fixes only that the
// limit falls between them, not its exact value.
TEST_F(BreakablesTest, OnlyARagdollFasterThanTheBreakingSpeedBreaksACrate) {
    Destructible* crate = nullptr;
    eng::Rigidbody* bone = nullptr;
    MakeArea([&](eng::Transform& root) {
        crate = AddCrate(root, "Crate", {0, 0.5f, 0});
        eng::GameObject* g = world().CreateGameObject("Bone", &root);
        g->SetLayer(L("Ragdoll"));
        g->transform().SetPosition({0, 3, 0});
        bone = g->AddComponent<eng::Rigidbody>();
        // Without gravity the bone stays at y = 3, clear of the crate, so the only contacts are
        // the two passed to OnCollision by hand.
        bone->SetUseGravity(false);
        g->AddComponent<eng::SphereCollider>();
    });
    Frames(2);
    eng::log::Capture quiet;
    bone->SetVelocity({0, -0.2f, 0});
    crate->OnCollision(*bone->GetComponent<eng::Collider>());
    EXPECT_FALSE(crate->isDone);
    bone->SetVelocity({0, -3.0f, 0});
    crate->OnCollision(*bone->GetComponent<eng::Collider>());
    EXPECT_TRUE(crate->isDone);
}

TEST_F(BreakablesTest, TheBulletPassesThroughGlassAndAResetPutsTheShardsBack) {
    Glass* pane = nullptr;
    PuzzleArea* area = MakeArea([&](eng::Transform& root) { pane = AddPane(root, "Pane", {0, 1, 0}); });
    Frames(2);
    // A world position, unlike the local ones in the crate test, so it can be compared before,
    // during and after the break whatever the shard's parent is.
    const eng::Vec3 shard = pane->parts.front()->position();
    eng::log::Capture quiet;
    ShellBase* shell = MakePlayerShell();
    shell->transform().SetPosition({0, 1, -0.2f});
    EXPECT_FALSE(HitWith(*pane, *shell).destroyBullet);
    EXPECT_TRUE(pane->isDone);
    EXPECT_FALSE(pane->glass->activeSelf());
    Frames(20);
    EXPECT_GT(glm::length(pane->parts.front()->position() - shard), 0.05f);
    ResetPieces(*area);
    EXPECT_TRUE(pane->glass->activeSelf());
    EXPECT_FALSE(pane->isDone);
    EXPECT_NEAR(glm::length(pane->parts.front()->position() - shard), 0.0f, 1e-4f);
    EXPECT_EQ(pane->parts.front()->gameObject().GetComponent<eng::Rigidbody>(), nullptr);
}

// Two enemies are needed because the first is dead by the time the window closes. At 60 frames a
// second half a second is 30 frames, so the late enemy, tried after 36, must survive.
TEST_F(BreakablesTest, ABrokenGlassFloorKillsEnemiesForHalfASecondOnly) {
    Glass* floor = nullptr;
    Enemy* early = nullptr;
    Enemy* late = nullptr;
    MakeArea([&](eng::Transform& root) {
        floor = AddPane(root, "Floor", {0, 0, 0}, true);
        early = AddEnemy(root, At("Early", {0, 0, 0}));
        late = AddEnemy(root, At("Late", {1, 0, 0}));
    });
    Frames(2);
    eng::log::Capture quiet;
    floor->KillOnGlass(*early->GetComponent<eng::Collider>());
    EXPECT_FALSE(early->isDead) << "whole floors kill nobody";
    floor->Destruct(floor->gameObject());
    floor->KillOnGlass(*early->GetComponent<eng::Collider>());
    EXPECT_TRUE(early->isDead);
    for (int i = 0; i < 36; ++i) Frames(1);  // 0.6 s
    floor->KillOnGlass(*late->GetComponent<eng::Collider>());
    EXPECT_FALSE(late->isDead);
}

TEST_F(BreakablesTest, AHitHandleIsKnockedAlongTheFlightAndTheResetPutsItBackAtRest) {
    RigidbodyHitHandle* handle = nullptr;
    PuzzleArea* area = MakeArea([&](eng::Transform& root) {
        eng::GameObject* g = world().CreateGameObject("Can", &root);
        g->SetLayer(L("Target"));
        g->transform().SetPosition({0, 0.5f, 0});
        auto* body = g->AddComponent<eng::Rigidbody>();
        g->AddComponent<eng::BoxCollider>()->SetSize({0.3f, 0.3f, 0.3f});
        handle = g->AddComponent<RigidbodyHitHandle>();
        handle->rg = body;
        handle->hitForce = 6.0f;
    });
    Frames(30);
    // Measured after half a second of physics, so the knock is counted from where the can has come
    // to and not from where it was built.
    const eng::Vec3 rest = handle->transform().position();
    eng::log::Capture quiet;
    ShellBase* shell = MakePlayerShell();
    shell->transform().SetPosition({0, 0.5f, -0.3f});
    EXPECT_FALSE(HitWith(*handle, *shell).destroyBullet);
    Frames(10);
    // The shell stands on the can's -z side, so the flight runs towards +z. Moving 0.3 in 10
    // frames (a sixth of a second) takes an average speed of 1.8.
    EXPECT_GT(handle->transform().position().z - rest.z, 0.3f);
    ResetPieces(*area);
    EXPECT_NEAR(glm::length(handle->transform().position() - eng::Vec3(0, 0.5f, 0)), 0.0f, 1e-4f)
        << "back where the area started";
    EXPECT_NEAR(glm::length(handle->rg->velocity()), 0.0f, 1e-5f);
}

// Both shapes are on the "Wall" layer, so the layer cannot explain the difference. The volume goes
// first because the wall ends the shell.
TEST_F(BreakablesTest, ATriggerVolumeWithoutAHittableNeverEndsTheBullet) {
    eng::Collider* volume = nullptr;
    eng::Collider* wall = nullptr;
    MakeArea([&](eng::Transform& root) {
        eng::GameObject* v = world().CreateGameObject("Relay", &root);
        v->SetLayer(L("Wall"));
        volume = v->AddComponent<eng::BoxCollider>();
        volume->SetTrigger(true);
        eng::GameObject* w = world().CreateGameObject("Wall", &root);
        w->SetLayer(L("Wall"));
        w->transform().SetPosition({0, 0, 5});
        wall = w->AddComponent<eng::BoxCollider>();
    });
    Frames(1);
    eng::log::Capture quiet;
    ShellBase* shell = MakePlayerShell();
    bool ended = false;
    eng::ScopedConnection c = shell->onDestroy.Subscribe([&] { ended = true; });
    shell->RegisterHit(*volume);
    EXPECT_FALSE(ended);
    shell->RegisterHit(*wall);
    EXPECT_TRUE(ended);
}

// The bone has no Rigidbody, so glass goes by the layer of the shape and not by its speed, unlike
// a crate.
TEST_F(BreakablesTest, OnlyABodyThrownThroughThePaneBurstsIt) {
    Glass* pane = nullptr;
    eng::Collider* bone = nullptr;
    eng::Collider* walker = nullptr;
    MakeArea([&](eng::Transform& root) {
        pane = AddPane(root, "Pane", {0, 1, 0});
        eng::GameObject* b = world().CreateGameObject("Bone", &root);
        b->SetLayer(L("Ragdoll"));
        b->transform().SetPosition({0, 1, -0.3f});
        bone = b->AddComponent<eng::SphereCollider>();
        eng::GameObject* w = world().CreateGameObject("Walker", &root);
        w->SetLayer(L("Enemy"));
        walker = w->AddComponent<eng::SphereCollider>();
    });
    Frames(2);
    eng::log::Capture quiet;
    std::string cause;
    // onAnyDestruct is shared by all destructibles, and the callback refers to a local string, so
    // the scoped connection must not outlive this test. The cause is copied because a string_view
    // does not own its text.
    eng::ScopedConnection c = IDestructible::onAnyDestruct.Subscribe(
        [&](eng::Component&, std::string_view by) { cause = std::string(by); });
    pane->OnTrigger(*walker);
    EXPECT_FALSE(pane->isDone) << "a living enemy's shape does not burst glass";
    pane->OnTrigger(*bone);
    EXPECT_TRUE(pane->isDone);
    EXPECT_EQ(cause, "body");
}

}  // namespace
