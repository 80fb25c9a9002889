// Where a press began decides what it may click: a finger already down (a tap to fire, a steering drag) when
// the fail screen comes up, or landing on SKIP LEVEL in the instant it grows in under it, presses nothing and
// starts no video; a deliberate press on the shown button does.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Canvas.h"
#include "ui/UIFailed.h"
#include "ui/UIGame.h"
#include "ui/director/DirectorTestSupport.h"

namespace {

using director_test::DirectorTest;

class PressOrigin : public DirectorTest {
protected:
    // Level 2 running, its head-up display up.
    void SetUp() override {
        DirectorTest::SetUp();
        StartGame(2);
        User::instance->RunGame();
        RealSeconds(0.5);
        failed = Module<UIFailed>();
        ASSERT_NE(failed, nullptr);
        // Where SKIP LEVEL will be: the screen laid out once, then put away again.
        failed->gameObject().SetActive(true);
        RealSeconds(1.0);
        skip = Centre(failed->skipButton.get());
        failed->gameObject().SetActive(false);
        Frames(1);
    }
    // A widget's centre, bottom-left pixels as the pointer script takes them.
    eng::Vec2 Centre(eng::Component* widget) {
        auto* ui = engine->GetModule<eng::UiSystem>();
        ui->Layout();
        const eng::ClipRectF r = widget->GetComponent<eng::RectTransform>()->ScreenBounds();
        return engine->GetModule<eng::Input>()->FromTopLeft({r.x + r.width * 0.5f, r.y + r.height * 0.5f});
    }
    uint64_t NextFrame() const { return engine->time().frameCount() + 1; }
    // Whether the skip button can be touched at its centre yet (it grows in from nothing).
    bool SkipUnderCentre() {
        auto* ui = engine->GetModule<eng::UiSystem>();
        eng::Graphic* hit = ui->Raycast(engine->GetModule<eng::Input>()->ToTopLeft(skip));
        for (eng::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
            if (&t->gameObject() == &failed->skipButton->gameObject()) return true;
        return false;
    }
    void FreshTapOnSkip() {
        const uint64_t f = NextFrame();
        pointer->At(f).Press(skip);
        pointer->At(f + 1).Release(skip);
        Frames(3);
    }
    UIFailed* failed = nullptr;
    eng::Vec2 skip{0.0f};
    const std::vector<std::string> kSkipVideo{"ad_rewarded_skip_level"};
};

// The finger that fired (or steers) is still down when the level fails; the fail screen comes up under it
// and the finger lifts over SKIP LEVEL.
TEST_F(PressOrigin, AFingerDownBeforeTheFailScreenAppearsDoesNotPressSkip) {
    ads->reward = false;  // a video, had one started, would leave the screen up
    pointer->At(NextFrame()).Press(skip);
    Frames(2);
    User::instance->Fail();
    RealSeconds(2.5);  // the screen and both buttons are fully in
    ASSERT_TRUE(failed->isShown());
    ASSERT_TRUE(SkipUnderCentre());
    pointer->At(NextFrame()).Release(skip);
    Frames(3);
    EXPECT_TRUE(ads->rewardedVideos.empty()) << "no video without a press on its button";
    EXPECT_TRUE(failed->isShown());

    FreshTapOnSkip();
    EXPECT_EQ(ads->rewardedVideos, kSkipVideo) << "a fresh press and release on SKIP LEVEL";
}

// The player taps again to fire just as the fail screen grows in: the press lands on SKIP LEVEL in the
// instant it appears under the finger.
TEST_F(PressOrigin, ATapLandingAsSkipAppearsDoesNotPressIt) {
    ads->reward = false;
    User::instance->Fail();
    ASSERT_TRUE(RunUntil([&] { return failed->isShown() && SkipUnderCentre(); }, 3.0));
    const uint64_t f = NextFrame();
    pointer->At(f).Press(skip);
    pointer->At(f + 6).Release(skip);  // a tap of a tenth of a second
    Frames(8);
    EXPECT_TRUE(ads->rewardedVideos.empty()) << "the tap was aimed at the level, not at the button";

    RealSeconds(1.0);
    FreshTapOnSkip();
    EXPECT_EQ(ads->rewardedVideos, kSkipVideo);
}

}  // namespace
