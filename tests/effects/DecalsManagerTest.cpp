// The decals manager's bookkeeping, without graphics: map sizes from the object's world size, the materials
// pointed at the map, the two refusals, padding, and the clean-up on game time (destroyed objects first,
// then the least recently painted maps while over the budget).
#include <gtest/gtest.h>

#include "core/GameShaders.h"
#include "effects/DecalsManager.h"
#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "support/EngineTest.h"

namespace {

using eng::Vec3;

struct SideCase {
    float halfExtentsLength;
    int texelsPerMeter;
    int side;
};

class MapSideTest : public ::testing::TestWithParam<SideCase> {};

TEST_P(MapSideTest, RoundsUpToAPowerOfTwoWithinLimits) {
    const SideCase c = GetParam();
    EXPECT_EQ(DecalsManager::MapSide(c.halfExtentsLength, c.texelsPerMeter), c.side);
}

INSTANTIATE_TEST_SUITE_P(Sizes, MapSideTest,
                         ::testing::Values(SideCase{2.0f, 256, 512},     // exactly a power of two
                                           SideCase{2.01f, 256, 1024},   // just above one
                                           SideCase{0.001f, 256, 16},    // tiny: the smallest map
                                           SideCase{0.0f, 256, 16},      // no size at all
                                           SideCase{100.0f, 256, 4096},  // huge: the largest map
                                           SideCase{1e12f, 256, 4096},   // absurd: no overflow
                                           SideCase{1.0f, 64, 64}));

class DecalsManagerTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        RegisterGameShaders();
        eng::GameObject* g = world().CreateGameObject("Decals");
        manager = g->AddComponent<DecalsManager>();
        Frames(1);
    }

    // A box whose world half-extents have length `halfLength` (a cube with that half-diagonal).
    eng::MeshRenderer* Box(const std::string& name, float halfLength,
                           const std::string& shader = "Slowshot/Lit") {
        const float side = 2.0f * halfLength / std::sqrt(3.0f);
        eng::GameObject* g = world().CreateGameObject(name);
        g->AddComponent<eng::MeshFilter>()->mesh = eng::Mesh::Box(Vec3(side));
        auto* r = g->AddComponent<eng::MeshRenderer>();
        r->SetSharedMaterial(std::make_shared<eng::Material>(shader));
        return r;
    }
    eng::ImagePtr Paint(eng::RenderComponent& r, eng::Color color = eng::Color::Red(), bool padding = false) {
        return manager->RenderDecal(r, decal, {0, 0, -2}, eng::kIdentity, color, {0.5f, 0.5f}, 4.0f, padding,
                                    false, false);
    }

    DecalsManager* manager = nullptr;
    eng::ImagePtr decal = std::make_shared<eng::Image>(8, 8, eng::Color::White());
};

TEST_F(DecalsManagerTest, AMapIsSizedByTheObjectAndShownByItsMaterials) {
    eng::MeshRenderer* r = Box("Crate", 2.0f);
    const eng::MaterialPtr asset = r->sharedMaterial();
    const eng::ImagePtr map = Paint(*r);
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(map->width, 512);
    EXPECT_EQ(map->height, 512);
    EXPECT_NEAR(manager->memoryInUsage, 1.048576f, 1e-5f);
    const eng::MaterialPtr m = r->materials()[0];
    EXPECT_EQ(m->GetTexture("_DecalColorMap"), map);
    EXPECT_TRUE(m->IsKeywordEnabled("DECAL_COLOR_MAP"));
    // A second decal reuses the map and counts no more memory.
    EXPECT_EQ(Paint(*r), map);
    EXPECT_EQ(manager->rendererCache.size(), 1u);
    EXPECT_NEAR(manager->memoryInUsage, 1.048576f, 1e-5f);
    // The material asset is left alone: the renderer's own copy shows the map.
    EXPECT_NE(m, asset);
    EXPECT_EQ(asset->properties().textures.count("_DecalColorMap"), 0u);
}

TEST_F(DecalsManagerTest, AnObjectWithoutADecalableMaterialIsRefused) {
    eng::MeshRenderer* r = Box("Glass", 1.0f, "Slowshot/Glass");
    eng::log::Capture capture;
    EXPECT_EQ(Paint(*r), nullptr);
    EXPECT_TRUE(
        capture.Contains(eng::log::Level::Warning,
                         "Tried to paint decal on object Glass which doesn't have any decalable materials "
                         "applied!"));
    EXPECT_TRUE(manager->rendererCache.empty());
    EXPECT_EQ(manager->memoryInUsage, 0.0f);
}

TEST_F(DecalsManagerTest, AMaterialThatAlreadyHoldsAMapIsRefused) {
    eng::MeshRenderer* r = Box("Crate", 1.0f);
    r->material()->SetTexture("_DecalColorMap", std::make_shared<eng::Image>(4, 4));
    r->material()->name = "Painted";
    eng::log::Capture capture;
    EXPECT_EQ(Paint(*r), nullptr);
    EXPECT_TRUE(capture.Contains(
        eng::log::Level::Warning,
        "Tried to paint decal on object Crate, but the decalable material Painted appears to "
        "be misconfigured. (Leave the _DecalColorMap null!)."));
}

TEST_F(DecalsManagerTest, PaddingDrawsFourTimesAtAQuarterOfATranslucentAlpha) {
    eng::MeshRenderer* r = Box("Crate", 1.0f);
    Paint(*r, {1, 0, 0, 0.8f}, true);
    EXPECT_EQ(manager->paintedDraws, 4);
    EXPECT_FLOAT_EQ(manager->decalProjector->GetColor("_BaseColor").a, 0.2f);
    Paint(*r, {1, 0, 0, 1.0f}, true);
    EXPECT_EQ(manager->paintedDraws, 8);
    EXPECT_FLOAT_EQ(manager->decalProjector->GetColor("_BaseColor").a, 1.0f);
    Paint(*r, {1, 0, 0, 0.8f}, false);
    EXPECT_EQ(manager->paintedDraws, 9);
    EXPECT_FLOAT_EQ(manager->decalProjector->GetColor("_BaseColor").a, 0.8f);
}

TEST_F(DecalsManagerTest, CleanUpForgetsTheLeastRecentlyPaintedMapsWhileOverBudget) {
    manager->memoryBudget = 1.0f;
    eng::MeshRenderer* first = Box("First", 2.0f);
    eng::MeshRenderer* second = Box("Second", 2.0f);
    Paint(*first);
    Frames(10);
    Paint(*second);
    Frames(10);
    Paint(*first);  // now the second is the least recently painted
    ASSERT_NEAR(manager->memoryInUsage, 2.097152f, 1e-5f);

    // Nothing happens before the interval is up on game time.
    time().SetTimeScale(0.0f);
    Frames(60 * 10);
    EXPECT_EQ(manager->rendererCache.size(), 2u);
    time().SetTimeScale(1.0f);

    int frames = 0;
    while (!manager->rendererCache.empty() && frames < 60 * 20) {
        Frames(1);
        ++frames;
    }
    // Each map alone is above the 1 MB budget, so both go in one clean-up, once 8 game seconds have run.
    EXPECT_GE(frames, 60 * 8 - 30);
    EXPECT_LE(frames, 60 * 8 + 1);
    EXPECT_TRUE(manager->rendererCache.empty());
    EXPECT_EQ(manager->memoryInUsage, 0.0f);
    EXPECT_FALSE(second->materials()[0]->IsKeywordEnabled("DECAL_COLOR_MAP"));
    EXPECT_EQ(second->materials()[0]->GetTexture("_DecalColorMap"), nullptr);
}

TEST_F(DecalsManagerTest, RemoveOldestTakesTheLeastRecentlyPaintedFirst) {
    eng::MeshRenderer* first = Box("First", 2.0f);
    eng::MeshRenderer* second = Box("Second", 2.0f);
    Paint(*first);
    Frames(5);
    Paint(*second);
    Frames(5);
    Paint(*first);
    manager->RemoveOldest();
    EXPECT_NE(manager->Find(*first), nullptr);
    EXPECT_EQ(manager->Find(*second), nullptr);
}

TEST_F(DecalsManagerTest, TheMapOfADestroyedObjectIsReleasedAtTheNextCleanUp) {
    eng::MeshRenderer* gone = Box("Gone", 2.0f);
    eng::MeshRenderer* kept = Box("Kept", 1.0f);
    Paint(*gone);
    Paint(*kept);
    world().Destroy(&gone->gameObject());
    Frames(1);
    manager->CleanUp();  // well under the default budget: only the destroyed object goes
    ASSERT_EQ(manager->rendererCache.size(), 1u);
    EXPECT_NE(manager->Find(*kept), nullptr);
    EXPECT_NEAR(manager->memoryInUsage, manager->rendererCache[0].megabytes(), 1e-6f);
}

TEST_F(DecalsManagerTest, ASecondManagerRemovesItself) {
    eng::GameObject* g = world().CreateGameObject("Another");
    const eng::WeakRef<eng::GameObject> another(g);
    g->AddComponent<DecalsManager>();
    Frames(1);
    EXPECT_EQ(DecalsManager::instance.get(), manager);
    EXPECT_FALSE(another);
}

TEST_F(DecalsManagerTest, ClearDecalMapsForgetsEverything) {
    eng::MeshRenderer* r = Box("Crate", 1.0f);
    Paint(*r);
    manager->ClearDecalMaps();
    EXPECT_TRUE(manager->rendererCache.empty());
    EXPECT_EQ(manager->memoryInUsage, 0.0f);
    EXPECT_FALSE(r->materials()[0]->IsKeywordEnabled("DECAL_COLOR_MAP"));
}

}  // namespace
