// The drawn aiming hint played headless through the scripted pointer: the held finger draws over the floor
// while the gunner stands ready, the release fires, and the stroke stays on screen as the hint while the
// bullet flies; once the level is over nothing of it is left. Drawing never starts during the flight.
#include <gtest/gtest.h>

#include "engine/input/Input.h"
#include "engine/scene/World.h"
#include "engine/ui/UiSystem.h"
#include "integration/PlayedLevel.h"
#include "levels/PuzzleArea.h"
#include "shooting/CurvedLineRenderer.h"
#include "shooting/DrawManager.h"
#include "shooting/Gun.h"
#include "shooting/PathHint.h"
#include "shooting/PlayerGunner.h"
#include "shooting/SmartBullet.h"

namespace integration {
namespace {

constexpr int kLevelFrames = 60 * 90;

class DrawnPath : public PlayedLevel {
protected:
    PathHint* Hint() const {
        auto found = engine->world().FindObjectsOfType<PathHint>(true);
        return found.empty() ? nullptr : found.front();
    }
    size_t HintPoints() const {
        PathHint* h = Hint();
        CurvedLineRenderer* line = h ? h->hintLine.get() : nullptr;
        if (!line) return 0;
        line->GetPoints();
        return line->linePositions.size();
    }
    SmartBullet* Bullet() const {
        auto* gunner = Player::GetInstance<PlayerGunner>();
        Gun* gun = gunner ? gunner->currentGun.get() : nullptr;
        return gun ? gun->currentShell() : nullptr;
    }
    bool Ready() const {
        auto* gunner = Player::GetInstance<PlayerGunner>();
        PuzzleArea* area = gunner ? gunner->currentArea.get() : nullptr;
        return area && area->areaEnabled() && !area->settling() && gunner->enableShooting &&
               !gunner->isShooting && !Bullet();
    }
    // A stroke from the lower middle of the view up and to the right over `frames` frames, then lifted.
    void Stroke(int frames) {
        const eng::Vec2 size = engine->GetModule<eng::Input>()->screenSize();
        const eng::Vec2 from{size.x * 0.5f, size.y * 0.5f}, to{size.x * 0.56f, size.y * 0.75f};
        const uint64_t next = engine->time().frameCount() + 1;
        pointer->At(next).Press(from);
        for (int i = 1; i <= frames; ++i)
            pointer->At(next + static_cast<uint64_t>(i))
                .MoveTo(from + (to - from) * (static_cast<float>(i) / frames));
        pointer->At(next + static_cast<uint64_t>(frames) + 1).Release();
    }
};

TEST_F(DrawnPath, TheStrokeDrawnBeforeTheShotStaysWhileTheBulletFlies) {
    Load("drawn_path");
    ASSERT_TRUE(TapStart());
    ASSERT_TRUE(RunUntil([&] { return Ready(); }, kLevelFrames)) << "the gunner never stood ready";
    ASSERT_NE(Hint(), nullptr);
    ASSERT_NE(DrawManager::instance, nullptr);
    EXPECT_TRUE(DrawManager::instance->drawEnabled);

    // The input may swallow the level's first release: stroke again until one fires.
    SmartBullet* bullet = nullptr;
    for (int attempt = 0; attempt < 3 && !bullet; ++attempt) {
        Stroke(20);
        RunUntil([&] { return pointer->finished(); }, 60);
        RunUntil([&] { return Bullet() != nullptr; }, 60);
        bullet = Bullet();
    }
    ASSERT_NE(bullet, nullptr) << "no stroke's release fired";
    EXPECT_TRUE(Happened("sound")) << "drawing plays its sound";
    EXPECT_TRUE(Hint()->showing());
    EXPECT_GE(HintPoints(), 3u) << "the anchor and the drawn points";
    EXPECT_FALSE(DrawManager::instance->drawEnabled) << "the flight keeps the finger for steering";

    // A drag during the flight steers; it draws nothing.
    DrawManager::instance->drawedLine->GetPoints();
    Drag({40.0f, 0.0f}, 10);
    RunUntil([&] { return pointer->finished(); }, 30);
    DrawManager::instance->drawedLine->GetPoints();
    EXPECT_TRUE(DrawManager::instance->drawedLine->linePositions.empty());

    ASSERT_TRUE(RunUntil([&] { return !Bullet(); }, kLevelFrames));
    RunUntil([&] { return false; }, 2);
    EXPECT_FALSE(Hint()->showing()) << "the flight is over";
    EXPECT_EQ(HintPoints(), 0u);
}

}  // namespace
}  // namespace integration
