// The blurred picture behind the pause and fail screens: with graphics (SDL's offscreen driver) a shown
// screen's backdrop holds a small, blurred capture of what the main camera sees; without graphics, or with
// the switch off, the backdrop image stays hidden and the screen looks as it always did.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "core/GameShaders.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/UiImage.h"
#include "ui/UIBlurredBackdrop.h"

namespace {

eng::EngineOptions Simulated() {
    eng::EngineOptions o;
    o.simulatedClock = true;
    o.seed = 7;
    return o;
}

// A camera over a checkerboard of black and white tiles: sharp edges everywhere, so a blur shows.
void Checkerboard(eng::World& w) {
    auto* cam = w.CreateGameObject("Main Camera");
    cam->SetTag("MainCamera");
    auto* camera = cam->AddComponent<eng::Camera>();
    camera->clearFlags = eng::ClearFlags::SolidColor;
    camera->backgroundColor = {0, 0, 0, 1};
    cam->transform().SetPosition({0, 10, 0});
    cam->transform().LookAt(eng::Vec3(0, 0, 0.01f));
    auto white = std::make_shared<eng::Material>("Slowshot/Unlit");
    white->SetColor(eng::Color::White());
    for (int z = -6; z <= 6; ++z)
        for (int x = -6; x <= 6; ++x) {
            if ((x + z) % 2 != 0) continue;
            auto* tile = w.CreateGameObject("Tile");
            tile->transform().SetPosition({static_cast<float>(x), 0, static_cast<float>(z)});
            tile->AddComponent<eng::MeshFilter>()->mesh = eng::Mesh::Plane({1, 1}, 1);
            tile->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(white);
        }
}

UIBlurredBackdrop* Backdrop(eng::World& w, eng::UiImage*& image) {
    auto* g = w.CreateGameObject("Backdrop");
    g->SetActive(false);
    image = g->AddComponent<eng::UiImage>();
    image->SetEnabled(false);
    auto* b = g->AddComponent<UIBlurredBackdrop>();
    b->image.Reset(image);
    return b;
}

// Mean colour step between horizontal neighbours of an RGBA picture.
double MeanStep(const eng::Image& img) {
    double steps = 0;
    int n = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 1; x < img.width; ++x) {
            const size_t i = (static_cast<size_t>(y) * img.width + x) * 4;
            steps += std::abs(img.rgba[i] - img.rgba[i - 4]);
            ++n;
        }
    return steps / n;
}

TEST(UIBlurredBackdrop, WithoutGraphicsTheImageStaysHidden) {
    eng::Engine engine(Simulated());
    engine.AddModule<eng::Renderer>(engine);
    Checkerboard(engine.world());
    eng::UiImage* image = nullptr;
    UIBlurredBackdrop* b = Backdrop(engine.world(), image);
    engine.RunFrames(1);
    b->gameObject().SetActive(true);
    EXPECT_FALSE(b->shown());
    EXPECT_FALSE(image->enabled());
    EXPECT_FALSE(image->sprite);
}

class BackdropWithGraphics : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        eng::WindowOptions o;
        o.headless = true;
        o.width = 360;
        o.height = 640;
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
        Checkerboard(engine_.world());
        engine_.RunFrames(1);
    }
    void TearDown() override {
        UIBlurredBackdrop::blurOn = true;
        renderer_->ShutdownGraphics();
    }
    static inline eng::Window* window_ = nullptr;
    eng::Engine engine_{Simulated()};
    eng::Renderer* renderer_ = nullptr;
};

TEST_F(BackdropWithGraphics, AShownScreenHoldsABlurredCaptureOfTheLevel) {
    eng::UiImage* image = nullptr;
    UIBlurredBackdrop* b = Backdrop(engine_.world(), image);
    b->gameObject().SetActive(true);
    ASSERT_TRUE(b->shown());
    EXPECT_TRUE(image->enabled());
    ASSERT_TRUE(image->sprite && image->sprite->image);
    const eng::Image& picture = *image->sprite->image;
    EXPECT_EQ(picture.width, eng::Screen::width() / b->downscale);
    EXPECT_EQ(picture.height, eng::Screen::height() / b->downscale);

    // The same view captured without the blur: sharp tile edges. The backdrop's picture is much smoother
    // yet still shows the tiles (not one flat colour).
    b->sigma = 0.0f;
    b->Capture();
    const double sharp = MeanStep(*image->sprite->image);
    b->sigma = 6.0f;
    b->Capture();
    const double blurred = MeanStep(*image->sprite->image);
    EXPECT_GT(sharp, 8.0);
    EXPECT_LT(blurred, sharp / 3.0);
    EXPECT_GT(blurred, 0.3);
}

TEST_F(BackdropWithGraphics, SwitchedOffNothingIsCaptured) {
    UIBlurredBackdrop::blurOn = false;
    eng::UiImage* image = nullptr;
    UIBlurredBackdrop* b = Backdrop(engine_.world(), image);
    b->gameObject().SetActive(true);
    EXPECT_FALSE(b->shown());
    EXPECT_FALSE(image->enabled());
}

}  // namespace
