// What a shot leaves in a level, drawn through SDL's offscreen driver: the bullet that flies on after a kill
// and ends on the back wall leaves a hole there, the enemy it kills leaves blood on the floor under it, and
// the voxel target it passes on the way loses the arm the bullet went through. The frames with and without
// the painted maps differ around the marks and nowhere else; with the blood switch off only the hole is
// painted.
//
// SLOWSHOT_TEST_PICTURES=<folder> keeps both frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "characters/Character.h"
#include "effects/BulletDecals.h"
#include "effects/DecalsManager.h"
#include "effects/VoxelTarget.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/UiSystem.h"
#include "integration/PlayedLevel.h"
#include "shooting/SmartBullet.h"

namespace integration {
namespace {

constexpr int kSide = 256;

class ShotMarks : public PlayedLevel {
protected:
    void SetUp() override {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        PlayedLevel::SetUp();
        eng::WindowOptions o;
        o.headless = true;
        o.width = 180;
        o.height = 320;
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
        Character::useBlood = false;
        if (renderer) renderer->ShutdownGraphics();
        PlayedLevel::TearDown();
        window.reset();
        eng::Screen::ResetToDefault();
    }

    // A camera of the test's own over the level (drawn only when asked, into a texture).
    eng::Camera* Overview() {
        auto* obj = engine->world().CreateGameObject("Test Overview");
        obj->transform().SetPosition({0.0f, 7.0f, 3.0f});
        obj->transform().LookAt(eng::Vec3(0.0f, 0.5f, 13.0f));
        auto* cam = obj->AddComponent<eng::Camera>();
        cam->SetEnabled(false);
        cam->fieldOfView = 60.0f;
        cam->targetTexture = std::make_shared<eng::RenderTexture>(kSide, kSide);
        return cam;
    }
    eng::Image Draw(eng::Camera& cam) {
        renderer->RenderCamera(cam);
        renderer->Finish();
        return *cam.targetTexture->image;
    }
    // The painted maps shown or hidden, nothing else changed.
    static void ShowMarks(bool on) {
        for (auto& p : DecalsManager::instance.get()->rendererCache)
            for (auto& m : p.decalableMaterials) {
                if (on)
                    m->EnableKeyword("DECAL_COLOR_MAP");
                else
                    m->DisableKeyword("DECAL_COLOR_MAP");
            }
    }
    // Moves the voxel target so the bullet's line runs level through the middle of its left upper arm.
    void PutArmOnTheLine(VoxelTarget& target, const SmartBullet& bullet) {
        const auto& bones = target.character()->Part(VoxelCharacter::VoxelBodyType::LeftHand)->bones;
        const eng::Vec3 arm = 0.3f * bones[1]->position() + 0.7f * bones[2]->position();
        const eng::Vec3 b = bullet.transform().position();
        const eng::Vec3 d = bullet.bulletDirection();
        // The point of the bullet's line at the arm's distance ahead.
        const eng::Vec3 onLine = b + d * glm::dot(arm - b, d);
        target.transform().SetPosition(target.transform().position() + (onLine - arm));
    }

    std::unique_ptr<eng::Window> window;
    eng::Renderer* renderer = nullptr;
};

TEST_F(ShotMarks, AHoleWhereTheBulletEndsBloodWhereItKillsAndTheArmItPassedIsGone) {
    Load("marks_area");
    ASSERT_NE(DecalsManager::instance.get(), nullptr) << "the game scene has no decals manager";
    auto* decals = engine->world().FindObjectOfType<BulletDecals>();
    ASSERT_NE(decals, nullptr);
    auto* target = engine->world().FindObjectOfType<VoxelTarget>();
    ASSERT_NE(target, nullptr);
    ASSERT_TRUE(TapStart());
    Character::useBlood =
        true;  // as the settings switch sets it (the game applies the saved switch at start)
    SmartBullet* bullet = FireStraight();
    ASSERT_NE(bullet, nullptr);
    PutArmOnTheLine(*target, *bullet);

    ASSERT_TRUE(RunUntil([&] { return decals->holesPainted > 0; }, 60 * 20)) << "the bullet left no hole";
    engine->RunFrames(2);
    EXPECT_GE(decals->splatsPainted, 1);
    EXPECT_EQ(target->lostParts,
              (std::vector<VoxelCharacter::VoxelBodyType>{VoxelCharacter::VoxelBodyType::LeftHand}));
    // The event log tells the same story.
    const auto marks = Events("mark");
    ASSERT_FALSE(marks.empty());
    EXPECT_EQ(marks.back()["kind"], "hole");
    EXPECT_EQ(marks.back()["object"], "Back Wall");
    EXPECT_TRUE(std::any_of(marks.begin(), marks.end(), [](const auto& m) { return m["kind"] == "blood"; }));
    const auto limbs = Events("limb");
    ASSERT_EQ(limbs.size(), 1u);
    EXPECT_EQ(limbs[0]["part"], "LeftHand");

    eng::Camera* cam = Overview();
    const eng::Image with = Draw(*cam);
    ShowMarks(false);
    const eng::Image without = Draw(*cam);
    ShowMarks(true);
    if (const char* dir = std::getenv("SLOWSHOT_TEST_PICTURES")) {
        eng::SavePng(with, (std::filesystem::path(dir) / "marks_with.png").string());
        eng::SavePng(without, (std::filesystem::path(dir) / "marks_without.png").string());
    }
    ASSERT_EQ(with.rgba.size(), without.rgba.size());

    // Each mark's place and reach on the picture (rows top-down).
    struct Spot {
        eng::Vec2 centre;
        float radius;
        bool blood;
        int changed = 0;
    };
    std::vector<Spot> spots;
    for (const BulletDecals::Mark& m : decals->marks) {
        const eng::Vec3 s = cam->WorldToScreenPoint(m.point);
        const eng::Vec3 edge = cam->WorldToScreenPoint(m.point + cam->transform().right() * m.halfSize);
        const float r = glm::length(eng::Vec2(edge) - eng::Vec2(s)) * 1.6f + 3.0f;
        spots.push_back({{s.x, static_cast<float>(kSide) - s.y}, r, m.blood});
    }
    int stray = 0;
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) {
            const size_t i = (static_cast<size_t>(y) * kSide + static_cast<size_t>(x)) * 4;
            int d = 0;
            for (int k = 0; k < 3; ++k) d = std::max(d, std::abs(with.rgba[i + k] - without.rgba[i + k]));
            if (d < 8) continue;
            bool near = false;
            for (Spot& s : spots)
                if (glm::length(eng::Vec2(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f) -
                                s.centre) < s.radius) {
                    ++s.changed;
                    near = true;
                }
            if (!near) ++stray;
        }
    EXPECT_EQ(stray, 0) << "pixels changed away from every mark";
    int holePixels = 0, bloodPixels = 0;
    for (const Spot& s : spots) (s.blood ? bloodPixels : holePixels) += s.changed;
    EXPECT_GT(holePixels, 3) << "the hole does not show";
    EXPECT_GT(bloodPixels, 20) << "the blood does not show";
}

TEST_F(ShotMarks, WithTheBloodSwitchOffOnlyTheHoleIsPainted) {
    Load("marks_area");
    auto* decals = engine->world().FindObjectOfType<BulletDecals>();
    ASSERT_NE(decals, nullptr);
    ASSERT_TRUE(TapStart());
    Character::useBlood = false;
    ASSERT_NE(FireStraight(), nullptr);
    ASSERT_TRUE(RunUntil([&] { return decals->holesPainted > 0; }, 60 * 20));
    engine->RunFrames(30);
    EXPECT_TRUE(Happened("kill"));
    EXPECT_EQ(decals->splatsPainted, 0);
    EXPECT_EQ(decals->holesPainted, 1);
}

}  // namespace
}  // namespace integration
