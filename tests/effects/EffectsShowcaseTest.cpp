// The showcase's game effects in a real frame (SDL's offscreen driver on Mesa's software rasteriser): the
// drawn path's colour along its points, the level water's colour on its plane, and the blurred snapshot
// board: varied (it is a picture of the scene) yet smooth from pixel to pixel (it was blurred). Tolerances
// on properties of the frame, never golden images.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "app/Showcase.h"
#include "core/ContentRegistration.h"
#include "core/GameShaders.h"
#include "engine/assets/RegisterEngineTypes.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace {

using eng::Vec3;

struct Rgb {
    int r, g, b;
};

class EffectsShowcase : public ::testing::Test {
protected:
    static constexpr int kWidth = 360, kHeight = 640;

    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        eng::WindowOptions o;
        o.headless = true;
        o.width = kWidth;
        o.height = kHeight;
        window_ = eng::Window::Create(o).release();
    }
    static void TearDownTestSuite() {
        delete window_;
        window_ = nullptr;
        eng::Screen::ResetToDefault();
    }
    void SetUp() override {
        ASSERT_NE(window_, nullptr) << "no offscreen GL context";
        window_->MakeCurrent();
        renderer_ = &engine_.AddModule<eng::Renderer>(engine_);
        ASSERT_TRUE(renderer_->InitGraphics());
        int w = 0, h = 0;
        window_->GetDrawableSize(w, h);
        renderer_->SetDrawableSize(w, h);
        RegisterGameShaders();
        eng::RegisterEngineTypes(eng::TypeRegistry::Shared());
        RegisterParticleEffects(SLOWSHOT_ASSETS_DIR, eng::TypeRegistry::Shared());
        info_ = app::BuildShowcase(engine_.world());
        engine_.RunFrames(12);
        frame_ = renderer_->ReadPixels();
        if (const char* out = std::getenv("SLOWSHOT_RENDER_TEST_OUT")) eng::SavePng(frame_, out);
        camera_ = eng::Camera::main();
        ASSERT_NE(camera_, nullptr);
    }
    void TearDown() override { renderer_->ShutdownGraphics(); }

    static eng::EngineOptions Simulated() {
        eng::EngineOptions o;
        o.simulatedClock = true;
        o.seed = 7;
        return o;
    }
    // The frame's pixel at screen point (x, y) counted from the bottom left.
    Rgb At(int x, int yBottom) const {
        const int y = kHeight - 1 - yBottom;
        const size_t i = (static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)) * 4;
        return {frame_.rgba[i], frame_.rgba[i + 1], frame_.rgba[i + 2]};
    }
    Vec3 Screen(const Vec3& world) const { return camera_->WorldToScreenPoint(world); }
    bool Inside(const Vec3& s) const {
        return s.x >= 0 && s.y >= 0 && s.x < kWidth && s.y < kHeight && s.z > 0;
    }

    static inline eng::Window* window_ = nullptr;
    eng::Engine engine_{Simulated()};
    eng::Renderer* renderer_ = nullptr;
    app::ShowcaseInfo info_;
    eng::Image frame_;
    eng::Camera* camera_ = nullptr;
};

TEST_F(EffectsShowcase, TheDrawnPathShowsItsColourAlongItsPoints) {
    // Around each point's projection (the smoothed strip passes through every point) some pixel has the
    // path's magenta.
    int found = 0;
    for (const Vec3& p : info_.effects.pathPoints) {
        const Vec3 s = Screen(p);
        ASSERT_TRUE(Inside(s));
        bool hit = false;
        for (int dy = -4; dy <= 4 && !hit; ++dy)
            for (int dx = -4; dx <= 4 && !hit; ++dx) {
                const Rgb c = At(static_cast<int>(s.x) + dx, static_cast<int>(s.y) + dy);
                hit = c.r > 170 && c.b > 140 && c.g < 110;
            }
        found += hit;
    }
    EXPECT_EQ(found, static_cast<int>(info_.effects.pathPoints.size()));
}

TEST_F(EffectsShowcase, TheWaterPlaneDrawsTheSettersColour) {
    // The setter's lagoon green: green well above red and blue, unlike the grass (near red), the sand and
    // the water shader's own harbour blue (blue above green). The plane's middle, over a small cross.
    const Vec3 s = Screen(info_.effects.waterCenter);
    ASSERT_TRUE(Inside(s));
    int teal = 0;
    for (int d = -6; d <= 6; d += 3)
        for (const auto& [dx, dy] : {std::pair{d, 0}, std::pair{0, d}}) {
            const Rgb c = At(static_cast<int>(s.x) + dx, static_cast<int>(s.y) + dy);
            teal += c.g > c.r + 60 && c.g > c.b + 25;
        }
    EXPECT_GE(teal, 7);
}

TEST_F(EffectsShowcase, TheSnapshotBoardIsABlurredPictureOfTheScene) {
    const Vec3 s = Screen(info_.effects.snapshotCenter);
    ASSERT_TRUE(Inside(s));
    // A patch inside the board's picture.
    const Vec3 corner = Screen(info_.effects.snapshotCenter + Vec3(0.6f, 0.8f, 0.0f));
    const int half = std::max(6, static_cast<int>(std::abs(corner.x - s.x)));
    double sum = 0, sum2 = 0, steps = 0;
    int n = 0, stepsN = 0;
    for (int y = static_cast<int>(s.y) - half; y <= static_cast<int>(s.y) + half; ++y)
        for (int x = static_cast<int>(s.x) - half; x <= static_cast<int>(s.x) + half; ++x) {
            const Rgb c = At(x, y);
            const double v = (c.r + c.g + c.b) / 3.0;
            sum += v;
            sum2 += v * v;
            ++n;
            if (x > static_cast<int>(s.x) - half) {
                const Rgb l = At(x - 1, y);
                steps += std::abs(c.r - l.r) + std::abs(c.g - l.g) + std::abs(c.b - l.b);
                ++stepsN;
            }
        }
    const double mean = sum / n;
    const double spread = std::sqrt(std::max(0.0, sum2 / n - mean * mean));
    EXPECT_GT(spread, 6.0) << "a picture of the scene, not the board's plain grey";
    EXPECT_LT(steps / stepsN, 12.0) << "neighbouring pixels differ little: the picture is blurred";
}

}  // namespace
