// The head-up display's bullets and area slots, and the tutorial overlay's hints, on the shipped templates.
#include <gtest/gtest.h>

#include "engine/core/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "levels/PuzzleArea.h"
#include "ui/UIGame.h"
#include "ui/UITutorial.h"
#include "ui/director/DirectorTestSupport.h"

namespace {

using director_test::DirectorTest;

// Base fixture of the HUD suites. SetUp starts level 1, sets the game running and waits half a
// second of real time, so each test begins with the HUD in play and acts on it through `hud`.
class Hud : public DirectorTest {
protected:
    UIGame* hud = nullptr;
    void SetUp() override {
        DirectorTest::SetUp();
        StartGame(1);
        User::instance->RunGame();
        hud = Module<UIGame>();
        // A fatal failure in SetUp makes gtest skip the test body, so the tests use `hud` without
        // checking it again.
        ASSERT_NE(hud, nullptr);
        RealSeconds(0.5);
    }
    // Active images among `images`, once the pops have finished.
    static int Active(const std::vector<eng::UiImage*>& images) {
        int n = 0;
        // Each active image adds 1. A null pointer stops at the first test and adds 0.
        for (eng::UiImage* i : images) n += i && i->gameObject().activeSelf();
        return n;
    }
    // Raw pointers in the HUD's own order, in the form Active() takes.
    std::vector<eng::UiImage*> Bullets() const {
        std::vector<eng::UiImage*> v;
        for (auto& b : hud->bullets) v.push_back(b.get());
        return v;
    }
};

// `count` goes into SetBulletsCount and `shown` is how many images must then be active: 10 is cut
// to the five images there are, and -1 counts as 0.
struct BulletCase {
    int count;
    int shown;
};

class HudBullets : public Hud, public ::testing::WithParamInterface<BulletCase> {};

TEST_P(HudBullets, ShowsTheFirstCountImagesClampedToTheirNumber) {
    ASSERT_EQ(hud->bullets.size(), 5u) << "the shipped HUD has five bullet images";
    // Starting from three makes each case a real change: 0, 1 and -1 have to take images away, 5
    // and 10 have to add some.
    hud->SetBulletsCount(3);
    RealSeconds(0.5);
    hud->SetBulletsCount(GetParam().count);
    RealSeconds(0.5);  // the pops run 0.35 s on real time
    EXPECT_EQ(Active(Bullets()), GetParam().shown);
    // Full scale shows that the pop has finished and not stopped part way. Only the images that
    // should be visible are measured.
    for (int i = 0; i < GetParam().shown; ++i)
        EXPECT_NEAR(hud->bullets[size_t(i)]->transform().localScale().x, 1.0f, 1e-4f) << "image " << i;
}

INSTANTIATE_TEST_SUITE_P(Counts, HudBullets,
                         ::testing::Values(BulletCase{0, 0}, BulletCase{1, 1}, BulletCase{5, 5},
                                           BulletCase{10, 5}, BulletCase{-1, 0}));

TEST_F(Hud, BulletPopsKeepTheirPaceInSlowMotion) {
    hud->SetBulletsCount(5);
    RealSeconds(0.5);
    // At this scale the 0.4 s waited below is only 0.02 s of game time, so a 0.35 s pop driven by
    // game time would have barely begun and the image would still be active.
    TimeManager::SetTimescale(0.05f);
    hud->SetBulletsCount(4);
    RealSeconds(0.4);
    // Going from five to four takes away the last image, index 4.
    EXPECT_FALSE(hud->bullets[4]->gameObject().activeSelf());
}

TEST_F(Hud, SlotsPastTheStageAreasDisappearAndTheFirstPassedOnesFill) {
    ASSERT_EQ(hud->subStages.size(), 5u);
    hud->SetSubstagePassed(3, 3);
    RealSeconds(0.5);
    // The second call lowers the passed count, so the third slot has to lose the fill that the
    // first call gave it. Slots 0 to 2 stay active and only 0 and 1 are filled.
    hud->SetSubstagePassed(2, 3);
    RealSeconds(0.5);
    for (size_t i = 0; i < 5; ++i) {
        const UIGame::SubstageSlot& slot = hud->subStages[i];
        EXPECT_EQ(slot.subStageMain->gameObject().activeSelf(), i < 3) << "slot " << i;
        EXPECT_EQ(slot.subStageFill->gameObject().activeSelf(), i < 2) << "fill " << i;
    }
}

TEST_F(Hud, ThePassedSlotsStayCentredUnderTheLevelLabel) {
    hud->SetSubstagePassed(0, 1);
    RealSeconds(0.5);
    auto* ui = engine->GetModule<eng::UiSystem>();
    // Laid out just before the bounds are read, so they reflect the slots that are active now.
    ui->Layout();
    const eng::ClipRectF slot =
        hud->subStages[0].subStageMain->GetComponent<eng::RectTransform>()->ScreenBounds();
    EXPECT_NEAR(slot.x + slot.width / 2, kScreenW / 2, 1.0f)
        << "a one-area level shows its one slot in the middle";
}

// One way for the replay to end. `event` is raised only when `skipButton` is false, and `name`
// becomes the test's suffix.
struct ReplayEndCase {
    const char* name;
    bool skipButton;  // the player taps skip, else the area's event ends it
    const char* event;
};

class ReplayBanner : public Hud, public ::testing::WithParamInterface<ReplayEndCase> {};

TEST_P(ReplayBanner, ShowsDuringTheReplayAndLeavesWhenItEnds) {
    const ReplayEndCase c = GetParam();
    auto* area = engine->world().CreateGameObject("Area")->AddComponent<PuzzleArea>();
    // The same event ends the replay in one of the cases. Raised before ShowReplay, it must not
    // count against the banner that opens next.
    PuzzleArea::onAnyAreaEvent.Raise(*area, PuzzleArea::kOnAreaTurnEnd);  // the winning turn's own end
    hud->ShowReplay();
    RealSeconds(0.5);
    ASSERT_TRUE(hud->isReplayShown());
    EXPECT_FLOAT_EQ(hud->replay->alpha, 1.0f);
    // A turn's start is not an end: the banner has to ignore it, or it would vanish as soon as the
    // replay began.
    PuzzleArea::onAnyAreaEvent.Raise(*area, PuzzleArea::kOnAreaTurnStart);  // the replayed turn begins
    EXPECT_TRUE(hud->isReplayShown());
    TimeManager::SetTimescale(0.2f);  // the replay runs in slow motion
    if (c.skipButton)
        ASSERT_TRUE(Tap(hud->replaySkipButton.get()));
    else
        PuzzleArea::onAnyAreaEvent.Raise(*area, std::string_view(c.event));
    // The flag is read without waiting for the fade. The object itself gets kPopTime plus a small
    // margin before it must be inactive.
    EXPECT_FALSE(hud->isReplayShown());
    RealSeconds(UIGame::kPopTime + 0.05);
    EXPECT_FALSE(hud->replay->gameObject().activeSelf()) << "faded out on real time";
    // Time still runs at 0.2 here, so the fade-in has 0.1 s of game time but 0.5 s of real time.
    // Alpha must climb back to 1 after the earlier fade-out.
    hud->ShowReplay();  // the next area's replay brings it back
    RealSeconds(0.5);
    EXPECT_TRUE(hud->isReplayShown());
    EXPECT_FLOAT_EQ(hud->replay->alpha, 1.0f);
}

// The last argument names each run after its case. gtest needs these names to be unique and made
// of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Ends, ReplayBanner,
                         ::testing::Values(ReplayEndCase{"TheReplayedTurnEnds", false, "onAreaTurnEnd"},
                                           ReplayEndCase{"TheNextAreaStarts", false, "onAreaStarted"},
                                           ReplayEndCase{"ThePlayerSkips", true, ""}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(Hud, TheLevelLabelShowsTheCurrentLevel) {
    ASSERT_TRUE(hud->levelText);
    EXPECT_EQ(hud->levelText->text, "LEVEL 1");
}

// Base fixture of the tutorial suites. Unlike Hud it does not call RunGame, so the start screen is
// still up. It shows the module and waits half a second, and the tests then call the hints on it
// directly.
class Tutorial : public DirectorTest {
protected:
    UITutorial* tutorial = nullptr;
    void SetUp() override {
        DirectorTest::SetUp();
        StartGame(1);
        tutorial = Module<UITutorial>();
        ASSERT_NE(tutorial, nullptr);
        tutorial->Show();
        RealSeconds(0.5);
    }
};

TEST_F(Tutorial, HideAllBeforeAnyHintDoesNothing) {
    ASSERT_TRUE(tutorial->gameObject().activeSelf());
    tutorial->HideAll();
    RealSeconds(0.5);
    EXPECT_TRUE(tutorial->gameObject().activeSelf()) << "no fade, no deactivation";
    // The comparison is exact, so even a fade that had only just begun would fail it.
    EXPECT_EQ(tutorial->GetComponent<eng::CanvasGroup>()->alpha, 1.0f);
}

TEST_F(Tutorial, TheCaptionPulsesUntilHideAllFadesTheModuleOut) {
    tutorial->ShowTutorialText(std::string("DRAG TO AIM"));
    EXPECT_TRUE(tutorial->isAnyTutorialRunning());
    ASSERT_TRUE(tutorial->tutorialText);
    EXPECT_EQ(tutorial->tutorialText->text, "DRAG TO AIM");
    EXPECT_TRUE(tutorial->tutorialGroup->gameObject().activeSelf());
    RealSeconds(0.3);
    EXPECT_GT(tutorial->tutorialText->transform().localScale().x, 1.01f) << "the caption pulses";

    tutorial->ShowTutorialText();  // no text keeps the caption
    EXPECT_EQ(tutorial->tutorialText->text, "DRAG TO AIM");

    tutorial->HideAll();
    // HideAll works in two steps: the running state ends within the call, while the objects stay
    // active until the fade is over. Code that asks isAnyTutorialRunning gets false during the
    // fade.
    EXPECT_FALSE(tutorial->isAnyTutorialRunning()) << "idle at once";
    EXPECT_TRUE(tutorial->gameObject().activeSelf()) << "the fade-out runs first";
    RealSeconds(0.5);
    EXPECT_FALSE(tutorial->gameObject().activeSelf());
    // activeSelf reads the group's own switch, not its parent's, so the caption stays off when the
    // module is shown again.
    EXPECT_FALSE(tutorial->tutorialGroup->gameObject().activeSelf());
}

// The hints leave as fast in bullet time as at full speed: HideAll's fade-out and the figure-eight's fade-in
// run on real time.
class TutorialInSlowMotion : public Tutorial, public ::testing::WithParamInterface<float> {};

TEST_P(TutorialInSlowMotion, TheSteeringHintFadesInAndOutOnRealTime) {
    TimeManager::SetTimescale(GetParam());
    tutorial->InfinityCursor();
    // At scale 0.2 this is 0.08 s of game time, too short for a 0.35 s fade unless it runs on real
    // time.
    RealSeconds(0.4);
    EXPECT_GT(tutorial->infinityGroup->alpha, 0.99f) << "faded in after 0.35 s of real time";
    tutorial->HideAll();
    RealSeconds(UITutorial::kHideFade * 0.5);
    const float half = tutorial->GetComponent<eng::CanvasGroup>()->alpha;
    EXPECT_GT(half, 0.0f);
    // A linear fade would stand at about 0.5 here, so the bound also expects a curve that drops
    // faster at first.
    EXPECT_LT(half, 0.5f) << "past half way through its fade after half the fade's real time";
    RealSeconds(UITutorial::kHideFade * 0.5 + 0.05);
    EXPECT_FALSE(tutorial->gameObject().activeSelf()) << "gone after kHideFade of real time";
    EXPECT_FALSE(tutorial->infinityGroup->gameObject().activeSelf());
}

// The same real-time limits hold at full speed and at a fifth of it.
INSTANTIATE_TEST_SUITE_P(TimeScales, TutorialInSlowMotion, ::testing::Values(1.0f, 0.2f));

// `hideOnClick` is the module's switch, `hidden` whether the hint must have stopped after the tap.
struct TapCase {
    bool hideOnClick;
    bool hidden;
};

class TutorialTap : public Tutorial, public ::testing::WithParamInterface<TapCase> {};

TEST_P(TutorialTap, ATapHidesTheHintsOnlyWhenTheModuleIsSetTo) {
    tutorial->hideOnClick = GetParam().hideOnClick;
    tutorial->ClickAnimatation();
    Frames(1);
    // The press is set for the next frame and the release for the one after, so the two frames run
    // below play the whole tap.
    const uint64_t f = engine->time().frameCount() + 1;
    pointer->At(f).Press({540.0f, 900.0f});
    pointer->At(f + 1).Release({540.0f, 900.0f});
    eng::log::Capture quiet;  // the tap also lands on the start screen, which has no idle stage to start here
    Frames(2);
    // No wait for the fade is needed, because HideAll clears the running state at once.
    EXPECT_EQ(tutorial->isAnyTutorialRunning(), !GetParam().hidden);
}

INSTANTIATE_TEST_SUITE_P(Switch, TutorialTap, ::testing::Values(TapCase{true, true}, TapCase{false, false}));

TEST_F(Tutorial, AnEmptyPathShowsNothingAndPointsAreTurnedIntoCanvasPoints) {
    std::vector<eng::Vec3> none;
    // An empty list and a null pointer are both accepted and must leave the module idle with its
    // cursor canvas off.
    tutorial->ShowFingerPath(&none);
    tutorial->ShowFingerPath(nullptr);
    EXPECT_FALSE(tutorial->isAnyTutorialRunning());
    EXPECT_FALSE(tutorial->pathCursorCanvas->gameObject().activeSelf());

    std::vector<eng::Vec3> points{{0.0f, 0.0f, 5.0f}, {1.0f, 0.0f, 5.0f}, {1.0f, 1.0f, 5.0f}};
    // The points are converted in place: each z goes from 5 to 0 and x and y become canvas
    // coordinates. A caller that still needs the world points has to keep a copy.
    tutorial->ShowFingerPath(&points);
    EXPECT_TRUE(tutorial->isAnyTutorialRunning());
    EXPECT_TRUE(tutorial->pathCursorCanvas->gameObject().activeSelf());
    for (const eng::Vec3& p : points) EXPECT_EQ(p.z, 0.0f) << "the caller's array holds canvas points";
    // Read before any frame runs, so the call itself must put the finger on the first converted
    // point.
    const eng::Vec2 start = tutorial->pathCursor->anchoredPosition;
    EXPECT_EQ(start, (eng::Vec2{points[0].x, points[0].y}));
    RealSeconds(0.3);
    EXPECT_NE(tutorial->pathCursor->anchoredPosition, start) << "the finger walks the path";
}

TEST_F(Tutorial, ASecondOneWaySwipeStartsAgainFromItsFixedPlace) {
    tutorial->SwipeOneDirection(true, "SWIPE");
    RealSeconds(0.6);
    eng::RectTransform* finger = tutorial->cursorSwipe.get();
    ASSERT_NE(finger, nullptr);
    EXPECT_GT(finger->anchoredPosition.x, -150.0f) << "moving";
    tutorial->SwipeOneDirection(false, "");
    // No frame has passed since the call, so the finger was placed here directly, wherever the
    // first swipe had carried it.
    EXPECT_EQ(finger->anchoredPosition, (eng::Vec2{150.0f, 18.0f}));
    EXPECT_EQ(tutorial->tutorTextSwipe->text, "SWIPE") << "an empty caption keeps the last one";
}

TEST_F(Tutorial, TheFigureEightRunsOnRealTimeInSlowMotionRoundBothLoopsBackToItsStart) {
    TimeManager::SetTimescale(0.2f);  // the hint shows while the bullet flies in slow motion
    eng::RectTransform* finger = tutorial->infinityCursor.get();
    ASSERT_NE(finger, nullptr);
    // Taken before the hint starts. The offsets below are measured from here and divided by
    // infinityScale, so the limits are in the figure's own units, not in canvas units.
    const eng::Vec2 start = finger->anchoredPosition;
    tutorial->InfinityCursor();
    EXPECT_TRUE(tutorial->isAnyTutorialRunning());
    EXPECT_TRUE(tutorial->infinityGroup->gameObject().activeSelf());
    // A loop is about 4.5 offset units long, 2 units a second on real time whatever the game's time
    // scale: in 3 s the finger has been round both loops of the figure and come near its start again.
    float left = 0.0f, right = 0.0f, closestLate = 1e9f;
    // The loop ticks frame by frame instead of using RealSeconds, so the extremes are gathered
    // from every frame.
    const double started = RealNow();
    while (RealNow() < started + 3.0) {
        engine->Tick();
        const eng::Vec2 d = (finger->anchoredPosition - start) / tutorial->infinityScale;
        left = std::min(left, d.x);
        right = std::max(right, d.x);
        // The finger is also near its start at the beginning, so the first 1.5 s are left out. A
        // 4.5 unit loop at 2 units a second closes after about 2.25 s, inside the window that
        // counts.
        if (RealNow() > started + 1.5) closestLate = std::min(closestLate, glm::length(d));
    }
    EXPECT_LT(closestLate, 0.1f) << "the loop closes at its start";
    EXPECT_LT(left, -1.1f) << "the loop further left";
    EXPECT_GT(right, 0.2f) << "the small loop right of the start";
    EXPECT_GT(tutorial->infinityGroup->alpha, 0.99f) << "faded in on real time";

    tutorial->HideAll();
    RealSeconds(UITutorial::kHideFade + 0.05);  // the module's fade-out runs on real time
    EXPECT_EQ(finger->anchoredPosition, UITutorial::kInfinityRest) << "back at its rest place once hidden";
    EXPECT_FALSE(tutorial->infinityGroup->gameObject().activeSelf());
    const eng::Vec2 rest = finger->anchoredPosition;
    RealSeconds(0.5);
    EXPECT_EQ(finger->anchoredPosition, rest) << "the loop is stopped";
}

TEST_F(Tutorial, TheTwoWaySwipeStopsWithHideAllAndASecondCallReplacesTheFirst) {
    eng::RectTransform* finger = tutorial->cursorSwipe.get();
    ASSERT_NE(finger, nullptr);
    tutorial->SwipeAnimation(true);
    RealSeconds(0.5);
    EXPECT_LT(finger->anchoredPosition.x, -20.0f) << "the first stroke goes left";
    tutorial->SwipeAnimation(true);  // starts the loop again from its beginning
    // Counted from the second call. Had the first loop survived, it would be half a second ahead
    // and both would move the same finger.
    RealSeconds(2.2 + 0.5);
    EXPECT_GT(finger->anchoredPosition.x, 20.0f) << "one loop only: at 2.7 s the second stroke goes right";
    tutorial->HideAll();
    RealSeconds(0.5);
    // The module is shown again so that a still finger proves the loop has ended, not that it
    // merely rests while its module is hidden.
    tutorial->Show();
    const eng::Vec2 stopped = finger->anchoredPosition;
    RealSeconds(1.0);
    EXPECT_EQ(finger->anchoredPosition, stopped) << "hidden, the swipe no longer runs";
}

}  // namespace
