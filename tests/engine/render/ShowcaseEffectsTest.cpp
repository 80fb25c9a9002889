// The showcase's voxel figure and blood splat in frames drawn through SDL's offscreen driver: the splat's
// blood lies on the wall where it was painted (and hiding the decal map changes the frame there and nowhere
// else), the figure's voxels show in its colour, and a bullet's line through its left arm takes the arm's
// voxels off the figure.
//
// SLOWSHOT_TEST_PICTURES=<folder> keeps the frames.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "app/Showcase.h"
#include "core/ContentRegistration.h"
#include "core/GameShaders.h"
#include "effects/DecalsManager.h"
#include "effects/VoxelTarget.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/assets/RegisterEngineTypes.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/ParticlePresets.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace {

using eng::Vec3;

// Builds the showcase scene in a headless window and judges its effects by counting coloured
// pixels in pictures read back from the renderer. SetUp makes the window's context current before
// the renderer starts, and registers shaders, types and particle effects before the scene is
// built. Each test runs a few frames, takes a picture, changes one thing and takes a second one.
// CountNear ties the two worlds together: it projects a world point through the main camera and
// counts the pixels around it that Blood or Voxel accepts.
class ShowcaseEffectsTest : public ::testing::Test {
protected:
    static constexpr int kWidth = 270, kHeight = 480;

    void SetUp() override {
        // The final 0 keeps a driver already chosen in the environment.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        eng::WindowOptions o;
        o.headless = true;
        o.width = kWidth;
        o.height = kHeight;
        window_ = eng::Window::Create(o);
        ASSERT_NE(window_, nullptr) << "no offscreen GL context";
        window_->MakeCurrent();
        engine_.AddModule<eng::PhysicsWorld>();
        engine_.AddModule<eng::AnimationSystem>(engine_);
        renderer_ = &engine_.AddModule<eng::Renderer>(engine_);
        ASSERT_TRUE(renderer_->InitGraphics());
        int w = 0, h = 0;
        window_->GetDrawableSize(w, h);
        renderer_->SetDrawableSize(w, h);
        RegisterGameShaders();
        eng::RegisterEngineTypes(eng::TypeRegistry::Shared());
        RegisterParticleEffects(SLOWSHOT_ASSETS_DIR, eng::TypeRegistry::Shared());
        info_ = app::BuildShowcase(engine_.world());
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, when renderer_ may still be null.
        // Graphics shut down before the window goes, while its context still exists.
        if (renderer_) renderer_->ShutdownGraphics();
        window_.reset();
        eng::Screen::ResetToDefault();
    }
    static eng::EngineOptions Simulated() {
        eng::EngineOptions o;
        o.simulatedClock = true;
        o.seed = 7;
        return o;
    }
    // The tick moves the scene on by one frame as well as drawing it.
    eng::Image Frame() {
        renderer_->SetDrawing(true);
        engine_.Tick();
        renderer_->Finish();
        renderer_->SetDrawing(false);  // the frames between are not drawn
        return renderer_->ReadPixels();
    }
    // Draws without a tick, so the scene stands as the last Frame left it and a difference between
    // the two pictures comes from what the test changed.
    eng::Image Redraw() {
        renderer_->SetDrawing(true);
        renderer_->Render();
        renderer_->SetDrawing(false);
        renderer_->Finish();
        return renderer_->ReadPixels();
    }
    // Pixels within `radius` of a world point's projection that `match`.
    template <class F>
    int CountNear(const eng::Image& img, const Vec3& world, float radius, F match) const {
        const Vec3 s = eng::Camera::main()->WorldToScreenPoint(world);
        int n = 0;
        for (int y = 0; y < img.height; ++y)
            for (int x = 0; x < img.width; ++x) {
                // Image rows count down from the top but screen points count up from the bottom,
                // hence the flip: in a 480-row image, row 0 is compared at height 479.
                const float dx = static_cast<float>(x) - s.x,
                            dy = static_cast<float>(img.height - 1 - y) - s.y;
                if (dx * dx + dy * dy < radius * radius && match(img.GetPixel(x, y))) ++n;
            }
        return n;
    }
    void Keep(const eng::Image& img, const char* name) const {
        if (const char* dir = std::getenv("SLOWSHOT_TEST_PICTURES"))
            eng::SavePng(img, (std::filesystem::path(dir) / name).string());
    }

    std::unique_ptr<eng::Window> window_;
    eng::Engine engine_{Simulated()};
    eng::Renderer* renderer_ = nullptr;
    app::ShowcaseInfo info_;
};

// Red must exceed three times each other channel: (0.6, 0.1, 0.1) passes, (0.6, 0.25, 0.1) does
// not, since 3 * 0.25 is 0.75.
bool Blood(const eng::Color& c) {
    return c.r > 0.25f && c.r > 3.0f * c.g && c.r > 3.0f * c.b;
}
// The limits scale with red, so shading is tolerated: at red 0.8, green must lie between 0.2 and
// 0.6 and blue below 0.32.
bool Voxel(const eng::Color& c) {
    return c.r > 0.5f && c.g > 0.2f && c.g < 0.75f * c.r && c.b < 0.4f * c.r;
}

TEST_F(ShowcaseEffectsTest, TheSplatIsOnTheWallWhereItWasPaintedAndNowhereElse) {
    engine_.RunFrames(3);
    const eng::Image with = Frame();
    Keep(with, "showcase_effects.png");
    ASSERT_NE(DecalsManager::instance.get(), nullptr);
    ASSERT_EQ(DecalsManager::instance.get()->rendererCache.size(), 1u) << "the splat was not painted";
    // The splat's half width in pixels, measured between its projected centre and a point
    // splatHalfSize along world x.
    const float px = [&] {
        const Vec3 a = eng::Camera::main()->WorldToScreenPoint(info_.splatCenter);
        const Vec3 b =
            eng::Camera::main()->WorldToScreenPoint(info_.splatCenter + Vec3(info_.splatHalfSize, 0, 0));
        return std::abs(b.x - a.x);
    }();
    ASSERT_GT(px, 4.0f);
    // A disc of radius px holds about 3.14 * px * px pixels, so roughly a sixth must be blood: for
    // px = 20, more than 200 of about 1257.
    EXPECT_GT(CountNear(with, info_.splatCenter, px, Blood), static_cast<int>(px * px * 0.5f));

    // Index 0 is valid because the assertion above found exactly one entry.
    for (auto& m : DecalsManager::instance.get()->rendererCache[0].decalableMaterials)
        m->DisableKeyword("DECAL_COLOR_MAP");
    const eng::Image without = Redraw();
    EXPECT_EQ(CountNear(without, info_.splatCenter, px, Blood), 0);
    const Vec3 s = eng::Camera::main()->WorldToScreenPoint(info_.splatCenter);
    int stray = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const eng::Color a = with.GetPixel(x, y), b = without.GetPixel(x, y);
            const float d = std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
            const float dx = static_cast<float>(x) - s.x, dy = static_cast<float>(kHeight - 1 - y) - s.y;
            // A square's corners lie 1.41 half widths from its centre, so 1.7 leaves a margin
            // around the splat; differences up to 0.03 per channel are ignored.
            if (d > 0.03f && dx * dx + dy * dy > 1.7f * 1.7f * px * px) ++stray;
        }
    EXPECT_EQ(stray, 0);
}

TEST_F(ShowcaseEffectsTest, TheVoxelFigureShowsAndLosesTheArmShotThrough) {
    engine_.RunFrames(3);
    const Vec3 chest = info_.voxelFigureFeet + Vec3(0, info_.voxelFigureHeight * 0.55f, 0);
    const eng::Image before = Frame();
    const int shown = CountNear(before, chest, 60.0f, Voxel);
    EXPECT_GT(shown, 150);

    auto* target = engine_.world().FindObjectOfType<VoxelTarget>();
    ASSERT_NE(target, nullptr);
    const auto* arm = target->character()->Part(VoxelCharacter::VoxelBodyType::LeftHand);
    const Vec3 through = 0.3f * arm->bones[1]->position() + 0.7f * arm->bones[2]->position();
    // Steps through depth in 0.05 strides, so the test needn't know how deep the arm sits.
    for (float s = -1.0f; s <= 1.0f; s += 0.05f) target->HitAt(through + Vec3(0, 0, s));
    // Exact equality also demands that repeated hits list the arm once.
    EXPECT_EQ(target->lostParts,
              (std::vector<VoxelCharacter::VoxelBodyType>{VoxelCharacter::VoxelBodyType::LeftHand}));
    // The arm's cubes fall away (bodies of their own) and are gone after a few seconds.
    engine_.RunFrames(60 * 4);
    const eng::Image after = Frame();
    Keep(after, "showcase_voxels_after.png");
    const int left = CountNear(after, chest, 60.0f, Voxel);
    EXPECT_LT(left, shown);
    // Losing one arm must leave over half the pixels: from 400, between 201 and 399.
    EXPECT_GT(left, shown / 2);
}

}  // namespace
