// The shipped trap and breakable templates, built the way the game builds them (the project's layers and
// collision matrix, the game's registrations and Database): each reads cleanly, and a barrel set off among
// a soldier, a crate, glass and an activator kills and breaks what the game's layers put in its reach.
#include <gtest/gtest.h>

#include "tests/traps/ShippedTrapsRig.h"

namespace {

using traps_test::ShippedTraps;

// Runs one test body for each template key. The parameter is the asset key handed to Place.
class EachTrapTemplate : public ShippedTraps, public ::testing::WithParamInterface<const char*> {};

TEST_P(EachTrapTemplate, ReadsCleanlyAndWiresItsParts) {
    eng::GameObject* g = Place(GetParam(), nullptr, {0, 0, 0});
    ASSERT_NE(g, nullptr);
    // The pieces get two frames to run before their references are read.
    Frames(2);
    // The first component type found decides which checks run, so an object with two of these
    // types is judged only by the earlier branch. An object with none of them ends in the last
    // branch and fails there.
    if (auto* e = g->GetComponent<Explosive>()) {
        EXPECT_NE(e->barrelMesh.get(), nullptr);
        EXPECT_NE(e->coll.get(), nullptr);
        EXPECT_EQ(g->layer(), eng::Layers::NameToLayer("Destructible"));
    } else if (auto* d = g->GetComponent<Destructible>()) {
        EXPECT_NE(d->currentCollider.get(), nullptr);
        EXPECT_NE(d->originalObject.get(), nullptr);
        EXPECT_EQ(d->parts.size(), 8u);
        for (auto& p : d->parts) EXPECT_NE(p.get(), nullptr);
    } else if (auto* glass = g->GetComponent<Glass>()) {
        // The pane and the glass floor both come through here, so both templates must keep nine
        // parts and a child on the Glass layer.
        EXPECT_NE(glass->glass.get(), nullptr);
        EXPECT_EQ(glass->parts.size(), 9u);
        EXPECT_EQ(glass->glass->layer(), eng::Layers::NameToLayer("Glass"));
    } else if (auto* a = g->GetComponent<TrapHitActivator>()) {
        EXPECT_NE(a->coll.get(), nullptr);
        EXPECT_EQ(a->destroyParts.size(), 2u);
        for (auto& p : a->destroyParts) EXPECT_NE(p.get(), nullptr);
        EXPECT_EQ(a->materials.size(), 2u);
    } else {
        auto* k = g->GetComponent<KillOnInteract>();
        ASSERT_NE(k, nullptr) << GetParam() << " holds no trap piece";
        EXPECT_EQ(k->interactType, KillOnInteract::InteractType::OnActivation);
    }
}

INSTANTIATE_TEST_SUITE_P(Shipped, EachTrapTemplate,
                         ::testing::Values("traps/explosive_barrel", "traps/crate_breakable",
                                           "traps/glass_pane", "traps/glass_floor", "traps/trap_activator",
                                           "traps/kill_box"),
                         [](const auto& p) {
                             // Test names can't contain a slash, so the folder is cut off: in
                             // "traps/kill_box" the slash is at index 5, and the text from index 6
                             // gives "kill_box".
                             std::string n = p.param;
                             return n.substr(n.find('/') + 1);
                         });

// Follows one chain from end to end: a hit on the activator, its event, the barrel's blast, and
// then the pieces around the barrel.
TEST_F(ShippedTraps, AnActivatedBarrelKillsTheSoldierAndBreaksTheCrateAndTheGlassOnTheGamesLayers) {
    Explosive* barrel = nullptr;
    Destructible* crate = nullptr;
    Glass* pane = nullptr;
    Glass* floor = nullptr;
    TrapHitActivator* activator = nullptr;
    Enemy* soldier = nullptr;
    PuzzleArea* area = nullptr;
    {
        // The area and its pieces are created in one batch, and the scope closes it before the
        // first frame. The pointers are declared outside because the checks need them later.
        eng::World::CreationBatch batch(world());
        eng::GameObject* root = world().CreateGameObject("Area");
        area = root->AddComponent<PuzzleArea>();
        // The targets surround the barrel at about 2 to 2.5 units; the pane, at (-2, 1, 0), is
        // about 2.24 away. The activator stands apart at 8.
        barrel = Place("traps/explosive_barrel", &root->transform(), {0, 0, 0})->GetComponent<Explosive>();
        crate = Place("traps/crate_breakable", &root->transform(), {2, 0, 0})->GetComponent<Destructible>();
        pane = Place("traps/glass_pane", &root->transform(), {-2, 1, 0})->GetComponent<Glass>();
        // Lifted by 0.02 so that the glass does not share a plane with the rig's floor, whose top
        // is at y 0.
        floor = Place("traps/glass_floor", &root->transform(), {0, 0.02f, 2.5f})->GetComponent<Glass>();
        soldier = Place("characters/enemy_soldier", &root->transform(), {0, 0, -2})->GetComponent<Enemy>();
        activator =
            Place("traps/trap_activator", &root->transform(), {8, 0, 0})->GetComponent<TrapHitActivator>();
        // The call is bound by text, component name and method name, so renaming either one in the
        // code has to be followed here.
        activator->onHitActivation.calls.push_back({&barrel->gameObject(), "Explosive.ActivateTrap"});
    }
    Frames(3);
    ASSERT_NE(soldier, nullptr);
    eng::log::Capture quiet;
    // No bullet flies in this test: a bare shell and an empty info are enough to call Hit
    // directly, and Hit reports back through the info.
    ShellBase* shell = world().CreateGameObject("Shell")->AddComponent<ShellBase>();
    BulletHitInfo info;
    activator->Hit(*shell, info);
    // No frame runs between the hit and these checks, so the blast has to kill and break inside
    // the Hit call itself.
    EXPECT_TRUE(info.destroyBullet);
    EXPECT_TRUE(barrel->isDone);
    EXPECT_TRUE(soldier->isDead);
    EXPECT_TRUE(crate->isDone) << "crates on the Destructible layer are in the blast's search";
    EXPECT_TRUE(pane->isDone) << "panes on the Glass layer are in the blast's search";
    EXPECT_TRUE(floor->isDone);
    // Lets the broken pieces move for a while, so the reset starts from a scattered scene and not
    // from the instant of the blast.
    Frames(30);
    for (auto& p : area->allAreaPuzzles)
        if (IPuzzle* piece = p.get()) piece->ResetPuzzle();
    EXPECT_FALSE(barrel->isDone);
    EXPECT_FALSE(crate->isDone);
    EXPECT_FALSE(pane->isDone);
    EXPECT_FALSE(activator->isDone());
}

}  // namespace
