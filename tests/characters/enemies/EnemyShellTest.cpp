// The enemies' homing shell: it turns to its target's shoot point every frame and really flies there (the
// heading it was given is the one the physics steps move it along), and keeps its last heading once the
// target is dead.
#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include "engine/core/Log.h"
#include "tests/characters/enemies/EnemiesTestRig.h"

namespace {

class EnemyShellTest : public enemies_test::Level {
protected:
    Hostage* target = nullptr;
    EnemyShell* shell = nullptr;

    // A hostage off to the side with its shoot point at chest height, and a shell fired straight ahead (+Z)
    // from the origin, as an enemy's muzzle would create it.
    void Build() {
        PuzzleArea* area = MakeArea([&](eng::Transform& root) {
            target = AddHostage(root, "Hostage", {6.0f, 0.0f, 12.0f});
            eng::GameObject* chest = world().CreateGameObject("Chest", &target->transform());
            chest->transform().SetLocalPosition({0.0f, 1.2f, 0.0f});
            target->shootTarget = &chest->transform();
        });
        (void)area;
        eng::GameObject* g = world().CreateGameObject("EnemyBullet");
        g->transform().SetPosition({0.0f, 1.5f, 0.0f});
        auto* body = g->AddComponent<eng::Rigidbody>();
        body->SetKinematic(true);
        body->SetUseGravity(false);
        auto* sphere = g->AddComponent<eng::SphereCollider>();
        sphere->SetRadius(0.1f);
        sphere->SetTrigger(true);
        shell = g->AddComponent<EnemyShell>();
        shell->rg = body;
        shell->characterTarget.Reset(target);
        Frames(1);
    }
};

TEST_F(EnemyShellTest, HomesOntoTheTargetsShootPoint) {
    eng::log::Capture quiet;  // no settings asset in this rig: the default bullet speed
    Build();
    const eng::Vec3 aim = target->shootTarget->position();
    const float start = glm::distance(shell->transform().position(), aim);
    float last = start;
    bool closing = true;
    for (int i = 0; i < 120; ++i) {  // the rig's default speed is slow: half a unit a second
        Frames(1);
        const float d = glm::distance(shell->transform().position(), aim);
        closing = closing && d <= last + 1e-5f;
        last = d;
    }
    EXPECT_TRUE(closing) << "no frame takes it further away";
    EXPECT_LT(last, start - 0.8f) << "it moved towards the target, not along its first heading";
    const eng::Vec3 towards = glm::normalize(aim - shell->transform().position());
    EXPECT_GT(glm::dot(shell->transform().forward(), towards), 0.999f) << "it flies where it looks";
    EXPECT_GT(shell->transform().position().x, 0.3f) << "it left the straight line it was fired on";
}

TEST_F(EnemyShellTest, KeepsItsLastHeadingOnceTheTargetIsDead) {
    eng::log::Capture quiet;
    Build();
    Frames(5);
    target->isDead = true;
    const eng::Vec3 heading = shell->transform().forward();
    const eng::Vec3 at = shell->transform().position();
    target->rg->SetPosition({-6.0f, 0.0f, 12.0f});  // the body moves; the shell no longer follows
    Frames(60);
    EXPECT_GT(glm::dot(shell->transform().forward(), heading), 0.9999f);
    const eng::Vec3 moved = shell->transform().position() - at;
    ASSERT_GT(glm::length(moved), 0.1f);
    EXPECT_GT(glm::dot(glm::normalize(moved), heading), 0.999f);
}

}  // namespace
