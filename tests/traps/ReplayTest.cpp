// The winning shot's replay: a bullet that flew through a pane and a crate into a barrel sets them all off
// again when its recording is replayed after the area's reset.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "shooting/SmartBullet.h"
#include "tests/shooting/bullet/BulletTestSupport.h"
#include "traps/Destructible.h"
#include "traps/Explosive.h"
#include "traps/Glass.h"

namespace {

// Adds the traps' layer names to the bullet world, so a real bullet can meet trap pieces built by
// hand. The names go in after the base set-up and before any piece is built, because Piece looks
// its layer up by name.
class TrapReplay : public bullet_test::BulletWorld {
protected:
    void SetUp() override {
        bullet_test::BulletWorld::SetUp();
        eng::Layers::SetName(20, "Destructible");
        eng::Layers::SetName(21, "Glass");
        // The mask set next clears only bit 23, this layer's number, and leaves layers 20 and 21
        // hittable.
        eng::Layers::SetName(23, "Effects");
        // As the game's hit layers: loose pieces are not among them.
        settings->hitLayer = eng::LayerMask(eng::LayerMask::All().value & ~(1u << 23));
    }
    template <class T>
    T* Piece(const std::string& name, const eng::Vec3& at, const char* layer) {
        // The box is 0.2 deep along the flight line, so a piece at z 2 fills z 1.9 to 2.1 and the
        // bullet meets the pieces one after another.
        eng::GameObject* g = world().CreateGameObject(name);
        g->SetLayer(eng::Layers::NameToLayer(layer));
        g->transform().SetPosition(at);
        g->AddComponent<eng::BoxCollider>()->SetSize({1.0f, 1.0f, 0.2f});
        return g->AddComponent<T>();
    }
};

TEST_F(TrapReplay, TheReplayedShotBreaksThePaneAndTheCrateAndSetsTheBarrelOffAgain) {
    Glass* pane = Piece<Glass>("Pane", {0, 0, 2}, "Glass");
    Destructible* crate = Piece<Destructible>("Crate", {0, 0, 4}, "Destructible");
    crate->currentCollider = crate->GetComponent<eng::Collider>();
    Explosive* barrel = Piece<Explosive>("Barrel", {0, 0, 6}, "Destructible");
    barrel->barrelMesh = barrel->gameObject().AddComponent<eng::MeshRenderer>();
    // Kept small so that the blast can't do the bullet's work: it reaches back to z 5.5, while the
    // crate's far face is at z 4.1.
    barrel->explosionRadius = 0.5f;
    MakeWall({0, 0, 9});
    int blasts = 0;
    eng::ScopedConnection c = barrel->onTrapActivated.Subscribe([&] { ++blasts; });
    Frames(1);

    eng::log::Capture quiet;
    SmartBullet* live = MakeBullet();
    live->LaunchTrajectory(nullptr);
    FramesUntil([&] { return live->isDone; });
    ASSERT_TRUE(live->isDone);
    EXPECT_GT(live->transform().position().z, 7.0f) << "glass, crate and barrel let the bullet pass";
    EXPECT_TRUE(pane->isDone);
    EXPECT_TRUE(crate->isDone);
    EXPECT_EQ(blasts, 1);
    // Taken once the flight has ended. The replay is given a pointer to this local, so it has to
    // stay alive until that flight is over too.
    const auto recording = live->trackedTrajectory;

    // The blast counter is not reset with the pieces, which is why the replay is expected to bring
    // it to 2 and not to 1.
    for (IPuzzle* p : std::initializer_list<IPuzzle*>{pane, crate, barrel}) p->ResetPuzzle();
    ASSERT_FALSE(pane->isDone);
    SmartBullet* replay = MakeBullet();
    replay->LaunchTrajectory(&recording);
    FramesUntil([&] { return replay->isDone; });
    EXPECT_TRUE(pane->isDone);
    EXPECT_TRUE(crate->isDone);
    EXPECT_EQ(blasts, 2) << "the barrel fires again in the replay";
}

}  // namespace
