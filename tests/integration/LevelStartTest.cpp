// The start of a level in the real game scene: the play control starts the stage under the brand-logo
// transition (the gunner is placed at the spawn point while the screen is covered, then the level runs), the
// idle stage goes a second later, and the first press of the level takes the tutorial caption away; the
// stage's finger-path hint walks its tutorial points.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/User.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "integration/PlayedLevel.h"
#include "levels/IdleStage.h"
#include "levels/Stage.h"
#include "shooting/PlayerGunner.h"
#include "shooting/SmartBullet.h"
#include "ui/UIManager.h"
#include "ui/UITutorial.h"

namespace integration {
namespace {

class LevelStart : public PlayedLevel {};

TEST_F(LevelStart, ThePlayControlStartsTheStageUnderTheLogoAndTheFirstPressHidesTheCaption) {
    Load("one_area");
    IdleStage* idle = engine->world().FindObjectOfType<IdleStage>();
    ASSERT_NE(idle, nullptr);
    ASSERT_FALSE(IdleStage::skipIdleStage) << "a first try, not a retry";
    Stage* stage = Stage::actualStage.get();
    ASSERT_NE(stage, nullptr);
    ASSERT_NE(stage->spawnPoint.get(), nullptr);

    ASSERT_TRUE(TapStart()) << "the play control did not start the level";
    const auto ran = Events("onGameRunned");
    ASSERT_EQ(ran.size(), 1u);
    auto* gunner = Player::GetInstance<PlayerGunner>();
    ASSERT_NE(gunner, nullptr);
    EXPECT_LT(glm::distance(gunner->transform().position(), stage->spawnPoint->position()), 0.05f)
        << "the gunner stands at the spawn point";
    EXPECT_TRUE(gunner->isPlayerEngaged)
        << "engaged until an area releases it (the spawn lies in area 1's entry)";
    EXPECT_TRUE(idle->gameObject().activeSelf()) << "the idle stage is hidden only a second later";
    const double ranAt = ran.front().at("realtime").get<double>();
    ASSERT_TRUE(RunUntil([&] { return !idle->gameObject().activeSelf(); }, 120));
    // The idle stage goes 1 s of real time after the tap; the level ran once the logo had faded in over the
    // screen (0.15 s after the tap), not in the frame of the tap.
    EXPECT_NEAR(engine->time().realtimeSinceStartup() - ranAt, 1.0 - 0.15, 0.03);

    // The caption shows from the start of the level until the first press.
    UITutorial* tutorial = UIManager::GetModule<UITutorial>();
    ASSERT_NE(tutorial, nullptr);
    EXPECT_TRUE(stage->waitingForTutorialPress());
    EXPECT_TRUE(tutorial->isShown());
    ASSERT_NE(FireStraight(), nullptr);
    EXPECT_FALSE(stage->waitingForTutorialPress()) << "the press of the shot ended the wait";
}

TEST_F(LevelStart, TheFingerPathHintWalksTheTutorialPointsOverAndOver) {
    Load("one_area");
    ASSERT_TRUE(TapStart());
    Stage* stage = Stage::actualStage.get();
    ASSERT_NE(stage, nullptr);
    UITutorial* tutorial = UIManager::GetModule<UITutorial>();
    ASSERT_NE(tutorial, nullptr);
    eng::RectTransform* finger = tutorial->pathCursor.get();
    ASSERT_NE(finger, nullptr);
    // Three points on the floor in front of the gunner, in view of the "Game" camera.
    for (eng::Vec3 p :
         {eng::Vec3{-2.0f, 0.0f, 6.0f}, eng::Vec3{2.0f, 0.0f, 8.0f}, eng::Vec3{-1.0f, 0.0f, 10.0f}}) {
        eng::GameObject* point = engine->world().CreateGameObject("Path point", &stage->transform());
        point->transform().SetPosition(p);
        stage->tutorialPathPoints.emplace_back(&point->transform());
    }
    stage->RunTutorial();
    EXPECT_TRUE(tutorial->isAnyTutorialRunning());
    const eng::Vec2 start = finger->anchoredPosition;
    // The finger walks away from the first point's place on the screen and comes back to it loop after loop.
    float farthest = 0.0f;
    int returns = 0;
    bool away = false;
    for (int i = 0; i < 60 * 8; ++i) {
        engine->Tick();
        const float d = glm::distance(finger->anchoredPosition, start);
        farthest = std::max(farthest, d);
        if (d > 50.0f) away = true;
        if (away && d < 15.0f) {
            ++returns;
            away = false;
        }
    }
    EXPECT_GT(farthest, 100.0f) << "the finger walks the path across the screen";
    EXPECT_GE(returns, 2) << "and starts it again from the first point";
}

}  // namespace
}  // namespace integration
