/*
 * Builds trap pieces in code instead of loading templates, so a test can choose the radius, layer
 * or number of parts it needs. SetUp extends the enemies' level with the trap layers and
 * registrations; the Add methods then create a piece under a given parent and wire its references
 * by hand. They look layers up by name, so they work only after SetUp. ResetPieces later walks an
 * area's list of puzzles to put its pieces back, and TearDown returns the layer names to their
 * defaults.
 */
#pragma once
// A small level for the traps' tests: the enemies' rig (physics, floor, hub, areas built in one batch) with
// the breakables' layers named as the game names them, and builders for the pieces as templates place them.
#include <string>
#include <vector>

#include "engine/assets/TypeRegistry.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Layers.h"
#include "tests/characters/enemies/EnemiesTestRig.h"
#include "traps/Destructible.h"
#include "traps/Explosive.h"
#include "traps/Glass.h"
#include "traps/KillOnInteract.h"
#include "traps/RegisterTrapTypes.h"
#include "traps/TrapEffects.h"
#include "traps/TrapHitActivator.h"

namespace traps_test {

class TrapsLevel : public enemies_test::Level {
protected:
    void SetUp() override {
        enemies_test::Level::SetUp();
        // The numbers matter as much as the names: code that builds a mask from a layer uses its
        // number, so Glass must be 21 here for bit 21 to mean glass.
        eng::Layers::SetName(13, "Wall");
        eng::Layers::SetName(14, "Target");
        eng::Layers::SetName(16, "IgnorePlayer");
        eng::Layers::SetName(18, "Trigger");
        eng::Layers::SetName(20, "Destructible");
        eng::Layers::SetName(21, "Glass");
        eng::Layers::SetName(23, "Effects");
        // Goes into the shared registry, whereas the rig for shipped templates fills one of its
        // own.
        RegisterTrapTypes(eng::TypeRegistry::Shared());
    }
    void TearDown() override {
        // The level is taken down while its layer names still stand; only then are they reset, so
        // they don't reach the next test.
        enemies_test::Level::TearDown();
        eng::Layers::ResetToDefaults();
    }
    // What the area does to its pieces before every new shot and before the replay.
    static void ResetPieces(PuzzleArea& area) {
        // An entry can resolve to null, so each one is checked before the call.
        for (auto& p : area.allAreaPuzzles)
            if (IPuzzle* piece = p.get()) piece->ResetPuzzle();
    }
    // Fills in only the name and the position; the other fields keep the defaults of EnemySetup.
    static enemies_test::EnemySetup At(const std::string& name, const eng::Vec3& position) {
        enemies_test::EnemySetup s;
        s.name = name;
        s.position = position;
        return s;
    }
    // Looks the number up at each call, so it must not be used before SetUp has named the layers.
    static int L(const char* name) { return eng::Layers::NameToLayer(name); }

    Explosive* AddBarrel(eng::Transform& parent, const std::string& name, const eng::Vec3& at,
                         float radius = 4.0f) {
        eng::GameObject* g = world().CreateGameObject(name, &parent);
        g->SetLayer(L("Destructible"));
        g->transform().SetPosition(at);
        // The collider and the mesh are added before the Explosive, so they are already there when
        // that component is created.
        g->AddComponent<eng::CapsuleCollider>();
        auto* mesh = g->AddComponent<eng::MeshRenderer>();
        auto* e = g->AddComponent<Explosive>();
        // The default of 4 reaches pieces placed a few units away. Pass a smaller radius when a
        // neighbour must survive the blast.
        e->explosionRadius = radius;
        e->explosionForce = 10.0f;
        e->barrelMesh = mesh;
        return e;
    }
    // A crate: its box on `layer`, an intact model, and `pieces` small cubes under an inactive pieces node.
    Destructible* AddCrate(eng::Transform& parent, const std::string& name, const eng::Vec3& at,
                           int pieces = 4, const char* layer = "Destructible") {
        // The crate's own object carries the box and the component; the intact model and the
        // pieces are separate children, so either can be shown without the other.
        eng::GameObject* g = world().CreateGameObject(name, &parent);
        g->SetLayer(L(layer));
        g->transform().SetPosition(at);
        auto* box = g->AddComponent<eng::BoxCollider>();
        eng::GameObject* model = world().CreateGameObject("Model", &g->transform());
        eng::GameObject* home = world().CreateGameObject("Pieces", &g->transform());
        // Switched off before the first cube is created, so no piece ever starts out under an
        // active node.
        home->SetActive(false);
        auto* d = g->AddComponent<Destructible>();
        d->currentCollider = box;
        d->originalObject = model;
        d->parent = &home->transform();
        for (int i = 0; i < pieces; ++i) {
            eng::GameObject* p = world().CreateGameObject("Piece" + std::to_string(i), &home->transform());
            p->SetLayer(L(layer));
            // Lays the cubes in a row 0.25 apart: four pieces sit at x -0.4, -0.15, 0.1 and 0.35.
            // Each is 0.2 wide, which leaves a gap of 0.05 so that neighbours don't overlap.
            p->transform().SetLocalPosition({0.25f * static_cast<float>(i) - 0.4f, 0.2f, 0.0f});
            p->AddComponent<eng::BoxCollider>()->SetSize({0.2f, 0.2f, 0.2f});
            d->parts.emplace_back(&p->transform());
        }
        return d;
    }
    Glass* AddPane(eng::Transform& parent, const std::string& name, const eng::Vec3& at, bool floor = false) {
        eng::GameObject* g = world().CreateGameObject(name, &parent);
        g->transform().SetPosition(at);
        // The collider and the Glass layer belong to this child, while the Glass component sits on
        // its parent. A hit on the pane therefore has to be traced upwards to find the component.
        eng::GameObject* pane = world().CreateGameObject("Pane", &g->transform());
        pane->SetLayer(L("Glass"));
        pane->AddComponent<eng::BoxCollider>()->SetSize({2.0f, 2.0f, 0.05f});
        eng::GameObject* shards = world().CreateGameObject("Shards", &g->transform());
        shards->SetActive(false);
        auto* glass = g->AddComponent<Glass>();
        // Only the flag changes for a floor. The box stays an upright 2 by 2 sheet, so a test that
        // needs it flat has to turn the object itself.
        glass->floorGlass = floor;
        glass->glass = pane;
        glass->glassPartsParent = &shards->transform();
        for (int i = 0; i < 3; ++i) {
            eng::GameObject* s = world().CreateGameObject("Shard" + std::to_string(i), &shards->transform());
            s->SetLayer(L("Glass"));
            // The three shards sit at x -0.5, 0 and 0.5. Being 0.4 wide, they span -0.7 to 0.7
            // with gaps of 0.1, well inside the pane's 2 units.
            s->transform().SetLocalPosition({0.5f * static_cast<float>(i) - 0.5f, 0.0f, 0.0f});
            s->AddComponent<eng::BoxCollider>()->SetSize({0.4f, 0.4f, 0.02f});
            glass->parts.emplace_back(&s->transform());
        }
        return glass;
    }
};

}  // namespace traps_test
