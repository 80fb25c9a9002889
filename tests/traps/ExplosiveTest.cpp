// Explosives: what a blast kills and breaks, the chain to other barrels and its delay, and the reset that
// brings the barrel (mesh and shape) back and cancels a chain still to come.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/Log.h"
#include "engine/physics/Physics.h"
#include "tests/traps/TrapsTestRig.h"

namespace {

// Builds small areas of barrels, characters, crates and panes, sets a barrel off with a bullet or
// a direct ActivateTrap call, and reads the pieces' flags, meshes and colliders afterwards. Pieces
// are placed inside MakeArea, and the tests that fire step two frames first, so that the area
// knows its pieces. ChainDelayTest checks the distance-to-delay formula by itself; the chain tests
// then use the same formula on two barrels one unit apart and count frames at 60 a second.
class ExplosiveTest : public traps_test::TrapsLevel {};

// The victims stand 2 to about 3.1 units from the barrel and the spared enemy and crate 9 away, so
// the 4.0 given to AddBarrel lies clearly between the two groups.
TEST_F(ExplosiveTest, ABulletHitKillsEveryoneInReachAndBreaksEveryCrateAndPaneOnTheirOwnLayers) {
    Explosive* barrel = nullptr;
    Enemy* near = nullptr;
    Enemy* far = nullptr;
    Hostage* hostage = nullptr;
    Destructible* crate = nullptr;
    Destructible* coverCrate = nullptr;
    Destructible* farCrate = nullptr;
    Glass* pane = nullptr;
    PuzzleArea* area = MakeArea([&](eng::Transform& root) {
        barrel = AddBarrel(root, "Barrel", {0, 0.5f, 0}, 4.0f);
        near = AddEnemy(root, At("Near", {2, 0, 0}));
        far = AddEnemy(root, At("Far", {9, 0, 0}));
        hostage = AddHostage(root, "Hostage", {-2, 0, 1});
        crate = AddCrate(root, "Crate", {0, 0.5f, 2});
        // Same kind of piece on another layer: a blast that looked only at the Destructible layer
        // would leave this one standing.
        coverCrate = AddCrate(root, "Cover crate", {0, 0.5f, -2}, 2, "Wall");
        farCrate = AddCrate(root, "Far crate", {0, 0.5f, 9});
        pane = AddPane(root, "Pane", {-3, 1, 0});
    });
    Frames(2);
    ASSERT_EQ(barrel->puzzleArea(), area);
    std::vector<std::string> broken;
    // The signal is shared by all destructibles, so entries carry the piece's name and the cause,
    // as in "Barrel:bullet". The scoped connection ends with the test, before the captured list
    // goes away.
    eng::ScopedConnection log =
        IDestructible::onAnyDestruct.Subscribe([&](eng::Component& c, std::string_view cause) {
            broken.push_back(c.name() + ":" + std::string(cause));
        });

    eng::log::Capture quiet;
    ShellBase* shell = MakePlayerShell();
    const BulletHitInfo info = HitWith(*barrel, *shell);
    EXPECT_FALSE(info.destroyBullet) << "a barrel lets the bullet pass by default";
    EXPECT_TRUE(barrel->isDone);
    EXPECT_TRUE(near->isDead);
    EXPECT_TRUE(hostage->isDead) << "a blast kills hostages too";
    EXPECT_FALSE(far->isDead);
    EXPECT_TRUE(crate->isDone) << "a crate on the Destructible layer";
    EXPECT_TRUE(coverCrate->isDone) << "a crate on the Wall layer";
    EXPECT_TRUE(pane->isDone) << "a pane on the Glass layer";
    EXPECT_FALSE(farCrate->isDone);
    EXPECT_FALSE(barrel->barrelMesh->enabled());
    EXPECT_FALSE(barrel->GetComponent<eng::Collider>()->enabled())
        << "the exploded barrel's shape goes with it";
    // front() on an empty vector is undefined, hence the fatal check first.
    ASSERT_FALSE(broken.empty());
    // The barrel has to be reported before anything its blast breaks.
    EXPECT_EQ(broken.front(), "Barrel:bullet");
    EXPECT_NE(std::find(broken.begin(), broken.end(), "Crate:blast"), broken.end());
    EXPECT_NE(std::find(broken.begin(), broken.end(), "Pane:blast"), broken.end());

    // The pieces are thrown once the frame is over.
    Frames(3);
    eng::Rigidbody* piece = crate->parts.front()->gameObject().GetComponent<eng::Rigidbody>();
    ASSERT_NE(piece, nullptr);
    // Three frames of ordinary gravity give only about 0.5, so a speed above 1 shows a push from
    // the blast.
    EXPECT_GT(glm::length(piece->velocity()), 1.0f);

    ResetPieces(*area);
    EXPECT_FALSE(barrel->isDone);
    EXPECT_TRUE(barrel->barrelMesh->enabled());
    EXPECT_TRUE(barrel->GetComponent<eng::Collider>()->enabled());
    EXPECT_FALSE(crate->isDone);
    // Breaking gave the part a rigidbody; the reset has to take it away again, not just move the
    // part back.
    EXPECT_EQ(crate->parts.front()->gameObject().GetComponent<eng::Rigidbody>(), nullptr);
}

TEST_F(ExplosiveTest, ABlastDoesNotBreakItselfAndASecondHitChangesNothing) {
    Explosive* barrel = nullptr;
    MakeArea([&](eng::Transform& root) { barrel = AddBarrel(root, "Barrel", {0, 0.5f, 0}); });
    Frames(2);
    int fired = 0;
    eng::ScopedConnection c = barrel->onTrapActivated.Subscribe([&] { ++fired; });
    eng::log::Capture quiet;
    ShellBase* shell = MakePlayerShell();
    HitWith(*barrel, *shell);
    HitWith(*barrel, *shell);
    // A blast that found its own barrel, or a second hit that fired again, would make this 2.
    EXPECT_EQ(fired, 1);
}

struct DelayCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits.
    const char* name;
    float rangeX, rangeY, distance, delay;
};
class ChainDelayTest : public ExplosiveTest, public testing::WithParamInterface<DelayCase> {};

TEST_P(ChainDelayTest, MapsTheDistanceOntoOneSecondDownToNone) {
    const DelayCase& c = GetParam();
    Explosive* barrel = nullptr;
    MakeArea([&](eng::Transform& root) { barrel = AddBarrel(root, "Barrel", {0, 0.5f, 0}); });
    barrel->delayRange = {c.rangeX, c.rangeY};
    const float d = barrel->ChainDelay(c.distance);
    // With equal bounds the range is zero wide, so dividing by its width gives no usable number.
    EXPECT_FALSE(std::isnan(d));
    EXPECT_NEAR(d, c.delay, 1e-4f);
}

// Between the bounds the delay is 1 - (distance - rangeX) / (rangeY - rangeX), held to 0..1: a
// distance of 1 in 0..2 gives 0.5. Nearer barrels therefore wait longer. Equal bounds act as a
// step, 1 inside and 0 outside.
INSTANTIATE_TEST_SUITE_P(Distances, ChainDelayTest,
                         testing::Values(DelayCase{"AtTheFarBound", 0.1f, 2.0f, 2.0f, 0.0f},
                                         DelayCase{"BeyondTheFarBound", 0.1f, 2.0f, 5.0f, 0.0f},
                                         DelayCase{"AtTheNearBound", 0.1f, 2.0f, 0.1f, 1.0f},
                                         DelayCase{"Halfway", 0.0f, 2.0f, 1.0f, 0.5f},
                                         DelayCase{"EqualBoundsInside", 1.0f, 1.0f, 0.5f, 1.0f},
                                         DelayCase{"EqualBoundsOutside", 1.0f, 1.0f, 3.0f, 0.0f}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(ExplosiveTest, AChainedBarrelExplodesAfterItsDelayWithoutShakingAndRaisesTheSettleDelay) {
    Explosive* first = nullptr;
    Explosive* second = nullptr;
    PuzzleArea* area = MakeArea([&](eng::Transform& root) {
        first = AddBarrel(root, "First", {0, 0.5f, 0});
        second = AddBarrel(root, "Second", {1.0f, 0.5f, 0});
    });
    second->delayRange = {0.0f, 2.0f};  // one unit away: half a second
    Frames(2);
    const float delayBefore = area->resetDelay;
    eng::log::Capture quiet;
    first->ActivateTrap();
    // isDone is set when the chain claims the barrel, so only the mesh tells whether it has
    // exploded.
    EXPECT_TRUE(second->isDone) << "claimed by the chain";
    EXPECT_TRUE(second->chainPending());
    EXPECT_TRUE(second->barrelMesh->enabled()) << "not yet exploded";
    EXPECT_GE(area->resetDelay, std::max(delayBefore, 0.5f)) << "the area waits for the pending blast";
    for (int i = 0; i < 20; ++i) Frames(1);  // a third of a second of real time
    EXPECT_TRUE(second->barrelMesh->enabled());
    // Forty frames in all, about 0.67 s, are past the half second that the first twenty had not
    // reached.
    for (int i = 0; i < 20; ++i) Frames(1);
    EXPECT_FALSE(second->barrelMesh->enabled());
    EXPECT_FALSE(second->chainPending());
}

TEST_F(ExplosiveTest, AResetCancelsAChainedBlastStillToCome) {
    Explosive* first = nullptr;
    Explosive* second = nullptr;
    Enemy* enemy = nullptr;
    PuzzleArea* area = MakeArea([&](eng::Transform& root) {
        // The first barrel's 1.5 reaches the second at 1 but not the enemy at 4.5; the second's
        // 4.0 does, from 3.5 away. Only the chained blast could kill the enemy.
        first = AddBarrel(root, "First", {0, 0.5f, 0}, 1.5f);
        second = AddBarrel(root, "Second", {1.0f, 0.5f, 0}, 4.0f);
        enemy = AddEnemy(root, At("Behind", {4.5f, 0, 0}));
    });
    second->delayRange = {0.0f, 2.0f};
    Frames(2);
    eng::log::Capture quiet;
    first->ActivateTrap();
    ASSERT_TRUE(second->chainPending());
    ResetPieces(*area);
    EXPECT_FALSE(second->chainPending());
    EXPECT_FALSE(second->isDone);
    // 1.5 s, three times the delay that was cancelled.
    for (int i = 0; i < 90; ++i) Frames(1);
    EXPECT_TRUE(second->barrelMesh->enabled()) << "the cancelled blast never comes";
    EXPECT_FALSE(enemy->isDead);
}

}  // namespace
