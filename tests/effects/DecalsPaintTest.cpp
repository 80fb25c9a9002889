// The game's projectors painting for real (SDL's offscreen driver): a decal lands in the object's map where
// the projector box meets the surface and nowhere else, the eraser takes it away again, back-face culling
// keeps a projector from painting the faces turned away from it, and padding spreads the mark a texel.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "core/GameShaders.h"
#include "effects/DecalsManager.h"
#include "engine/platform/Window.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace {

using eng::Color;
using eng::Vec3;

class DecalsPaintTest : public ::testing::Test {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        eng::WindowOptions o;
        o.headless = true;
        o.width = 64;
        o.height = 64;
        window_ = eng::Window::Create(o);
        ASSERT_NE(window_, nullptr) << "no offscreen GL context";
        window_->MakeCurrent();
        renderer_ = &engine_.AddModule<eng::Renderer>(engine_);
        ASSERT_TRUE(renderer_->InitGraphics());
        RegisterGameShaders();
        manager_ = engine_.world().CreateGameObject("Decals")->AddComponent<DecalsManager>();
        manager_->texelsPerMeter = 64;
        // A flat panel facing -z, 2 x 2, whose UV runs with x and y: its map is 128 texels a side.
        eng::GameObject* g = engine_.world().CreateGameObject("Panel");
        auto mesh = std::make_shared<eng::MeshData>();
        mesh->positions = {{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}};
        mesh->normals.assign(4, {0, 0, -1});
        mesh->uvs = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
        mesh->submeshes = {{0, 2, 1, 0, 3, 2}};
        mesh->RecalculateBounds();
        g->AddComponent<eng::MeshFilter>()->mesh = mesh;
        panel_ = g->AddComponent<eng::MeshRenderer>();
        panel_->SetSharedMaterial(std::make_shared<eng::Material>("Slowshot/Lit"));
        engine_.RunFrames(1);
    }
    void TearDown() override {
        if (renderer_) renderer_->ShutdownGraphics();
        window_.reset();
        eng::Screen::ResetToDefault();
    }
    static eng::EngineOptions Simulated() {
        eng::EngineOptions o;
        o.simulatedClock = true;
        return o;
    }
    // A decal of half-size `half` at (x, y) on the panel, the projector looking along `look` from 0.5 away.
    eng::ImagePtr Paint(float x, float y, float half, bool subtract, bool cullBack = false,
                        bool padding = false, Vec3 look = {0, 0, 1}) {
        return manager_->RenderDecal(*panel_, white_, Vec3(x, y, 0) - look * 0.5f, eng::LookRotation(look),
                                     Color::Red(), {half, half}, 1.0f, padding, cullBack, subtract);
    }
    // The painted map's texel under panel point (x, y): u = (x + 1) / 2, v = (y + 1) / 2, rows top-down.
    Color At(const eng::Image& map, float x, float y) const {
        const int px = static_cast<int>((x + 1.0f) * 0.5f * static_cast<float>(map.width));
        const int py = static_cast<int>((1.0f - (y + 1.0f) * 0.5f) * static_cast<float>(map.height));
        return map.GetPixel(std::clamp(px, 0, map.width - 1), std::clamp(py, 0, map.height - 1));
    }

    std::unique_ptr<eng::Window> window_;
    eng::Engine engine_{Simulated()};
    eng::Renderer* renderer_ = nullptr;
    DecalsManager* manager_ = nullptr;
    eng::MeshRenderer* panel_ = nullptr;
    eng::ImagePtr white_ = std::make_shared<eng::Image>(8, 8, Color::White());
};

TEST_F(DecalsPaintTest, ADecalLandsWhereTheProjectorBoxMeetsTheSurface) {
    const eng::ImagePtr map = Paint(0.5f, 0.4f, 0.2f, false);
    ASSERT_NE(map, nullptr);
    const eng::Image painted = renderer_->ReadTexture(map);
    EXPECT_GT(At(painted, 0.5f, 0.4f).r, 0.9f);
    EXPECT_GT(At(painted, 0.5f, 0.4f).a, 0.9f);
    EXPECT_GT(At(painted, 0.62f, 0.52f).a, 0.9f);
    for (auto [x, y] : {std::pair{-0.5f, 0.4f}, {0.5f, -0.4f}, {0.8f, 0.4f}, {0.5f, 0.7f}, {0.0f, 0.0f}})
        EXPECT_LT(At(painted, x, y).a, 0.05f) << x << ", " << y;
}

TEST_F(DecalsPaintTest, TheEraserTakesThePaintAway) {
    const eng::ImagePtr map = Paint(0.0f, 0.0f, 0.5f, false);
    Paint(-0.2f, 0.0f, 0.2f, true);
    const eng::Image painted = renderer_->ReadTexture(map);
    EXPECT_LT(At(painted, -0.2f, 0.0f).a, 0.05f);
    EXPECT_GT(At(painted, 0.3f, 0.0f).a, 0.9f);  // outside the eraser's box the decal stays
}

TEST_F(DecalsPaintTest, BackFaceCullingSkipsSurfacesTurnedAwayFromTheProjector) {
    // Looking at the panel from behind (along -z): its face points the same way as the projector looks.
    const eng::ImagePtr map = Paint(0.0f, 0.0f, 0.5f, false, true, false, {0, 0, -1});
    EXPECT_LT(At(renderer_->ReadTexture(map), 0.0f, 0.0f).a, 0.05f);
    Paint(0.0f, 0.0f, 0.5f, false, false, false, {0, 0, -1});
    EXPECT_GT(At(renderer_->ReadTexture(map), 0.0f, 0.0f).a, 0.9f);
}

TEST_F(DecalsPaintTest, PaddingSpreadsTheMarkByATexel) {
    const eng::ImagePtr map = Paint(0.0f, 0.0f, 0.25f, false);
    const eng::Image plain = renderer_->ReadTexture(map);
    manager_->ClearDecalMaps();
    const eng::ImagePtr padded = Paint(0.0f, 0.0f, 0.25f, false, false, true);
    const eng::Image spread = renderer_->ReadTexture(padded);
    int plainCount = 0, spreadCount = 0;
    for (size_t i = 3; i < plain.rgba.size(); i += 4) plainCount += plain.rgba[i] > 8;
    for (size_t i = 3; i < spread.rgba.size(); i += 4) spreadCount += spread.rgba[i] > 8;
    // The square mark's side grows by a texel or two at each end (the shifted viewports are also a texel
    // wider or narrower), no more.
    const double grown = std::sqrt(spreadCount) - std::sqrt(plainCount);
    EXPECT_GT(grown, 0.9);
    EXPECT_LT(grown, 4.5);
}

}  // namespace
