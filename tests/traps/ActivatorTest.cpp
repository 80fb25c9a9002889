// Trap activators and kill-on-interact parts: the hit fires the wired list at once or when the spark has run
// along the wires, a spent activator stops the bullet but fires nothing, the reset re-arms it with its parts
// back in place, and the three kill modes.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/LineRenderer.h"
#include "levels/ActionEvent.h"
#include "tests/traps/TrapsTestRig.h"

namespace {

// Builds small puzzle areas in code, hands bullets and shapes straight to the trap parts, and
// reads the results from their isDone and isDead flags. Pieces are made inside the MakeArea
// callback, a couple of frames let them start, HitWith then plays the bullet, and ResetPieces
// returns the area to its starting state. In ActivatorTest the members stay null until Build has
// run, so a test calls it first. KillTest builds its own areas and calls the kill handlers
// directly, with no physics contact needed.
class ActivatorTest : public traps_test::TrapsLevel {
protected:
    PuzzleArea* area = nullptr;
    TrapHitActivator* activator = nullptr;
    Explosive* barrel = nullptr;
    eng::Transform* partHome = nullptr;

    // An activator with two parts under a "Body" node, wired to a far barrel's ActivateTrap.
    void Build(bool withWires) {
        // The callback fills barrel, partHome and activator, but area itself is assigned only once
        // MakeArea returns, so nothing inside the callback may use it.
        area = MakeArea([&](eng::Transform& root) {
            barrel = AddBarrel(root, "Barrel", {10, 0.5f, 0});
            eng::GameObject* g = world().CreateGameObject("Activator", &root);
            g->SetLayer(L("Target"));
            g->transform().SetPosition({0, 1, 0});
            auto* own = g->AddComponent<eng::BoxCollider>();
            eng::GameObject* body = world().CreateGameObject("Body", &g->transform());
            partHome = &body->transform();
            activator = g->AddComponent<TrapHitActivator>();
            activator->coll = own;
            for (int i = 0; i < 2; ++i) {
                eng::GameObject* p = world().CreateGameObject("Part" + std::to_string(i), &body->transform());
                p->SetLayer(L("Target"));
                // The parts sit at x = 0 and x = 0.2 and are 0.1 wide, so their boxes leave a gap
                // of 0.1 and do not overlap.
                p->transform().SetLocalPosition({0.2f * static_cast<float>(i), 0.1f, 0.0f});
                auto* c = p->AddComponent<eng::BoxCollider>();
                c->SetSize({0.1f, 0.1f, 0.1f});
                // Part shapes start switched off. The hit turns them on as the parts fly away, and
                // the reset has to turn them off again.
                c->SetEnabled(false);
                activator->destroyParts.emplace_back(c);
            }
            if (withWires) {
                eng::GameObject* w = world().CreateGameObject("Wires", &g->transform());
                auto* line = w->AddComponent<eng::LineRenderer>();
                line->SetPositions({{0, 1, 0}, {5, 1, 0}, {10, 1, 0}});
                activator->wires = line;
            }
            // The receiver is picked by the text "Component.Method" on the given object, so the
            // string has to match the barrel's component.
            activator->onHitActivation.calls.push_back({&barrel->gameObject(), "Explosive.ActivateTrap"});
        });
        Frames(2);
    }
};

TEST_F(ActivatorTest, WithoutWiresTheHitFiresAtOnceAndASpentActivatorStillStopsTheBullet) {
    Build(false);
    eng::log::Capture quiet;
    ShellBase* shell = MakePlayerShell();
    BulletHitInfo info = HitWith(*activator, *shell);
    EXPECT_TRUE(info.destroyBullet);
    EXPECT_TRUE(activator->isDone());
    EXPECT_TRUE(barrel->isDone);
    eng::Collider* part = activator->destroyParts.front().get();
    EXPECT_EQ(part->transform().parent(), nullptr) << "the parts fly off";
    EXPECT_TRUE(part->enabled());
    ASSERT_NE(part->gameObject().GetComponent<eng::Rigidbody>(), nullptr);
    EXPECT_FALSE(activator->coll->enabled());

    int fired = 0;
    eng::ScopedConnection c = barrel->onTrapActivated.Subscribe([&] { ++fired; });
    // Only the barrel is reset here, not the area. The barrel could go off again, so a count of
    // zero shows that the spent activator held the call back.
    barrel->ResetPuzzle();
    info = HitWith(*activator, *shell);
    EXPECT_TRUE(info.destroyBullet);
    EXPECT_EQ(fired, 0) << "a spent activator fires nothing";
}

TEST_F(ActivatorTest, AResetPutsThePartsBackUnderTheActivatorSoThatItCanBeFiredAgain) {
    Build(false);
    // Read before the hit, while the part still hangs under "Body". Once it has no parent, its
    // local position would be a world position.
    const eng::Vec3 local = activator->destroyParts.front()->transform().localPosition();
    eng::log::Capture quiet;
    ShellBase* shell = MakePlayerShell();
    HitWith(*activator, *shell);
    // Ten frames let the loose parts move, so the reset has a real displacement to undo.
    Frames(10);
    ResetPieces(*area);
    for (auto& p : activator->destroyParts) {
        EXPECT_EQ(p->transform().parent(), partHome);
        EXPECT_EQ(p->gameObject().GetComponent<eng::Rigidbody>(), nullptr);
        EXPECT_FALSE(p->enabled()) << "back as it was, not a live shape that ends a bullet as a wall";
        EXPECT_EQ(p->gameObject().layer(), L("Target"));
    }
    EXPECT_NEAR(glm::length(activator->destroyParts.front()->transform().localPosition() - local), 0.0f,
                1e-5f);
    EXPECT_TRUE(activator->coll->enabled());
    EXPECT_FALSE(activator->isDone());
    EXPECT_FALSE(barrel->isDone);
    HitWith(*activator, *shell);
    EXPECT_TRUE(barrel->isDone) << "re-armed";
}

// At 60 frames a second the spark must still be running after 24 frames (0.4 s) and must have
// arrived by frame 32 (about 0.53 s). A change to the spark's timing has to stay inside that
// window.
TEST_F(ActivatorTest, WithWiresTheTrapFiresWhenTheSparkArrivesAndAResetStopsTheSpark) {
    Build(true);
    EXPECT_GE(area->resetDelay, TrapHitActivator::kWiredResetDelay) << "a wired activator asks at start";
    eng::log::Capture quiet;
    ShellBase* shell = MakePlayerShell();
    HitWith(*activator, *shell);
    EXPECT_FALSE(barrel->isDone);
    EXPECT_TRUE(activator->sparkRunning());
    for (int i = 0; i < 24; ++i) Frames(1);  // 0.4 s of game time
    EXPECT_FALSE(barrel->isDone);
    for (int i = 0; i < 8; ++i) Frames(1);
    EXPECT_TRUE(barrel->isDone);

    ResetPieces(*area);
    HitWith(*activator, *shell);
    // Six frames are 0.1 s, well short of the 24 after which the spark was still on its way, so
    // the reset surely lands in mid-run.
    Frames(6);
    ResetPieces(*area);  // mid-spark
    EXPECT_FALSE(activator->sparkRunning());
    // A full second, far more than the 32 frames that were enough for a spark to arrive.
    for (int i = 0; i < 60; ++i) Frames(1);
    EXPECT_FALSE(barrel->isDone) << "a stopped spark fires nothing on the re-armed level";
}

TEST_F(ActivatorTest, AListCallToAnUnknownReceiverLogsOnceAndIsSkipped) {
    Build(false);
    // The unknown call goes in front of the good one. Behind it, the test could not tell whether
    // the list carries on after a failure.
    activator->onHitActivation.calls.insert(activator->onHitActivation.calls.begin(),
                                            ActionCall{&barrel->gameObject(), "Explosive.Detonate"});
    eng::log::Capture log;
    // Invoked directly, past the activator's own spent state, so that the same bad call is met
    // twice and the log can be checked for a single line.
    activator->onHitActivation.Invoke(activator->gameObject(), "onHitActivation");
    activator->onHitActivation.Invoke(activator->gameObject(), "onHitActivation");
    int lines = 0;
    for (const auto& l : log.lines()) lines += l.text.find("Explosive.Detonate") != std::string::npos;
    EXPECT_EQ(lines, 1);
    EXPECT_TRUE(barrel->isDone) << "the next call still runs";
}

// --- KillOnInteract ---

class KillTest : public traps_test::TrapsLevel {
protected:
    KillOnInteract* AddKiller(eng::Transform& root, KillOnInteract::InteractType type) {
        eng::GameObject* g = world().CreateGameObject("Killer", &root);
        g->transform().SetPosition({0, 1, 0});
        auto* k = g->AddComponent<KillOnInteract>();
        k->interactType = type;
        // Wide enough to take in a character one unit away along x and z, and to leave out one six
        // units away.
        k->boundsSize = {4, 2, 4};
        k->interactLayers = eng::LayerMask::GetMask({"Enemy", "Hostage"});
        return k;
    }
};

TEST_F(KillTest, ActivationKillsTheCharactersInsideTheBoxOnlyInItsOwnMode) {
    KillOnInteract* killer = nullptr;
    Enemy* inside = nullptr;
    Enemy* outside = nullptr;
    MakeArea([&](eng::Transform& root) {
        killer = AddKiller(root, KillOnInteract::InteractType::OnTrigger);
        inside = AddEnemy(root, At("Inside", {1, 0, 1}));
        outside = AddEnemy(root, At("Outside", {6, 0, 0}));
    });
    Frames(2);
    eng::log::Capture quiet;
    killer->ActivateKill();
    EXPECT_FALSE(inside->isDead) << "not in activation mode";
    // Nothing but the mode changes between the two calls, so the mode alone decides whether the
    // enemy dies.
    killer->interactType = KillOnInteract::InteractType::OnActivation;
    killer->ActivateKill();
    EXPECT_TRUE(inside->isDead);
    EXPECT_FALSE(outside->isDead);
}

TEST_F(KillTest, InTriggerModeABreakableIsBrokenAndNotKilledInCollisionModeBoth) {
    KillOnInteract* killer = nullptr;
    Enemy* enemy = nullptr;
    Destructible* shield = nullptr;
    MakeArea([&](eng::Transform& root) {
        killer = AddKiller(root, KillOnInteract::InteractType::OnTrigger);
        enemy = AddEnemy(root, At("Enemy", {3, 0, 0}));
        // A breakable carried by the enemy: both a destructible and part of a character.
        shield = AddCrate(enemy->transform(), "Shield", {3, 1, 0.5f}, 1);
    });
    Frames(2);
    eng::log::Capture quiet;
    eng::Collider* shieldShape = shield->GetComponent<eng::Collider>();
    killer->OnTriggerWith(*shieldShape);
    EXPECT_TRUE(shield->isDone);
    EXPECT_FALSE(enemy->isDead);

    // Breaking lasts until a reset, so the shield is made whole again before the collision half.
    // Otherwise its isDone would already be true and prove nothing.
    ResetPieces(*enemy->GetComponentInParent<PuzzleArea>());
    ASSERT_FALSE(shield->isDone);
    killer->interactType = KillOnInteract::InteractType::OnCollision;
    killer->OnTriggerWith(*shieldShape);
    EXPECT_FALSE(shield->isDone) << "the trigger form does nothing in collision mode";
    killer->OnCollisionWith(*shieldShape);
    EXPECT_TRUE(shield->isDone);
    EXPECT_TRUE(enemy->isDead);
}

}  // namespace
