// The level sits below the interface and never names a screen: the stage, its areas and the gunner tell the
// head-up display what happens through class-wide events, which the display subscribes to when it is
// created, before any level exists. Played headless, a level of two areas shows one marker per area, fills
// the first once that area is passed, and shows an area's one bullet until the shot spends it.
#include <gtest/gtest.h>

#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/ui/UiImage.h"
#include "integration/PlayedLevel.h"
#include "levels/PuzzleArea.h"
#include "ui/UIGame.h"
#include "ui/UIManager.h"

namespace integration {
namespace {

constexpr int kLevelFrames = 60 * 90;
// Longer than a pop of the display's images (UIGame::kPopTime of real time).
constexpr int kPopFrames = 30;

class LevelHud : public PlayedLevel {
protected:
    PuzzleArea* Area(const std::string& name) const {
        for (PuzzleArea* a : engine->world().FindObjectsOfType<PuzzleArea>(true))
            if (a->gameObject().name() == name) return a;
        return nullptr;
    }
    static bool Active(const eng::WeakRef<eng::UiImage>& image) {
        return image && image->gameObject().activeSelf();
    }
    static int Markers(const UIGame& hud) {
        int n = 0;
        for (const auto& slot : hud.subStages) n += Active(slot.subStageMain) ? 1 : 0;
        return n;
    }
    static int PassedMarkers(const UIGame& hud) {
        int n = 0;
        for (const auto& slot : hud.subStages) n += Active(slot.subStageFill) ? 1 : 0;
        return n;
    }
    static int Bullets(const UIGame& hud) {
        int n = 0;
        for (const auto& b : hud.bullets) n += Active(b) ? 1 : 0;
        return n;
    }
    void Settle() {
        RunUntil([] { return false; }, kPopFrames);
    }
};

TEST_F(LevelHud, TheDisplayFollowsTheStageItsAreasAndTheGunnersBullet) {
    Load("two_areas");
    ASSERT_TRUE(TapStart());
    UIGame* hud = UIManager::GetModule<UIGame>();
    ASSERT_NE(hud, nullptr);
    ASSERT_GT(hud->subStages.size(), 2u) << "the display has more slots than the level has areas";
    PuzzleArea* first = Area("Area 1");
    ASSERT_NE(first, nullptr);
    Settle();
    EXPECT_EQ(Markers(*hud), 2) << "one marker per area of the stage";
    EXPECT_EQ(PassedMarkers(*hud), 0);

    ASSERT_TRUE(RunUntil([&] { return first->areaEnabled(); }, kLevelFrames)) << "the first area never began";
    Settle();
    EXPECT_EQ(Bullets(*hud), 1) << "the area hands the gunner one bullet";

    ASSERT_NE(FireStraight(), nullptr) << "the first area's shot did not fire";
    Settle();
    EXPECT_EQ(Bullets(*hud), 0) << "the shot spent it";
    ASSERT_TRUE(RunUntil([&] { return first->areaFinished(); }, kLevelFrames))
        << "the first area never finished";
    EXPECT_EQ(PassedMarkers(*hud), 1) << "the first area's marker fills";
    EXPECT_EQ(Markers(*hud), 2);
}

}  // namespace
}  // namespace integration
