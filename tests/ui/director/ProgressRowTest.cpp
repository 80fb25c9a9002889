// The reusable progress row: laying out the points, the current point's blink, completing the current
// point, the next one taking over 1 s later and the slider following at half a row per second, all on real
// time (the row animates while the game stands still).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/render/Image.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "support/EngineTest.h"
#include "ui/UIProgress.h"

namespace {

// Each call makes a separate small white sprite, so the tests can tell which picture a point shows
// by comparing sprites, not pixels.
eng::SpritePtr Picture(const char* name) {
    return eng::Sprite::FromImage(std::make_shared<eng::Image>(4, 4, eng::Color::White()), name);
}

// Builds a row by hand without the game's scene, so the timing depends on nothing but the row, the
// tween manager and the engine's clock.
class ProgressRow : public testing_support::EngineTest {
protected:
    UIProgress* row = nullptr;
    // Holder i is the parent of point i and icon i. The world owns the objects; these pointers
    // serve only for checks.
    std::vector<eng::GameObject*> holders;
    eng::SpritePtr current = Picture("current"), complete = Picture("complete"), done = Picture("done icon");
    std::vector<eng::SpritePtr> icons{Picture("icon 0"), Picture("icon 1"), Picture("icon 2"),
                                      Picture("icon 3")};

    void SetUp() override {
        // Added before the row is built, because the row's animations run through this module.
        engine.AddModule<eng::TweenManager>();
        // With game time stopped, an animation that followed it would never move, and the timed
        // checks would fail.
        engine.time().SetTimeScale(0.0f);  // the game stands still behind the row
        eng::GameObject* go = world().CreateGameObject("Row");
        row = go->AddComponent<UIProgress>();
        // Five points are built while the tests use rows of at most four, so the surplus one shows
        // whether the row respects its length.
        for (int i = 0; i < 5; ++i) {
            eng::GameObject* holder =
                world().CreateGameObject("Holder" + std::to_string(i), &go->transform());
            auto* point =
                world().CreateGameObject("Point", &holder->transform())->AddComponent<eng::UiImage>();
            auto* icon = world().CreateGameObject("Icon", &holder->transform())->AddComponent<eng::UiImage>();
            // The position in this list is the point's number, so the order must match that of
            // holders.
            row->points.push_back({eng::WeakRef<eng::UiImage>(point), eng::WeakRef<eng::UiImage>(icon)});
            holders.push_back(holder);
        }
        row->currentSprite = current;
        row->completeSprite = complete;
        row->completeIcon = done;
        row->completeScale = 0.8f;
        row->progressSlider =
            world().CreateGameObject("Slider", &go->transform())->AddComponent<eng::Slider>();
        row->progressText = world().CreateGameObject("Text", &go->transform())->AddComponent<eng::Text>();
    }

    // Both helpers dereference the stored reference unchecked; the index has to lie between 0 and
    // 4.
    eng::UiImage& Point(int i) { return *row->points[size_t(i)].progressPoint; }
    eng::UiImage& Icon(int i) { return *row->points[size_t(i)].progressPointIcon; }
};

TEST_F(ProgressRow, InitializeShowsTheRowsPointsThePassedOnesDoneAndTheCurrentOneBlinking) {
    // Positions count from 0: 2 of 4 means that points 0 and 1 are passed, 2 is current and 3 is
    // still to come.
    row->Initialize(2, 4, &icons);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(holders[size_t(i)]->activeSelf(), i < 4) << "holder " << i;
    // Alpha tells passed and current points from coming ones: 0, 1 and 2 are opaque, 3 is
    // transparent. Point 4 is left out, since its holder is off.
    for (int i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(Point(i).color.a, i <= 2 ? 1.0f : 0.0f) << "point " << i;
    EXPECT_EQ(Icon(0).sprite, done);
    EXPECT_EQ(Icon(1).sprite, done);
    EXPECT_FLOAT_EQ(Icon(1).transform().localScale().x, 0.8f);
    EXPECT_EQ(Icon(2).sprite, icons[2]) << "the current point keeps its own icon";
    EXPECT_EQ(Icon(3).sprite, icons[3]);
    EXPECT_EQ(Point(2).sprite, current);
    // Two completed points of four give 2 / 4 = 0.5, which the slider and the text must show
    // without any animation.
    EXPECT_FLOAT_EQ(row->CurrentProgress(), 0.5f);
    EXPECT_FLOAT_EQ(row->progressSlider->value, 0.5f);
    EXPECT_EQ(row->progressText->text, "50%");

    RealSeconds(0.6);
    EXPECT_NEAR(Point(2).color.a, 0.5f, 0.05f) << "half-way through its 1.2 s fade, on real time";
    EXPECT_NEAR(holders[2]->transform().localScale().x, 1.35f, 0.01f);
    // At 1.2 s in total the fade reaches 0; at 1.8 s it is half-way again on its way back.
    RealSeconds(0.6);
    EXPECT_NEAR(Point(2).color.a, 0.0f, 0.05f);
    RealSeconds(0.6);
    EXPECT_NEAR(Point(2).color.a, 0.5f, 0.05f) << "back and forth without end";
}

TEST_F(ProgressRow, ProgressToNextCompletesTheCurrentPointAndTheNextTakesOverOneSecondLater) {
    row->Initialize(2, 4, &icons);
    // Lets the blink get under way, so the step has to interrupt a running animation and not a
    // fresh one.
    RealSeconds(0.3);
    row->ProgressToNext(true);
    // The count moves on at once, while currentPoint stays on the old point until the next one
    // takes over.
    EXPECT_EQ(row->currentProgress, 3);
    EXPECT_EQ(row->currentPoint, 2);
    EXPECT_EQ(Point(2).sprite, complete);
    EXPECT_FLOAT_EQ(holders[2]->transform().localScale().x, 1.0f) << "the old current point stops pulsing";
    RealSeconds(0.15);
    EXPECT_NEAR(Point(2).color.a, 1.0f, 1e-3f) << "faded in from transparent";
    // At half a row per second, 0.15 s add 0.075, so the slider stands near 0.575 on its way from
    // 0.5 to 0.75.
    EXPECT_NEAR(row->progressSlider->value, 0.5f + 0.5f * 0.15f, 0.03f)
        << "the slider moves half a row per second";
    // The remaining quarter of a row takes 0.5 s, so at 0.6 s in total the slider has arrived.
    RealSeconds(0.45);
    EXPECT_NEAR(row->progressSlider->value, 0.75f, 1e-3f);
    EXPECT_EQ(row->progressText->text, "75%");
    EXPECT_EQ(Icon(2).sprite, done) << "the icon shrank and came back as done";
    EXPECT_EQ(Point(3).sprite, nullptr) << "the next point waits its second";
    // Brings the total to 1.05 s, just past the handover at one second.
    RealSeconds(0.45);
    EXPECT_EQ(Point(3).sprite, current);
    RealSeconds(0.6);
    EXPECT_NEAR(holders[3]->transform().localScale().x, 1.1f, 0.01f);
    EXPECT_NEAR(Icon(2).transform().localScale().x, 0.8f, 1e-3f);

    // Progress goes from 3 to 4 of 4. The argument false leaves the slider where it was, although
    // CurrentProgress already counts the step.
    row->ProgressToNext(false);  // the last point: none follows
    EXPECT_FLOAT_EQ(row->CurrentProgress(), 1.0f);
    EXPECT_NEAR(row->progressSlider->value, 0.75f, 1e-3f) << "without the slider this time";
    // Longer than the handover second, so a wrongly scheduled next point would have appeared by
    // now.
    RealSeconds(1.2);
    EXPECT_EQ(Point(4).sprite, nullptr) << "the fifth point is not part of a four-point row";
}

TEST_F(ProgressRow, ARowWithoutPointsMeasuresNoProgress) {
    // A length of 0 must not lead to a division by zero, and with no points the icon list may be
    // null.
    row->Initialize(0, 0, nullptr);
    EXPECT_FLOAT_EQ(row->CurrentProgress(), 0.0f);
    EXPECT_EQ(row->progressText->text, "0%");
    for (eng::GameObject* h : holders) EXPECT_FALSE(h->activeSelf());
}

}  // namespace
