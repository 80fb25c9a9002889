// The camera keeps the gunner in view between two areas: once the camera is back from the shot (the bullet
// camera's way back, or the glide back after a replay), it frames the gunner running on, through the zoom-out
// while running and the turn at a corner of the route, until the gunner stands in the next area. Checked
// twice: the gunner's chest projected through the main camera on every frame, and the gunner's own pixels
// found in frames drawn through SDL's offscreen driver (the gunner is painted one plain colour for that).
//
// SLOWSHOT_TEST_PICTURES=<folder> keeps the drawn frame where the gunner stood farthest from the middle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>

#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/RenderComponent.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/UiSystem.h"
#include "integration/PlayedLevel.h"
#include "levels/PuzzleArea.h"
#include "shooting/CameraManager.h"
#include "shooting/PlayerGunner.h"
#include "shooting/TransformFollower.h"

namespace integration {
namespace {

constexpr int kLevelFrames = 60 * 90;
// The gunner's middle, where a player looks for it.
constexpr float kChest = 1.0f;
// The longest way back to the gunner: the bullet camera's (real seconds).
constexpr double kWayBack = 0.5;
// Well inside the view: the chest within the middle half of the view each way.
constexpr float kWellInside = 0.5f;
// Frames drawn: every few frames of the run (the software rasteriser is slow).
constexpr int kDrawEvery = 6;
constexpr int kWidth = 270, kHeight = 480;
const eng::Color kGunnerPaint{1.0f, 0.0f, 1.0f, 1.0f};

// How far from the middle `p` (0..1 viewport units) is, as a fraction of the half-view: 0 = the middle, 1 =
// the edge.
float OffCentre(eng::Vec2 p) {
    return std::max(std::abs(p.x - 0.5f), std::abs(p.y - 0.5f)) * 2.0f;
}

struct GunnerPixels {
    int count = 0;
    eng::Vec2 centre{0.0f};  // viewport units, bottom-left origin
};

// Pixels of the gunner's paint (lit, so darker or lighter, but red and blue far above green).
GunnerPixels FindGunner(const eng::Image& img) {
    GunnerPixels out;
    double sx = 0, sy = 0;
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            const size_t i =
                (static_cast<size_t>(y) * static_cast<size_t>(img.width) + static_cast<size_t>(x)) * 4;
            const int r = img.rgba[i], g = img.rgba[i + 1], b = img.rgba[i + 2];
            if (r > 60 && b > 60 && g * 3 < std::min(r, b)) {
                ++out.count;
                sx += x + 0.5;
                sy += y + 0.5;
            }
        }
    if (out.count > 0)
        out.centre = {static_cast<float>(sx / out.count / img.width),
                      1.0f - static_cast<float>(sy / out.count / img.height)};  // rows run top to bottom
    return out;
}

struct FramingCase {
    const char* level;
    bool replay;
};

class CameraFraming : public PlayedLevel, public testing::WithParamInterface<FramingCase> {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        PlayedLevel::SetUp();
        eng::WindowOptions o;
        o.headless = true;
        o.width = kWidth;
        o.height = kHeight;
        window = eng::Window::Create(o);
        ASSERT_NE(window, nullptr) << "no offscreen GL context";
        renderer = &engine->AddModule<eng::Renderer>(*engine);
        ASSERT_TRUE(renderer->InitGraphics());
        int w = 0, h = 0;
        window->GetDrawableSize(w, h);
        renderer->SetDrawableSize(w, h);
        if (auto* ui = engine->GetModule<eng::UiSystem>()) ui->SetScreenSize(w, h, 1.0f);
        renderer->SetDrawing(false);
    }
    void TearDown() override {
        if (renderer) renderer->ShutdownGraphics();
        PlayedLevel::TearDown();
        window.reset();
        eng::Screen::ResetToDefault();
    }

    PlayerGunner* Gunner() const { return Player::GetInstance<PlayerGunner>(); }
    PuzzleArea* Area(const std::string& name) const {
        for (PuzzleArea* a : engine->world().FindObjectsOfType<PuzzleArea>(true))
            if (a->gameObject().name() == name) return a;
        return nullptr;
    }
    float ChestOffCentre() const {
        eng::Camera* cam = CameraManager::instance ? CameraManager::instance->mainCamera.get() : nullptr;
        PlayerGunner* g = Gunner();
        if (!cam || !g) return std::numeric_limits<float>::infinity();
        const eng::Vec3 v = cam->WorldToViewportPoint(g->transform().position() + eng::Vec3{0, kChest, 0});
        if (v.z <= 0.0f) return std::numeric_limits<float>::infinity();  // behind the camera
        return OffCentre({v.x, v.y});
    }
    // Every renderer of the gunner (and of the gun in its hand) in one plain paint.
    void PaintGunner() {
        for (eng::RenderComponent* r :
             Gunner()->gameObject().GetComponentsInChildren<eng::RenderComponent>(true)) {
            for (const eng::MaterialPtr& m : r->materials()) {
                m->SetColor("_Color", kGunnerPaint);
                m->SetTexture("_MainTex", nullptr);
            }
            auto block = std::make_shared<eng::MaterialPropertyBlock>();
            block->SetColor("_Color", kGunnerPaint);
            r->SetPropertyBlock(block);
        }
    }
    eng::Image DrawFrame() {
        renderer->SetDrawing(true);
        engine->Tick();
        renderer->Finish();
        renderer->SetDrawing(false);
        return renderer->ReadPixels();
    }

    std::unique_ptr<eng::Window> window;
    eng::Renderer* renderer = nullptr;
};

TEST_P(CameraFraming, OnceBackFromTheShotTheCameraKeepsTheRunningGunnerWellInsideTheView) {
    const bool replay = GetParam().replay;
    Load(GetParam().level);
    PuzzleArea* first = Area("Area 1");
    PuzzleArea* second = Area("Area 2");
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->enableReplay = replay;
    ASSERT_TRUE(TapStart());
    PlayerGunner* gunner = Gunner();
    ASSERT_NE(gunner, nullptr);
    ASSERT_NE(CameraManager::instance, nullptr);
    TransformFollower* follower = CameraManager::instance->userCamera.get();
    ASSERT_NE(follower, nullptr);
    PaintGunner();

    // A first picture of the level running: the gunner's paint must show, or the later checks mean nothing.
    const GunnerPixels atStart = FindGunner(DrawFrame());
    ASSERT_GT(atStart.count, 200) << "the gunner's paint is not found in a drawn frame";

    ASSERT_NE(FireStraight(), nullptr) << "the first area's shot did not fire";
    // Until the gunner runs on, note the last time the camera turned back to it (the bullet camera's way
    // back; after a replay, the glide back from the replay shot).
    double backAt = -1.0;
    bool wasOnGunner = follower->target() == &gunner->transform();
    auto noteWayBack = [&] {
        const bool onGunner = follower->target() == &gunner->transform();
        if (onGunner && !wasOnGunner) backAt = engine->time().realtimeSinceStartup();
        wasOnGunner = onGunner;
    };
    ASSERT_TRUE(RunUntil(
        [&] {
            noteWayBack();
            return first->areaFinished() && gunner->canMove;
        },
        kLevelFrames))
        << "the gunner never ran on from the first area";
    EXPECT_EQ(Happened("onAreaСompleted"), true);

    float worst = 0.0f, worstDrawn = 0.0f;
    int worstFrame = -1, frames = 0, measured = 0, drawn = 0;
    eng::Image worstPicture;
    for (; frames < kLevelFrames && !second->areaEnabled(); ++frames) {
        noteWayBack();
        ASSERT_GE(backAt, 0.0) << "the camera never turned back to the gunner";
        const bool back = engine->time().realtimeSinceStartup() >= backAt + kWayBack;
        if (back && frames % kDrawEvery == 0) {
            const eng::Image picture = DrawFrame();
            const GunnerPixels px = FindGunner(picture);
            ++drawn;
            EXPECT_GT(px.count, 100) << "frame " << frames << " of the run: the gunner is out of the picture";
            const float off = px.count > 0 ? OffCentre(px.centre) : std::numeric_limits<float>::infinity();
            EXPECT_LT(off, kWellInside) << "frame " << frames << ": the gunner's pixels centre on ("
                                        << px.centre.x << ", " << px.centre.y << ")";
            if (off >= worstDrawn) {
                worstDrawn = off;
                worstPicture = picture;
            }
        } else {
            engine->Tick();
        }
        if (!back) continue;
        ++measured;
        const float off = ChestOffCentre();
        if (off > worst) {
            worst = off;
            worstFrame = frames;
        }
    }
    ASSERT_TRUE(second->areaEnabled()) << "the gunner never reached the second area";
    EXPECT_GT(measured, 60) << "the run takes a while";
    EXPECT_GT(drawn, 10);
    std::printf(
        "[ framing  ] %s %s: worst off-centre %.3f of the half-view (frame %d of %d); drawn frames %.3f\n",
        GetParam().level, replay ? "after a replay" : "after a shot", worst, worstFrame, frames, worstDrawn);
    EXPECT_LT(worst, kWellInside) << "at frame " << worstFrame << " of the run the gunner's chest was "
                                  << worst << " of the half-view from the middle";

    if (const char* dir = std::getenv("SLOWSHOT_TEST_PICTURES"); dir && worstPicture.width > 0) {
        const std::string path =
            (std::filesystem::path(dir) /
             (std::string(GetParam().level) + (replay ? "_after_replay.png" : "_after_shot.png")))
                .string();
        EXPECT_TRUE(eng::SavePng(worstPicture, path)) << path;
    }
}

// The straight level has only the way back and the zoom; the other turns the view at a corner of its route
// while the gunner runs.
INSTANTIATE_TEST_SUITE_P(WayBack, CameraFraming,
                         testing::Values(FramingCase{"two_areas_straight", false},
                                         FramingCase{"two_areas_straight", true},
                                         FramingCase{"two_areas", false}, FramingCase{"two_areas", true}),
                         [](const testing::TestParamInfo<FramingCase>& i) {
                             return std::string(i.param.level == std::string("two_areas") ? "Corner"
                                                                                          : "Straight") +
                                    (i.param.replay ? "AfterAReplay" : "AfterAShot");
                         });

}  // namespace
}  // namespace integration
