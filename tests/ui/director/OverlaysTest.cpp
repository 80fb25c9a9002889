// The screens that lie over the game: the brand transition (the iris closes over the whole window, in any
// window shape, and opens clear of it), the pause menu opened by the application's pause, the on-screen
// joystick and the debug screen, driven through the shipped interface as the game drives them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>

#include "engine/audio/AudioListener.h"
#include "engine/render/Image.h"
#include "engine/scene/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/UiImage.h"
#include "levels/Kiosk.h"
#include "levels/ShopStage.h"
#include "shooting/PlayerGunner.h"
#include "ui/UIDebug.h"
#include "ui/UIGame.h"
#include "ui/UIHome.h"
#include "ui/UIInput.h"
#include "ui/UIStart.h"
#include "ui/UITransition.h"
#include "ui/director/DirectorTestSupport.h"

namespace {

using director_test::DirectorTest;

float EngineTimeScale() {
    return eng::Engine::Current().time().timeScale();
}

// Walks from the transform up to the root and multiplies the alpha of the canvas groups it meets,
// so nested fades compound: 0.5 inside 0.5 gives 0.25. A null transform, or a chain without
// groups, gives 1.
float GroupAlpha(const eng::Transform* t) {
    float a = 1.0f;
    for (; t; t = t->parent())
        if (auto* g = t->gameObject().GetComponent<eng::CanvasGroup>()) a *= g->alpha;
    return a;
}

// One window shape in pixels. The name becomes the suffix of the test's name, so it has to keep to
// letters, digits and underscores.
struct Window {
    const char* name;
    int width, height;
};

// Starts the game first and changes the window afterwards, so the transition has to fit a size it
// was not started with. The tests then judge the result by sampling pixels through PointsWhere and
// Coverage instead of trusting the transition's own state.
class BrandTransition : public DirectorTest, public ::testing::WithParamInterface<Window> {
protected:
    UITransition* transition = nullptr;

    void SetUp() override {
        DirectorTest::SetUp();
        StartGame(1);
        RealSeconds(1.0);  // the opening fade is gone
        const Window w = GetParam();
        // The interface and the input hold the window size separately, so both get the same
        // numbers. PointsWhere later reads its grid size back from the interface.
        engine->GetModule<eng::UiSystem>()->SetScreenSize(w.width, w.height, 1.0f);
        engine->GetModule<eng::Input>()->SetScreenSize(eng::Vec2{float(w.width), float(w.height)});
        transition = Module<UITransition>();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // transition and its three parts without checking them again.
        ASSERT_NE(transition, nullptr);
        ASSERT_TRUE(transition->brandGroup && transition->brandBackground && transition->brandIcon);
    }

    // How much the transition's pictures hide of the window point `p` (top-left pixels): the most opaque
    // of its images there, each read from its own picture where it has one.
    static float Coverage(UITransition& t, eng::Vec2 p) {
        float covered = 0.0f;
        for (eng::UiImage* image : t.brandGroup->gameObject().GetComponentsInChildren<eng::UiImage>(false)) {
            auto* rect = image->GetComponent<eng::RectTransform>();
            eng::Vec2 local;
            if (!rect || !image->gameObject().activeInHierarchy() || !rect->ScreenToLocal(p, local)) continue;
            const eng::UiRect& r = rect->rect();
            // Turns the point into a fraction of the rectangle: 0 at the minimum corner, 1 at the
            // maximum. Anything outside 0 to 1 is beyond this image and adds no cover.
            const eng::Vec2 uv = (local - r.min()) / r.size();
            if (uv.x < 0 || uv.y < 0 || uv.x > 1 || uv.y > 1) continue;
            // The tint's alpha and the fades of the groups above are combined here; an image
            // without a sprite picture counts with this value over its whole rectangle.
            float a = image->finalColor().a * GroupAlpha(&image->transform());
            if (image->sprite && image->sprite->image) {
                const eng::Sprite& s = *image->sprite;
                const int x = std::clamp(s.x + int(uv.x * s.width), s.x, s.x + s.width - 1);
                // Fractions grow upwards while picture rows grow downwards, hence the flip. For a
                // sprite at row 20 with height 100, the top edge gives row 20; the bottom edge
                // gives 120, which the clamp brings back to 119, the sprite's last row.
                const int y = std::clamp(s.y + int((1.0f - uv.y) * s.height), s.y, s.y + s.height - 1);
                a *= s.image->GetPixel(x, y).a;
            }
            // Takes the strongest single image and does not blend them: two layers of 0.6 count as
            // 0.6, not 0.84. A point therefore passes as hidden only if one image alone is nearly
            // opaque there.
            covered = std::max(covered, a);
        }
        return covered;
    }

    // Window points (a 13 × 13 grid, edges included) whose coverage fails `ok`.
    std::string PointsWhere(const std::function<bool(float)>& bad) {
        auto* ui = engine->GetModule<eng::UiSystem>();
        // Lays the interface out again before measuring, because the tests change scales directly
        // and the rectangles must reflect that.
        ui->Layout();
        const eng::Vec2 size = ui->screenSize();
        std::ostringstream out;
        for (int i = 0; i <= 12; ++i)
            for (int j = 0; j <= 12; ++j) {
                // The last grid step would land one pixel outside the window, so it is pulled
                // back: at a width of 1080, step 1 is x = 90 and step 12 is 1079 instead of 1080.
                const eng::Vec2 p{std::min(size.x * i / 12.0f, size.x - 1),
                                  std::min(size.y * j / 12.0f, size.y - 1)};
                const float c = Coverage(*transition, p);
                if (bad(c)) out << "(" << p.x << ", " << p.y << ") " << c << "; ";
            }
        return out.str();
    }
};

// Checks both ends of the movement. The closed end is reached by running the real animation up to
// its callback; the open end is set by hand, because the finished animation switches the group off
// and would leave nothing to measure.
TEST_P(BrandTransition, ClosedTheIrisAndTheLogoHideTheWholeWindowAndOpenedItsHoleHoldsIt) {
    bool closed = false;
    transition->BrandLogoIn(0.25f, 0.3f, true, [&] { closed = true; });
    ASSERT_TRUE(RunUntil([&] { return closed; }, 1.0));
    RealSeconds(0.4);  // the logo's bounce is over
    // An empty string means no grid point failed. On a failure the string lists each bad point
    // with its coverage, which shows where the gap is.
    EXPECT_EQ(PointsWhere([](float c) { return c < 0.99f; }), "") << "points of the game still showing";

    // Opened all the way (the moment before the group is switched off): nothing of the window is hidden.
    transition->brandBackground->transform().SetLocalScale(eng::Vec3{UITransition::kOpenScale});
    // The logo has to be taken out by hand as well, or Coverage would still count its pixels as
    // hiding the window.
    transition->brandIcon->color.a = 0.0f;
    EXPECT_EQ(PointsWhere([](float c) { return c > 0.01f; }), "") << "points hidden by the open iris";
}

// Follows one run by the clock. The swap comes 0.25 s after the start; 0.45 s later the 0.5 s
// delay is still running; at 0.60 s the shape has begun to grow; at 1.10 s the group is off.
TEST_P(BrandTransition, InOutSwapsTheLevelOnlyOnceClosedAndOpensItsDelayLater) {
    eng::Transform& background = transition->brandBackground->transform();
    // A negative time stands for "not swapped yet"; the wait below ends as soon as the callback
    // stores a real one.
    double swappedAt = -1.0;
    float scaleAtSwap = 0.0f;
    const double startedAt = RealNow();
    transition->BrandLogoInOut(0.25f, 0.3f, 0.5f, true, [&] {
        swappedAt = RealNow();
        // The scale is recorded inside the callback, at the very moment of the swap, so frames
        // that run afterwards cannot change what is compared.
        scaleAtSwap = background.localScale().x;
    });
    ASSERT_TRUE(RunUntil([&] { return swappedAt >= 0.0; }, 1.0));
    EXPECT_NEAR(swappedAt - startedAt, 0.25, 0.02);
    EXPECT_FLOAT_EQ(scaleAtSwap, 1.0f) << "the swap waits for the shape to close fully";
    RealSeconds(0.45);
    EXPECT_FLOAT_EQ(background.localScale().x, 1.0f) << "still closed during the delay";
    RealSeconds(0.15);
    EXPECT_GT(background.localScale().x, 1.0f) << "opening after the delay";
    RealSeconds(0.5);
    EXPECT_FALSE(transition->brandGroup->gameObject().activeInHierarchy());
}

// Width to height runs from 0.45 (1080x2400) through 0.56 and 1.78 to 2.37 (2560x1080), so a shape
// that covers only portrait or only landscape windows fails in one of them.
INSTANTIATE_TEST_SUITE_P(Windows, BrandTransition,
                         ::testing::Values(Window{"Phone1080x1920", 1080, 1920},
                                           Window{"TallPhone1080x2400", 1080, 2400},
                                           Window{"Desktop1920x1080", 1920, 1080},
                                           Window{"UltraWide2560x1080", 2560, 1080}),
                         [](const auto& param) { return std::string(param.param.name); });

class Overlays : public DirectorTest {
protected:
    // Pointer scripts are keyed by frame number. The key goes down in the next frame and up in the
    // one after, and running two frames plays both, so the press is complete on return.
    void KeyPress(eng::Key key) {
        const uint64_t frame = engine->time().frameCount() + 1;
        pointer->At(frame).KeyDown(key);
        pointer->At(frame + 1).KeyUp(key);
        Frames(2);
    }
};

// One combination of conditions at the moment the application is paused. The first three flags set
// the scene and the last says whether the menu must be up afterwards.
struct PauseCase {
    const char* name;
    bool running;
    bool advertPlaying;
    bool showOnResume;
    bool menuOpens;
};

class ApplicationPause : public Overlays, public ::testing::WithParamInterface<PauseCase> {};

// The advert is closed only after the application has resumed, so it is still open at the moment
// the menu would have to decide. Closing it earlier would turn that case into an ordinary pause.
TEST_P(ApplicationPause, OpensThePauseMenuOnlyOverARunningLevelWithoutAnAdvert) {
    const PauseCase c = GetParam();
    StartGame(2);
    UIHome::showOnApplicationResume = c.showOnResume;
    if (c.running) User::instance->RunGame();
    RealSeconds(0.5);
    if (c.advertPlaying) {
        Core::Advertisement::AdvertisingAdapter::ShowInterstitialAd("ad_interstitial_level_restarted");
        ASSERT_TRUE(ads->interstitialOpen());
    }
    engine->SetApplicationPaused(true);
    Frames(1);
    engine->SetApplicationPaused(false);
    if (c.advertPlaying) ads->CloseInterstitial();
    RealSeconds(1.0);
    ASSERT_EQ(Shown<UIHome>(), c.menuOpens);
    // Where the menu must stay shut, the game must not be left paused either, as there would be no
    // resume button to release it. The rest of the test needs the menu, so these cases end here.
    if (!c.menuOpens) {
        EXPECT_FALSE(User::instance->gameIsPaused());
        return;
    }
    EXPECT_TRUE(User::instance->gameIsPaused());
    EXPECT_EQ(EngineTimeScale(), 0.0f) << "the level stands still behind the menu";
    ASSERT_TRUE(Tap(Module<UIHome>()->resumeButton.get()));
    RealSeconds(0.5);
    EXPECT_FALSE(Shown<UIHome>());
    EXPECT_FALSE(User::instance->gameIsPaused());
    EXPECT_EQ(EngineTimeScale(), 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Cases, ApplicationPause,
                         ::testing::Values(PauseCase{"DuringTheLevel", true, false, true, true},
                                           PauseCase{"OnTheStartScreen", false, false, true, false},
                                           PauseCase{"DuringAnAdvert", true, true, true, false},
                                           PauseCase{"SwitchedOff", true, false, false, false}),
                         [](const auto& param) { return std::string(param.param.name); });

// The shop stage and its kiosk sit below the interface and never name a screen: the flight to the shop
// stage takes the head-up display away and keeps the pause menu shut, and the kiosk's close lets the menu
// open again.
TEST_F(Overlays, TheFlightToTheShopStageHidesTheHudAndKeepsThePauseMenuShutUntilTheKioskCloses) {
    StartGame(2);
    User::instance->RunGame();
    RealSeconds(0.5);
    ASSERT_TRUE(Shown<UIGame>());
    eng::World& w = engine->world();
    auto* gunner = w.CreateGameObject("Gunner")->AddComponent<PlayerGunner>();
    auto* shopStage = w.CreateGameObject("Shop Stage")->AddComponent<ShopStage>();
    shopStage->TransitPlayer(gunner);
    RealSeconds(0.5);
    EXPECT_FALSE(Shown<UIGame>()) << "the flight is watched without the HUD";
    EXPECT_FALSE(UIHome::showOnApplicationResume);
    // Repeats the pause and resume that open the menu in a running level, this time during the
    // flight, so the closed menu is the result of the flag and not of an untried path.
    engine->SetApplicationPaused(true);
    Frames(1);
    engine->SetApplicationPaused(false);
    RealSeconds(1.0);
    EXPECT_FALSE(Shown<UIHome>()) << "no pause menu during the flight";

    // The kiosk is created bare and closed directly. The check follows without running a frame, so
    // ExitKiosk itself must set the flag back.
    w.CreateGameObject("Kiosk")->AddComponent<Kiosk>()->ExitKiosk();
    EXPECT_TRUE(UIHome::showOnApplicationResume) << "once the kiosk closes the menu may open again";
}

TEST_F(Overlays, TheJoystickAppearsUnderTheFingerFollowsTheDirectionAndFadesBackOnRealTime) {
    StartGame(1);
    User::instance->RunGame();
    RealSeconds(0.5);
    UIInput* input = Module<UIInput>();
    ASSERT_NE(input, nullptr);
    ASSERT_TRUE(input->joystick && input->joystickCanvas);
    eng::RectTransform* knob = input->joystick.get();
    eng::CanvasGroup* group = input->joystickCanvas.get();
    EXPECT_TRUE(input->isHidden);
    EXPECT_FALSE(group->gameObject().activeSelf());

    // Its pictures: a see-through base with an opaque rim, a knob solid in the middle; corners clear.
    auto* base = group->GetComponent<eng::UiImage>();
    auto* knobImage = knob->GetComponent<eng::UiImage>();
    ASSERT_TRUE(base && base->sprite && knobImage && knobImage->sprite);
    const eng::Image& basePx = *base->sprite->image;
    const eng::Image& knobPx = *knobImage->sprite->image;
    const int n = UIInput::kPictureSize;
    EXPECT_EQ(basePx.GetPixel(2, 2).a, 0.0f);
    EXPECT_LT(basePx.GetPixel(n / 2, n / 2).a, 0.5f);
    // Samples 118 pixels to the right of the centre, on the rim. The centre must stay below half
    // opaque while this point is above 0.8.
    EXPECT_GT(basePx.GetPixel(n / 2 + 118, n / 2).a, 0.8f);
    EXPECT_EQ(knobPx.GetPixel(2, 2).a, 0.0f);
    EXPECT_GT(knobPx.GetPixel(n / 2, n / 2).a, 0.9f);

    // Makes the two clocks tell apart: at a scale of 0.2, the 0.35 s wait below is only 0.07 s of
    // game time, so a fade running on game time would not have finished.
    TimeManager::SetTimescale(0.2f);  // the finger steers in slow motion
    // An offset that is not zero, so that a zero direction which recentred the knob would show up
    // in the check below.
    knob->anchoredPosition = eng::Vec2{7.0f, 7.0f};
    const eng::Vec2 finger = engine->GetModule<eng::Input>()->FromTopLeft({300.0f, 1500.0f});
    pointer->At(engine->time().frameCount() + 1).Press(finger);
    Frames(1);
    input->MoveJoystick(eng::Vec2{0.0f});
    EXPECT_FALSE(input->isHidden);
    EXPECT_TRUE(group->gameObject().activeSelf());
    const eng::Vec2 expected = UIManager::instance->ScreenToCanvasPoint(finger);
    auto* groupRect = group->GetComponent<eng::RectTransform>();
    EXPECT_NEAR(groupRect->anchoredPosition.x, expected.x, 0.5f);
    EXPECT_NEAR(groupRect->anchoredPosition.y, expected.y, 0.5f);
    EXPECT_EQ(knob->anchoredPosition, (eng::Vec2{7.0f, 7.0f})) << "no direction yet: the knob stays";
    RealSeconds(0.35);
    EXPECT_FLOAT_EQ(group->alpha, 1.0f) << "faded in on real time";

    // The direction has length 1 and the knob lands at (30, -40), 50 units out. The way back is
    // measured against that distance.
    input->MoveJoystick(eng::Vec2{0.6f, -0.8f});
    EXPECT_NEAR(knob->anchoredPosition.x, 30.0f, 1e-4f);
    EXPECT_NEAR(knob->anchoredPosition.y, -40.0f, 1e-4f);

    input->FadeJoystick();
    // The flag changes with the call itself, while the picture is still on its way out; the group
    // is found switched off after the 0.4 s waited below.
    EXPECT_TRUE(input->isHidden);
    RealSeconds(0.15);
    EXPECT_GT(glm::length(knob->anchoredPosition), 1.0f);
    // After 0.15 s the knob must have left its 50 units and not yet reached the centre, which
    // rules out both a jump and a fade that never starts.
    EXPECT_LT(glm::length(knob->anchoredPosition), 49.0f) << "half-way back";
    RealSeconds(0.25);
    EXPECT_NEAR(glm::length(knob->anchoredPosition), 0.0f, 1e-3f);
    EXPECT_FALSE(group->gameObject().activeSelf());
    input->FadeJoystick();  // hidden already: nothing happens
    EXPECT_FALSE(group->gameObject().activeSelf());
}

TEST_F(Overlays, TheGrayscaleButtonSwitchesTheCameraAndTheDebugKeyHidesTheInterfaceOnlyWhileALevelRuns) {
    StartGame(1);
    UIDebug* debug = Module<UIDebug>();
    ASSERT_NE(debug, nullptr);
    debug->Show();
    RealSeconds(1.0);
    // The pointer is kept from before the first tap, so both taps are judged on the same camera
    // even while it is disabled.
    eng::Camera* camera = eng::Camera::main();
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(debug->grayscaleButton && debug->BlackAndWhiteGroup);
    ASSERT_TRUE(Tap(debug->grayscaleButton.get())) << "the button is where the developer touches";
    EXPECT_TRUE(debug->grayscaleEnabled);
    EXPECT_FALSE(camera->enabled()) << "the scene's main camera is off under the black-and-white group";
    EXPECT_TRUE(debug->BlackAndWhiteGroup->activeSelf());
    ASSERT_TRUE(Tap(debug->grayscaleButton.get()));
    EXPECT_FALSE(debug->grayscaleEnabled);
    EXPECT_TRUE(camera->enabled());
    EXPECT_FALSE(debug->BlackAndWhiteGroup->activeSelf());

    // Reads the group on the screen's own object and needs one to be there; groups further up are
    // not multiplied in.
    auto alpha = [](UIScreen* s) { return s->GetComponent<eng::CanvasGroup>()->alpha; };

    // First press, with the level not yet started: it must leave both the flag and the start
    // screen alone. The same key is pressed again once the level runs.
    KeyPress(eng::kDebugKey);
    EXPECT_FALSE(debug->UIHiden) << "no level runs yet";
    EXPECT_FLOAT_EQ(alpha(Module<UIStart>()), 1.0f);

    User::instance->RunGame();
    RealSeconds(0.5);
    KeyPress(eng::kDebugKey);
    EXPECT_TRUE(debug->UIHiden);
    EXPECT_FLOAT_EQ(alpha(Module<UIGame>()), 0.0f);
    EXPECT_FLOAT_EQ(alpha(debug), 0.0f);
    auto* ui = engine->GetModule<eng::UiSystem>();
    Frames(1);
    // A frame and a fresh layout come before the touch query, so it is answered from the hidden
    // state. Alpha 0 alone would not prove that the pause button has stopped catching touches.
    ui->Layout();
    const eng::ClipRectF pause =
        Module<UIGame>()->pauseButton->GetComponent<eng::RectTransform>()->ScreenBounds();
    EXPECT_FALSE(ui->IsPointerOverUI({pause.x + pause.width / 2, pause.y + pause.height / 2}))
        << "the hidden display takes no touches";
    KeyPress(eng::kDebugKey);
    EXPECT_FALSE(debug->UIHiden);
    EXPECT_FLOAT_EQ(alpha(Module<UIGame>()), 1.0f);
}

}  // namespace
