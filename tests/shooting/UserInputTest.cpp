// UserInput: the eight pointer events stepped frame by frame through a real Input module, a real physics
// world for the ray casts and an orthographic UI camera for the relative positions.
#include "shooting/UserInput.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <ostream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "core/User.h"
#include "engine/assets/Assets.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/input/Input.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Camera.h"
#include "engine/render/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/World.h"
#include "shooting/CameraManager.h"
#include "shooting/RegisterUserInputTypes.h"
#include "support/EngineTest.h"

namespace {

using eng::Vec2;

// SetUp builds the ray mask from this single layer, so a box on it can be hit and a box on
// kTargetLayer + 1 cannot. The shipped settings are also checked for containing it, so changing
// the number affects that test too.
constexpr int kTargetLayer = 9;
// The UI camera shows 10 units over the screen's 960 pixels: 96 pixels a unit, the centre at (270, 480).
constexpr float kPixelsPerUnit = 96.0f;
const Vec2 kCentre{270.0f, 480.0f};

// Records what the component asks of the joystick picture instead of drawing it. SetUp hands it
// out through joystickViewSource, and the tests compare the number of moves with the number of
// held joystick events.
class RecordingJoystickView : public IInputJoystickView {
public:
    std::vector<Vec2> moves;
    int fades = 0;
    void MoveJoystick(Vec2 direction) override { moves.push_back(direction); }
    void FadeJoystick() override { ++fades; }
};

// Wires a UserInput to real modules and steps it one frame at a time. The camera and joystick
// hooks are static and their lambdas capture this fixture, so they must be set in SetUp and
// dropped in TearDown. Tests change tuning, overUI or the hooks between frames and then read the
// log.
class TouchInput : public testing_support::EngineTest {
protected:
    eng::Input& input = engine.AddModule<eng::Input>();
    eng::PhysicsWorld& physics = engine.AddModule<eng::PhysicsWorld>();
    std::shared_ptr<UserInputSettings> tuning = std::make_shared<UserInputSettings>();
    User* user = nullptr;
    UserInput* ui = nullptr;
    eng::Camera* mainCam = nullptr;
    eng::Camera* uiCam = nullptr;
    // Answers every UI hit test through the lambda given to SetUiHitTest. It is captured by
    // reference through this, so a test can flip it in the middle of a touch and the next hit test
    // sees the new value.
    bool overUI = false;
    std::vector<std::string> log;
    RecordingJoystickView view;

    void SetUp() override {
        eng::Screen::ResetToDefault();
        // The size must agree with kCentre, which is half of it, and with kPixelsPerUnit. If one
        // changes alone, At() no longer gives the pixels of the UI units it is asked for.
        input.SetScreenSize({540.0f, 960.0f});
        input.SetUiHitTest([this](Vec2) { return overUI; });
        tuning->inputLayerMask = eng::LayerMask::Layer(kTargetLayer);

        eng::GameObject* camGo = world().CreateGameObject("Main Camera");
        camGo->transform().SetPosition({0.0f, 0.0f, -10.0f});
        mainCam = camGo->AddComponent<eng::Camera>();
        eng::GameObject* uiGo = world().CreateGameObject("UI Camera");
        uiGo->transform().SetPosition({3.0f, 2.0f, -20.0f});  // off the origin: local space must be used
        uiCam = uiGo->AddComponent<eng::Camera>();
        uiCam->orthographic = true;
        // The orthographic size is half the visible height, so 5 shows 10 units over 960 pixels,
        // which is where the 96 pixels a unit come from.
        uiCam->orthographicSize = 5.0f;
        UserInput::mainCameraSource = [this] { return mainCam; };
        UserInput::uiCameraSource = [this] { return uiCam; };
        UserInput::joystickViewSource = [this] { return &view; };

        user = world().CreateGameObject("Hub")->AddComponent<User>();
        ui = world().CreateGameObject("Input")->AddComponent<UserInput>();
        ui->settings = eng::AssetRef<UserInputSettings>("test/UserInputSettings", tuning);
        Frames(1);  // the hub's start-up frame
        // Events are raised only while the game is running, so without this call the tests would
        // see an empty log. It comes after the frame that starts the hub.
        user->RunGame();
    }
    // Both the hub pointer and the hooks are static and would outlive this test. The hooks would
    // keep a pointer to a destroyed fixture, and the hub pointer would name an object of a world
    // that is gone.
    void TearDown() override {
        User::instance = nullptr;
        UserInput::ResetHooks();
    }

    // Screen pixels of a point given in UI units from the screen centre.
    static Vec2 At(float ux, float uy) { return kCentre + Vec2(ux, uy) * kPixelsPerUnit; }
    // Queues the event and then runs one frame to read it. Each helper therefore stands for one
    // frame, and the lines logged after it are those of that frame. Tests that need several events
    // in one frame push them on input directly.
    void Press(Vec2 p) {
        input.PushPointerDown(p);
        Frames(1);
    }
    void MoveTo(Vec2 p) {
        input.PushPointerMove(p);
        Frames(1);
    }
    // Takes no position: the finger is lifted where it already is, so the release adds no movement
    // to the drag or the swipe.
    void Release() {
        input.PushPointerUpHere();
        Frames(1);
    }

    // Makes a cube centred on pos, with size as its full edge: size 4 at the origin spans -2 to 2
    // on each axis. The larger box is used where the ray must still hit after the pointer has
    // moved half a unit.
    eng::GameObject* Box(const eng::Vec3& pos, int layer, float size = 1.0f) {
        eng::GameObject* g = world().CreateGameObject("Box");
        g->transform().SetPosition(pos);
        g->SetLayer(layer);
        g->AddComponent<eng::BoxCollider>()->SetSize(eng::Vec3(size));
        return g;
    }
    static std::string Str(bool b) { return b ? "true" : "false"; }
    // Gives each of the eight events a subscriber that writes one line to the shared log, so the
    // order of the lines is the order in which the events were raised. The joystick and drag
    // vectors are dropped here; tests that care about them subscribe on their own.
    void SubscribeAll() {
        ui->onTapRaycast.Subscribe([this](bool b, eng::RaycastHit h) {
            log.push_back("tapRay " + Str(b) + (h.collider ? " hit" : " none"));
        });
        ui->onHoldRaycast.Subscribe([this](bool b, eng::RaycastHit h) {
            log.push_back("holdRay " + Str(b) + (h.collider ? " hit" : " none"));
        });
        ui->onTap.Subscribe([this] { log.push_back("tap"); });
        ui->onTapHold.Subscribe([this] { log.push_back("hold"); });
        ui->onTapRelease.Subscribe([this] { log.push_back("release"); });
        ui->onSwipe.Subscribe([this](bool right) { log.push_back("swipe " + Str(right)); });
        ui->onJoystick.Subscribe([this](bool b, Vec2) { log.push_back("joystick " + Str(b)); });
        ui->onDrag.Subscribe([this](bool b, Vec2) { log.push_back("drag " + Str(b)); });
    }
    // Hands over the lines and leaves the log empty, so each check sees only what was raised since
    // the previous one. Call it without a check to discard lines.
    std::vector<std::string> Take() { return std::exchange(log, {}); }
};

using Lines = std::vector<std::string>;

// The pointer is pushed to pixel (414, 288), which is 270 + 1.5 * 96 and 480 - 2 * 96. The camera
// stands at (3, 2), so an answer in world space would be (4.5, 0) and would fail here.
TEST_F(TouchInput, RelativePositionIsInTheUiCamerasLocalUnits) {
    input.PushPointerMove(At(1.5f, -2.0f));
    Frames(1);
    const Vec2 p = ui->GetRelativeMousePosition();
    EXPECT_NEAR(p.x, 1.5f, 1e-3f);
    EXPECT_NEAR(p.y, -2.0f, 1e-3f);
}

// The log pins both which kinds belong to a frame and their order within it. Tap and tap ray
// belong to the press frame alone, hold and hold ray repeat on each held frame, and the release
// frame adds the swipe, true because the finger went half a unit to the right.
TEST_F(TouchInput, EveryKindRaisesInItsFixedOrderOverAWholeTouch) {
    Box({0.0f, 0.0f, 0.0f}, kTargetLayer, 4.0f);
    SubscribeAll();
    Frames(1);
    EXPECT_EQ(Take(), (Lines{"joystick false", "drag false"}));  // finger up: decaying outputs every frame
    Press(kCentre);
    EXPECT_EQ(Take(),
              (Lines{"tapRay true hit", "holdRay true hit", "tap", "hold", "joystick true", "drag true"}));
    MoveTo(At(0.5f, 0.0f));
    EXPECT_EQ(Take(), (Lines{"holdRay true hit", "hold", "joystick true", "drag true"}));
    Release();
    EXPECT_EQ(Take(), (Lines{"tapRay false none", "holdRay false none", "release", "swipe true",
                             "joystick false", "drag false"}));
    Frames(2);
    EXPECT_EQ(Take(), (Lines{"joystick false", "drag false", "joystick false", "drag false"}));
}

TEST_F(TouchInput, ATouchOverAButtonFiresNothingButStillEndsTheRayCasts) {
    Box({0.0f, 0.0f, 0.0f}, kTargetLayer);
    SubscribeAll();
    // Joystick and drag raise a false event on frames with the finger up, over a button as well,
    // so their loggers are removed to keep the release check to the ray casts.
    ui->onJoystick.Clear();
    ui->onDrag.Clear();
    overUI = true;
    Press(kCentre);
    MoveTo(At(1.0f, 0.0f));
    EXPECT_EQ(Take(), Lines{});
    Release();
    EXPECT_EQ(Take(), (Lines{"tapRay false none", "holdRay false none"}));
}

TEST_F(TouchInput, AReleaseOffTheButtonIsAReleaseButAPressOnItStartsNoSwipe) {
    SubscribeAll();
    ui->onJoystick.Clear();
    ui->onDrag.Clear();
    ui->onSwipe.Clear();
    // Clear has just removed the logging subscriber, and a kind without any subscriber may not do
    // its work. The empty one lets the two field checks below show that the press over the button
    // really was refused.
    ui->onSwipe.Subscribe([](bool) {});  // keeps the swipe kind running without logging
    overUI = true;
    Press(At(-1.0f, 0.0f));
    EXPECT_EQ(ui->swipeLastInputPosition, eng::Vec3(0.0f)) << "no swipe start over UI";
    EXPECT_EQ(ui->touchTime, 0.0f);
    overUI = false;
    // The finger is now off the button but already down, so this frame is a hold and not a tap.
    // There is no hold ray line because this test has no box to hit.
    MoveTo(At(1.0f, 0.0f));
    EXPECT_EQ(Take(), Lines{"hold"});
    Release();
    EXPECT_EQ(Take(), (Lines{"tapRay false none", "holdRay false none", "release"}));
}

// A press whose ray finds no collider raises nothing, so a listener never gets true without a hit.
// The release raises false with an empty hit whether or not the press raised anything.
TEST_F(TouchInput, ARayThatHitsNothingRaisesOnlyTheReleaseEvent) {
    Box({0.0f, 0.0f, 0.0f}, kTargetLayer + 1);  // on a layer outside inputLayerMask
    std::vector<std::pair<bool, bool>> events;  // (pressed, hit something)
    ui->onTapRaycast.Subscribe(
        [&](bool b, eng::RaycastHit h) { events.emplace_back(b, h.collider != nullptr); });
    Press(kCentre);
    EXPECT_TRUE(events.empty());
    Release();
    EXPECT_EQ(events, (std::vector<std::pair<bool, bool>>{{false, false}}));
}

// The ray runs along x = 0 and the box begins at x = 1, so a ray without thickness passes it by.
// With a radius of 1.2 the sphere reaches x = 1.2 and touches the box. The settings are changed
// between two touches, which also shows that the radius is read again for each press.
TEST_F(TouchInput, TheAutoTargetRadiusSweepsASphereThatCatchesANearMiss) {
    eng::GameObject* box = Box({1.5f, 0.0f, 0.0f}, kTargetLayer);  // its near face spans x 1..2
    std::vector<eng::RaycastHit> hits;
    ui->onTapRaycast.Subscribe([&](bool b, eng::RaycastHit h) {
        // Release events carry false and no collider, so they are left out to keep the count to
        // real hits.
        if (b) hits.push_back(h);
    });
    Press(kCentre);
    Release();
    EXPECT_TRUE(hits.empty()) << "a thin ray down the middle misses the box";
    tuning->TapAutoTargetRadius = 1.2f;
    Press(kCentre);
    Release();
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(&hits[0].collider->gameObject(), box);
    EXPECT_GT(hits[0].distance, 0.0f);
}

// One flick and the swipes it should raise: an empty list for none, otherwise one entry that is
// true for right and false for left.
struct SwipeCase {
    const char* name;
    float dx;        // UI units moved between press and release
    int heldFrames;  // frames between press and release at 60 frames a second
    std::vector<bool> expected;
};

// GoogleTest finds this by argument lookup and prints the case name in its messages. Without it
// the struct would be shown as raw bytes.
void PrintTo(const SwipeCase& c, std::ostream* os) {
    *os << c.name;
}

class Swipes : public TouchInput, public testing::WithParamInterface<SwipeCase> {};

// The move is queued once and read by the first held frame; the rest hold the finger still to use
// up time. At 60 frames a second, 5 frames are about 0.08 s, 53 about 0.88 s and 65 about 1.08 s,
// which puts the last two on either side of a one second limit.
TEST_P(Swipes, QuickFlicksOfMoreThanAFifthOfAUnitSwipe) {
    const SwipeCase& c = GetParam();
    std::vector<bool> got;
    ui->onSwipe.Subscribe([&](bool right) { got.push_back(right); });
    Press(At(0.0f, 0.0f));
    input.PushPointerMove(At(c.dx, 0.3f));  // a little vertical wobble does not matter
    Frames(c.heldFrames);
    Release();
    EXPECT_EQ(got, c.expected);
}

// Distance and time are varied apart: 0.15 units fails on length although it is quick, and 65
// frames fails on time although 0.5 units is long enough.
INSTANTIATE_TEST_SUITE_P(
    TouchInput, Swipes,
    testing::Values(SwipeCase{"Right", 0.5f, 5, {true}}, SwipeCase{"Left", -0.5f, 5, {false}},
                    SwipeCase{"TooShort", 0.15f, 5, {}}, SwipeCase{"AlmostASecond", 0.5f, 53, {true}},
                    SwipeCase{"TooSlow", 0.5f, 65, {}}),
    [](const testing::TestParamInfo<SwipeCase>& i) { return std::string(i.param.name); });

// Each event kind on its own over one touch (a frame up, the press, a held move of half a unit to the right,
// the release), once away from the interface and once with the whole touch over a button. Only the kind under
// test has a subscriber, so this also shows that a kind does its work without the others running.
struct KindCase {
    const char* name;
    // A plain function pointer, so the lambdas in the table must not capture anything. They get
    // the component and the log as arguments, and the subscriber they add writes to that log.
    void (*subscribe)(UserInput&, Lines&);
    // The four lists are checked one frame at a time, in this order, and an empty list means that
    // the frame must raise nothing.
    Lines up, press, move, release;                          // away from the interface
    Lines upOverUi, pressOverUi, moveOverUi, releaseOverUi;  // the whole touch over a button
};

void PrintTo(const KindCase& c, std::ostream* os) {
    *os << c.name;
}

// Repeats Str of the fixture because that one is protected, and the lambdas in the table below are
// outside the class.
std::string Flag(bool b) {
    return b ? "true" : "false";
}

// The tuple pairs a kind with whether the touch is over a button, so each row of the table runs
// twice, against a different half of its expected lists.
class Kinds : public TouchInput, public testing::WithParamInterface<std::tuple<KindCase, bool>> {};

TEST_P(Kinds, EachKindAloneRaisesOnItsFramesAndTheUiHoverRuleHolds) {
    const auto& [c, overButton] = GetParam();
    Box({0.0f, 0.0f, 0.0f}, kTargetLayer, 4.0f);
    c.subscribe(*ui, log);
    // Set before the first frame so that the finger-up frame is also spent over the button, as
    // upOverUi expects.
    overUI = overButton;
    Frames(1);
    EXPECT_EQ(Take(), overButton ? c.upOverUi : c.up) << "finger up";
    Press(kCentre);
    EXPECT_EQ(Take(), overButton ? c.pressOverUi : c.press) << "press";
    MoveTo(At(0.5f, 0.0f));
    EXPECT_EQ(Take(), overButton ? c.moveOverUi : c.move) << "held move";
    Release();
    EXPECT_EQ(Take(), overButton ? c.releaseOverUi : c.release) << "release";
}

// clang-format off
const KindCase kKinds[] = {
    {"TapRaycast",
     [](UserInput& u, Lines& l) {
         // Capturing the reference parameter by reference binds to the fixture's log itself, so
         // the subscriber stays valid after this function has returned.
         u.onTapRaycast.Subscribe([&l](bool b, eng::RaycastHit h) {
             l.push_back(Flag(b) + (h.collider ? " hit" : " none"));
         });
     },
     {}, {"true hit"}, {}, {"false none"},
     {}, {}, {}, {"false none"}},
    {"HoldRaycast",
     [](UserInput& u, Lines& l) {
         u.onHoldRaycast.Subscribe([&l](bool b, eng::RaycastHit h) {
             l.push_back(Flag(b) + (h.collider ? " hit" : " none"));
         });
     },
     {}, {"true hit"}, {"true hit"}, {"false none"},
     {}, {}, {}, {"false none"}},
    {"Tap", [](UserInput& u, Lines& l) { u.onTap.Subscribe([&l] { l.push_back("tap"); }); },
     {}, {"tap"}, {}, {},
     {}, {}, {}, {}},
    {"Hold", [](UserInput& u, Lines& l) { u.onTapHold.Subscribe([&l] { l.push_back("hold"); }); },
     {}, {"hold"}, {"hold"}, {},
     {}, {}, {}, {}},
    {"Release", [](UserInput& u, Lines& l) { u.onTapRelease.Subscribe([&l] { l.push_back("release"); }); },
     {}, {}, {}, {"release"},
     {}, {}, {}, {}},
    {"Swipe", [](UserInput& u, Lines& l) { u.onSwipe.Subscribe([&l](bool r) { l.push_back(Flag(r)); }); },
     {}, {}, {}, {"true"},
     {}, {}, {}, {}},
    // Joystick and drag: the held frames over a button raise nothing, the frames with the finger up always
    // raise the (decaying) false event. The payload is the unit direction of the offset from the press for the
    // joystick, the movement since the previous frame for the drag.
    {"Joystick",
     [](UserInput& u, Lines& l) {
         // The x value is rounded to whole tenths so that float noise cannot change the text. A
         // move of 0.5 units gives the joystick a direction of length 1, written as 10.
         u.onJoystick.Subscribe([&l](bool b, Vec2 v) {
             l.push_back(Flag(b) + " " + std::to_string(std::lround(v.x * 10)));
         });
     },
     {"false 0"}, {"true 0"}, {"true 10"}, {"false 0"},
     {"false 0"}, {}, {}, {"false 0"}},
    {"Drag",
     [](UserInput& u, Lines& l) {
         // Same rounding as the joystick, but the drag keeps its length: the move of 0.5 units is
         // written as 5.
         u.onDrag.Subscribe([&l](bool b, Vec2 v) {
             l.push_back(Flag(b) + " " + std::to_string(std::lround(v.x * 10)));
         });
     },
     {"false 0"}, {"true 0"}, {"true 5"}, {"false 0"},
     {"false 0"}, {}, {}, {"false 0"}},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(TouchInput, Kinds, testing::Combine(testing::ValuesIn(kKinds), testing::Bool()),
                         [](const testing::TestParamInfo<std::tuple<KindCase, bool>>& i) {
                             // Test names must be unique within the suite and free of spaces, so
                             // the second run of each kind gets a suffix, such as TapOverAButton.
                             return std::string(std::get<0>(i.param).name) +
                                    (std::get<1>(i.param) ? "OverAButton" : "");
                         });

// While the input is not armed even the false joystick and drag events of the idle frame stay
// silent. The whole first touch is swallowed and leaves activateInput set; the second press raises
// its events at once. No ray lines appear because there is no box.
TEST_F(TouchInput, WithDoubleFirstActivateTheFirstTouchOnlyArmsTheInput) {
    tuning->doubleFirstActivate = true;
    SubscribeAll();
    Frames(1);
    Press(kCentre);
    MoveTo(At(0.5f, 0.0f));
    Release();
    EXPECT_EQ(Take(), Lines{});
    EXPECT_TRUE(ui->activateInput);
    Press(kCentre);
    EXPECT_EQ(Take(), (Lines{"tap", "hold", "joystick true", "drag true"}));
}

TEST_F(TouchInput, NothingIsRaisedWhileTheGameIsNotRunning) {
    SubscribeAll();
    // Covers both ways of not running: a pause, which ResumeGame undoes, and a failed run. Each
    // time a whole touch is made and must leave no line, not even the false events of an idle
    // frame.
    user->PauseGame();
    Frames(1);
    Press(kCentre);
    Release();
    EXPECT_EQ(Take(), Lines{});
    user->ResumeGame();
    Press(kCentre);
    EXPECT_EQ(Take(), (Lines{"tap", "hold", "joystick true", "drag true"}));
    Release();
    // Throws away the lines of the release just made, so that the last check covers only what
    // comes after Fail.
    Take();
    eng::log::Capture quiet;  // the hub's save has no store in this test
    user->Fail();
    Press(kCentre);
    Release();
    EXPECT_EQ(Take(), Lines{});
}

// From a press at (1, 1), the move to (1, 3) is an offset of (0, 2) and gives (0, 1); the move to
// (-2, 1) is an offset of (-3, 0) and gives (-1, 0). Had the centre followed the finger, the
// second would have been measured from (1, 3) and pointed downwards as well.
TEST_F(TouchInput, NormalisedJoystickStaysCentredOnThePressAndDrivesThePicture) {
    tuning->vizualizeJoystick = true;
    std::vector<std::pair<bool, Vec2>> out;
    ui->onJoystick.Subscribe([&](bool b, Vec2 v) { out.emplace_back(b, v); });
    Press(At(1.0f, 1.0f));
    MoveTo(At(1.0f, 3.0f));
    MoveTo(At(-2.0f, 1.0f));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0].second, Vec2(0.0f)) << "a zero offset gives the zero vector";
    EXPECT_NEAR(out[1].second.x, 0.0f, 1e-4f);
    EXPECT_NEAR(out[1].second.y, 1.0f, 1e-4f);
    EXPECT_NEAR(out[2].second.x, -1.0f, 1e-4f) << "the centre stays at the press point";
    EXPECT_NEAR(out[2].second.y, 0.0f, 1e-4f);
    // One move of the picture for each of the three held events, the press included, and a single
    // fade once the finger is up.
    EXPECT_EQ(view.moves.size(), 3u);
    EXPECT_EQ(view.fades, 0);
    Release();
    EXPECT_FALSE(out.back().first);
    EXPECT_EQ(out.back().second, Vec2(0.0f));
    EXPECT_EQ(view.fades, 1);
}

// The offset is divided by joystickSens and then limited in length: 1 unit over 2 gives 0.5, while
// 6 units over 2 gives 3 and is cut to 1. The first entry is the press itself with a zero offset.
TEST_F(TouchInput, UnnormalisedJoystickDividesBySensitivityAndClampsToOne) {
    tuning->normalizeJoystick = false;
    tuning->joystickSens = 2.0f;
    std::vector<Vec2> out;
    ui->onJoystick.Subscribe([&](bool b, Vec2 v) {
        if (b) out.push_back(v);
    });
    Press(kCentre);
    MoveTo(At(1.0f, 0.0f));
    MoveTo(At(0.0f, 6.0f));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_NEAR(out[1].x, 0.5f, 1e-3f);
    EXPECT_NEAR(glm::length(out[2]), 1.0f, 1e-4f);
    EXPECT_NEAR(out[2].y, 1.0f, 1e-4f);
}

// Dividing by zero would give NaN on the press, where the offset is zero too, so held events are
// withheld instead. Two frames are held but one warning is expected, and the release still raises
// its false event so that a listener learns the touch is over.
TEST_F(TouchInput, AZeroSensitivityWarnsOnceAndRaisesNoHeldJoystickEvents) {
    tuning->normalizeJoystick = false;
    tuning->joystickSens = 0.0f;
    std::vector<bool> out;
    ui->onJoystick.Subscribe([&](bool b, Vec2 v) {
        EXPECT_FALSE(std::isnan(v.x) || std::isnan(v.y));
        out.push_back(b);
    });
    eng::log::Capture capture;
    Press(kCentre);
    MoveTo(At(1.0f, 0.0f));
    Release();
    EXPECT_EQ(out, std::vector<bool>{false});
    EXPECT_EQ(capture.lines().size(), 1u);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "joystickSens"));
}

TEST_F(TouchInput, DampedJoystickEasesInThenDecaysWhileUpAndSnapsToRest) {
    tuning->joystickDamping = 0.1f;
    std::vector<std::pair<bool, float>> out;  // (held, x)
    ui->onJoystick.Subscribe([&](bool b, Vec2 v) { out.emplace_back(b, v.x); });
    Press(kCentre);
    MoveTo(At(1.0f, 0.0f));
    Frames(3);
    ASSERT_EQ(out.size(), 5u);
    // Entries 0 and 1 are the press and the move; the three still frames follow. The finger no
    // longer moves, so any growth from entry 2 on comes from the smoothing alone.
    for (size_t i = 2; i < out.size(); ++i) EXPECT_GT(out[i].second, out[i - 1].second) << i;
    EXPECT_LT(out.back().second, 1.0f);
    Release();
    float previous = out.back().second;
    EXPECT_FALSE(out.back().first);
    EXPECT_GT(previous, 0.0f) << "the release frame still carries a decaying value";
    // The cap of 60 frames ends the loop if the output never comes to rest, and the check after it
    // then fails instead of the test hanging.
    for (int f = 0; f < 60 && ui->joystickDirection != Vec2(0.0f); ++f) {
        Frames(1);
        EXPECT_FALSE(out.back().first);
        EXPECT_LE(out.back().second, previous);
        previous = out.back().second;
    }
    EXPECT_EQ(ui->joystickDirection, Vec2(0.0f)) << "below a length of 0.1 the output rests at zero";
    // previous is the last value handed to the subscriber. It is still above zero although the
    // field already reads zero, so a listener must not wait for an exact zero in the event that
    // ends the decay.
    EXPECT_GT(previous, 0.0f) << "it snapped from a small value rather than decaying all the way";
}

// The bullet subscribes to the drag only when it leaves the gun, often with the finger already down (pressed
// during the wind-up, or held since the previous shot). Its first drag is the movement from where the finger
// is then, not from a press point or a position left over from an earlier touch.
TEST_F(TouchInput, ADragJoinedDuringAHoldStartsFromWhereTheFingerIsNow) {
    // An earlier touch leaves its last position behind.
    std::vector<std::pair<bool, Vec2>> out;
    eng::ScopedConnection first = ui->onDrag.Subscribe([&](bool, Vec2) {});
    Press(At(-3.0f, -3.0f));
    Release();
    // Dropping the first subscriber leaves the drag event with none during the next press and its
    // first two moves. That gap is what the test needs, since the drag kind does not follow the
    // finger then.
    first.Disconnect();

    Press(kCentre);
    MoveTo(At(1.0f, 0.0f));
    MoveTo(At(2.0f, 0.5f));
    // The finger is at (2, 0.5) when the subscriber joins. Measured from the press, the next drag
    // would be 2.25 units in x, and from the end of the earlier touch 5.25; the expected first
    // value is zero.
    ui->onDrag.Subscribe([&](bool b, Vec2 v) { out.emplace_back(b, v); });
    MoveTo(At(2.25f, 0.5f));
    MoveTo(At(2.5f, 0.5f));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_TRUE(out[0].first);
    EXPECT_NEAR(glm::length(out[0].second), 0.0f, 1e-4f) << "no jump on the first frame of the drag";
    EXPECT_NEAR(out[1].second.x, 0.25f, 1e-3f) << "then the movement of each frame";
    EXPECT_NEAR(out[1].second.y, 0.0f, 1e-3f);

    // The same after a pause: the finger moved while the game was not running.
    user->PauseGame();
    MoveTo(At(-2.0f, -1.0f));
    user->ResumeGame();
    out.clear();
    // Without a fresh start this frame would report the way from (2.5, 0.5) to (-1.75, -1), a jump
    // of more than four units. It reports zero, and the next frame gives the real 0.25.
    MoveTo(At(-1.75f, -1.0f));
    MoveTo(At(-1.5f, -1.0f));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NEAR(glm::length(out[0].second), 0.0f, 1e-4f) << "the paused frames' movement is not one drag";
    EXPECT_NEAR(out[1].second.x, 0.25f, 1e-3f);
}

// ---- the drag track: every held movement with its moment ----

// What the track holds, as (game time, delta) pairs.
std::vector<std::pair<double, Vec2>> TrackOf(UserInput& ui) {
    // Copies the entries, so a result stays as it was when later frames add to the track or forget
    // parts of it.
    std::vector<std::pair<double, Vec2>> out;
    for (const UserInput::TimedDrag& m : ui.DragTrack()) out.emplace_back(m.time, m.delta);
    return out;
}

TEST_F(TouchInput, TheDragTrackKeepsEachHeldMovementWithItsMomentWithoutAnySubscriber) {
    input.PushPointerMove(At(-1.0f, 0.0f));  // the finger is up: no drag
    Frames(1);
    Press(kCentre);
    // Three movements read by one frame, made a 100th and a 200th of a second before it and at its start.
    input.PushPointerMove(At(0.5f, 0.0f), 0.010);
    input.PushPointerMove(At(0.5f, 0.25f), 0.005);
    input.PushPointerMove(At(1.5f, 0.25f));
    Frames(1);
    const double frameTime = time().time();
    // The press adds no entry. Each movement is measured from the one before it, not from the
    // start of the frame: (0, 0) to (0.5, 0), then 0.25 up, then 1 to the right.
    const auto track = TrackOf(*ui);
    ASSERT_EQ(track.size(), 3u);
    EXPECT_NEAR(track[0].first, frameTime - 0.010, 1e-6);
    EXPECT_NEAR(track[1].first, frameTime - 0.005, 1e-6);
    EXPECT_NEAR(track[2].first, frameTime, 1e-6);
    EXPECT_NEAR(track[0].second.x, 0.5f, 1e-3f);
    EXPECT_NEAR(track[1].second.y, 0.25f, 1e-3f);
    EXPECT_NEAR(track[2].second.x, 1.0f, 1e-3f);
    EXPECT_NEAR(track[2].second.y, 0.0f, 1e-3f);
    EXPECT_TRUE(ui->onDrag.Empty()) << "kept for whoever reads it, with nobody listening to the event";

    // Each id tells a movement apart, increasing.
    const auto& raw = ui->DragTrack();
    EXPECT_LT(raw[0].id, raw[1].id);
    EXPECT_LT(raw[1].id, raw[2].id);
    // A release's own movement is a drag too; nothing after it is.
    input.PushPointerUp(At(1.5f, 1.25f));
    // This move follows the lift within the same frame. The track holds four entries and not five,
    // so events are taken in their order and not judged by the state at the end of the frame.
    input.PushPointerMove(At(3.0f, 3.0f));
    Frames(1);
    ASSERT_EQ(TrackOf(*ui).size(), 4u);
    EXPECT_NEAR(TrackOf(*ui).back().second.y, 1.0f, 1e-3f);
}

// Nothing is added while over the button, and the start of the next movement stays at the press
// point. The first frame off the button therefore gives a single entry of 1 unit, not the last
// half unit alone.
TEST_F(TouchInput, TheDragTrackWaitsOverUiAndCatchesUpOffIt) {
    Press(kCentre);
    overUI = true;
    MoveTo(At(0.5f, 0.0f));
    EXPECT_TRUE(TrackOf(*ui).empty());
    overUI = false;
    MoveTo(At(1.0f, 0.0f));
    const auto track = TrackOf(*ui);
    ASSERT_EQ(track.size(), 1u);
    EXPECT_NEAR(track[0].second.x, 1.0f, 1e-3f) << "the movement over the button is caught up";
}

// The finger goes from 2 to 2.25 in the first frame after the pause and the track records that
// 0.25 straight away. This differs from the onDrag event, which gives zero on its first frame
// after a pause.
TEST_F(TouchInput, TheDragTrackStartsAfreshAfterTheGameStoodStill) {
    Press(kCentre);
    MoveTo(At(0.25f, 0.0f));
    user->PauseGame();
    MoveTo(At(2.0f, -1.0f));
    user->ResumeGame();
    MoveTo(At(2.25f, -1.0f));
    const auto track = TrackOf(*ui);
    ASSERT_EQ(track.size(), 2u);
    EXPECT_NEAR(track[0].second.x, 0.25f, 1e-3f);
    EXPECT_NEAR(track[1].second.x, 0.25f, 1e-3f) << "the paused movement is no drag";
    EXPECT_NEAR(track[1].second.y, 0.0f, 1e-3f);
}

// The cut shortens the recorded movement but not the remembered finger position. After 5 units are
// cut to 2, the next movement runs from 5 to 6.5 and gives 1.5; starting from the cut point it
// would have been 4.5 and been cut as well.
TEST_F(TouchInput, TheDragTrackCutsEachMovementToTheLongestAndForgetsOldOnes) {
    tuning->dragMaxMagnitude = 2.0f;
    Press(kCentre);
    MoveTo(At(0.0f, 5.0f));
    MoveTo(At(0.0f, 6.5f));
    auto track = TrackOf(*ui);
    ASSERT_EQ(track.size(), 2u);
    EXPECT_NEAR(track[0].second.y, 2.0f, 1e-3f) << "five units in one movement are cut";
    EXPECT_NEAR(track[1].second.y, 1.5f, 1e-3f) << "and the next one starts from where the finger is";
    RealSeconds(UserInput::kDragTrackSeconds + 0.5);
    MoveTo(At(0.5f, 6.5f));
    track = TrackOf(*ui);
    ASSERT_EQ(track.size(), 1u) << "older movements are forgotten";
    EXPECT_NEAR(track[0].second.x, 0.5f, 1e-3f);
}

// Without damping the event is the plain difference between frames, limited in length. The still
// frame raises true with zero, so held frames are not skipped, and frames with the finger up raise
// false with zero.
TEST_F(TouchInput, DragReportsTheMovementSinceThePreviousFrameCutToTheLongestStep) {
    tuning->dragMaxMagnitude = 2.0f;
    std::vector<std::pair<bool, Vec2>> out;
    ui->onDrag.Subscribe([&](bool b, Vec2 v) { out.emplace_back(b, v); });
    Press(kCentre);
    MoveTo(At(0.5f, 0.25f));
    Frames(1);  // held still
    MoveTo(At(0.5f, 5.25f));
    ASSERT_EQ(out.size(), 4u);
    EXPECT_EQ(out[0], std::make_pair(true, Vec2(0.0f)));
    EXPECT_NEAR(out[1].second.x, 0.5f, 1e-3f);
    EXPECT_NEAR(out[1].second.y, 0.25f, 1e-3f);
    EXPECT_TRUE(out[2].first);
    EXPECT_NEAR(glm::length(out[2].second), 0.0f, 1e-4f) << "a finger that does not move drags by zero";
    EXPECT_NEAR(out[3].second.x, 0.0f, 1e-3f);
    EXPECT_NEAR(out[3].second.y, 2.0f, 1e-3f) << "five units in one frame are cut to dragMaxMagnitude";
    Release();
    Frames(1);
    ASSERT_EQ(out.size(), 6u);
    EXPECT_EQ(out[4], std::make_pair(false, Vec2(0.0f)));
    EXPECT_EQ(out[5], std::make_pair(false, Vec2(0.0f)));
}

// The event follows the same rule as the track: the frame over the button raises nothing, so the
// two entries are the press with zero and one drag covering the whole unit.
TEST_F(TouchInput, DragOverUiKeepsTheLastPositionSoTheNextFrameCatchesUp) {
    std::vector<Vec2> out;
    ui->onDrag.Subscribe([&](bool b, Vec2 v) {
        if (b) out.push_back(v);
    });
    Press(kCentre);
    overUI = true;
    MoveTo(At(0.5f, 0.0f));
    overUI = false;
    MoveTo(At(1.0f, 0.0f));
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NEAR(out[1].x, 1.0f, 1e-3f);
}

TEST_F(TouchInput, DampedDragIsCutBeforeSmoothingAndDecaysWhileUp) {
    tuning->dragDamping = 0.05f;
    tuning->dragMaxMagnitude = 1.0f;
    std::vector<std::pair<bool, Vec2>> out;
    ui->onDrag.Subscribe([&](bool b, Vec2 v) { out.emplace_back(b, v); });
    Press(kCentre);
    // The finger ends 60 units above the centre, far outside the 960-pixel screen, so this also
    // relies on pointer positions not being limited to the screen. Twenty equal steps give the
    // smoothing time to settle.
    for (int i = 1; i <= 20; ++i) MoveTo(At(0.0f, 3.0f * static_cast<float>(i)));  // 3 units each frame
    ASSERT_EQ(out.size(), 21u);
    EXPECT_GT(out[1].second.y, 0.0f);
    EXPECT_LT(out[1].second.y, 1.0f) << "smoothed, not the raw step";
    EXPECT_NEAR(out.back().second.y, 1.0f, 1e-2f) << "settles on the cut length, not the raw 3 units";
    EXPECT_LE(out.back().second.y, 1.0f + 1e-4f);
    Release();
    const float atRelease = out.back().second.y;
    EXPECT_FALSE(out.back().first);
    EXPECT_GT(atRelease, 0.0f);
    Frames(1);
    EXPECT_FALSE(out.back().first);
    EXPECT_LT(out.back().second.y, atRelease);
    EXPECT_GT(out.back().second.y, 0.0f);
}

// Five of the eight events lose their subscribers: tap ray, tap, swipe, joystick and drag. The
// other three survive, so code that relies on a full reset has to drop those connections itself.
TEST_F(TouchInput, ClearAllEventsKeepsHoldReleaseAndHoldRayCastSubscribers) {
    Box({0.0f, 0.0f, 0.0f}, kTargetLayer, 4.0f);
    SubscribeAll();
    ui->ClearAllEvents();
    Press(kCentre);
    MoveTo(At(0.5f, 0.0f));
    Release();
    EXPECT_EQ(Take(), (Lines{"holdRay true hit", "hold", "holdRay true hit", "hold", "holdRay false none",
                             "release"}));
}

TEST_F(TouchInput, AComponentWithoutSettingsWarnsOnceAndUsesTheDefaults) {
    ui->settings = {};
    std::vector<Vec2> out;
    ui->onJoystick.Subscribe([&](bool b, Vec2 v) {
        if (b) out.push_back(v);
    });
    eng::log::Capture capture;
    Press(kCentre);
    // An offset of 0.3 becomes 1 when normalised. Divided by the default sensitivity of 0.75 it
    // would be 0.4, so the check tells the two modes apart.
    MoveTo(At(0.3f, 0.0f));
    Release();
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NEAR(out[1].x, 1.0f, 1e-4f) << "a new asset normalises the joystick";
    int warnings = 0;
    for (const auto& line : capture.lines())
        if (line.text.find("UserInputSettings") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1);
}

// An empty hook and a hook that returns null both give pixels, but only the second one warns, as
// the fallback cases below show.
TEST_F(TouchInput, WithoutAUiCameraHookPositionsAreScreenPixelsSilently) {
    UserInput::uiCameraSource = nullptr;
    eng::log::Capture capture;
    input.PushPointerMove({100.0f, 200.0f});
    Frames(1);
    EXPECT_EQ(ui->GetRelativeMousePosition(), Vec2(100.0f, 200.0f));
    EXPECT_TRUE(capture.lines().empty());
}

// A UI camera that is missing or perspective gives pixels, with one warning.
struct UiCameraCase {
    const char* name;
    // False makes the hook return null; true keeps the fixture's camera but turns it to
    // perspective.
    bool present;
    const char* warning;
};

class UiCameraFallback : public TouchInput, public testing::WithParamInterface<UiCameraCase> {};

TEST_P(UiCameraFallback, PositionsFallBackToPixelsWithOneWarning) {
    if (GetParam().present) {
        uiCam->orthographic = false;  // its local units would grow with its depth, and flip behind it
    } else {
        UserInput::uiCameraSource = [] { return static_cast<eng::Camera*>(nullptr); };
    }
    eng::log::Capture capture;
    input.PushPointerMove({100.0f, 200.0f});
    Frames(1);
    EXPECT_EQ(ui->GetRelativeMousePosition(), Vec2(100.0f, 200.0f));
    // Asking again must give the same answer without a second warning, since callers may read the
    // position many times a frame.
    EXPECT_EQ(ui->GetRelativeMousePosition(), Vec2(100.0f, 200.0f));
    EXPECT_EQ(capture.lines().size(), 1u);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, GetParam().warning));
}

INSTANTIATE_TEST_SUITE_P(Cases, UiCameraFallback,
                         testing::Values(UiCameraCase{"Missing", false, "no UI camera"},
                                         UiCameraCase{"Perspective", true, "not orthographic"}),
                         [](const auto& row) { return std::string(row.param.name); });

// Puts the default hooks back in place of the fixture's own. They look the rig up when called, so
// creating it afterwards is enough for them to find its cameras, and destroying it brings back the
// fallbacks.
TEST_F(TouchInput, TheDefaultHooksUseTheRigsCamerasAndTheInputModulesJoystick) {
    UserInput::ResetHooks();
    ASSERT_TRUE(UserInput::joystickViewSource);
    EXPECT_NE(UserInput::joystickViewSource(), nullptr);
    UserInput::joystickViewSource()->FadeJoystick();  // no screen registry here: nothing to fade, no crash

    // A rig names the cameras; without one the main-tagged camera is used and there is no UI camera.
    auto* rig = world().CreateGameObject("Cameras")->AddComponent<CameraManager>();
    rig->mainCamera.Reset(mainCam);
    rig->uiCamera.Reset(uiCam);
    EXPECT_EQ(UserInput::mainCameraSource(), mainCam);
    EXPECT_EQ(UserInput::uiCameraSource(), uiCam);
    world().DestroyImmediate(&rig->gameObject());
    EXPECT_EQ(UserInput::mainCameraSource(), eng::Camera::main());
    EXPECT_EQ(UserInput::uiCameraSource(), nullptr);
}

// With size 480 the view is 960 units tall, so one unit is one reference pixel on any screen. At
// scale 2 the pointer goes from (200, 400) to (320, 240): 120 and 160 real pixels, which are again
// 60 and 80 units.
TEST_F(TouchInput, AUiCameraHalfTheReferenceHeightTallMeasuresReferencePixelsOnAnyScreen) {
    // The game's UI camera: orthographic, size 480 (the 960-pixel reference height).
    uiCam->orthographicSize = 480.0f;
    for (const float scale : {1.0f, 2.0f}) {
        SCOPED_TRACE(scale);
        // The input module and the screen each hold a size of their own, so both are changed
        // together here and both are put back after the loop.
        input.SetScreenSize({540.0f * scale, 960.0f * scale});
        eng::Screen::SetSize(static_cast<int>(540.0f * scale), static_cast<int>(960.0f * scale));
        input.PushPointerMove({100.0f * scale, 200.0f * scale});
        Frames(1);
        const Vec2 a = ui->GetRelativeMousePosition();
        input.PushPointerMove({160.0f * scale, 120.0f * scale});  // 60 right, 80 down, in reference pixels
        Frames(1);
        const Vec2 b = ui->GetRelativeMousePosition();
        EXPECT_NEAR(b.x - a.x, 60.0f, 1e-2f);
        EXPECT_NEAR(b.y - a.y, -80.0f, 1e-2f);
    }
    eng::Screen::ResetToDefault();
    input.SetScreenSize({540.0f, 960.0f});
}

// Builds on the plain engine fixture because loading an asset needs no cameras, hub or pointer.
class ShippedUserInputSettings : public testing_support::EngineTest {};

TEST_F(ShippedUserInputSettings, LoadWithoutErrorsAndAimAtGameplayLayersOnly) {
    eng::TypeRegistry registry;
    RegisterUserInputTypes(registry);
    // The game's layer names, as the project settings give them.
    for (auto [layer, name] : {std::pair{0, "Default"},
                               {9, "Enemy"},
                               {10, "Hostage"},
                               {12, "Floor"},
                               {13, "Wall"},
                               {14, "Target"},
                               {19, "Interactable"},
                               {20, "Destructible"}})
        eng::Layers::SetName(layer, name);
    auto& assets = engine.AddModule<eng::Assets>(SLOWSHOT_ASSETS_DIR, registry);
    eng::log::Capture capture;
    auto s = assets.Load<UserInputSettings>(UserInputSettings::kDefaultKey);
    // The layer names are global, so they are put back before the first ASSERT, which leaves the
    // test early when it fails and would otherwise let the names reach later tests.
    eng::Layers::ResetToDefaults();
    ASSERT_NE(s, nullptr);
    EXPECT_TRUE(capture.lines().empty());
    EXPECT_TRUE(s->normalizeJoystick);
    EXPECT_GT(s->dragMaxMagnitude, 0.0f);
    EXPECT_GT(s->joystickSens, 0.0f);
    EXPECT_TRUE(s->inputLayerMask.Contains(kTargetLayer));
    EXPECT_FALSE(s->inputLayerMask.Contains(5)) << "the UI layer is never a tap target";
}

// Pins the values a component falls back on when it has no settings. The mask starts with no layer
// in it, so an asset must name its layers before a ray can hit anything, as SetUp does for this
// fixture.
TEST(UserInputSettingsAsset, ANewAssetHasTheEditorDefaults) {
    const UserInputSettings s;
    EXPECT_FALSE(s.doubleFirstActivate);
    EXPECT_EQ(s.TapAutoTargetRadius, 0.0f);
    EXPECT_FALSE(s.vizualizeJoystick);
    EXPECT_TRUE(s.normalizeJoystick);
    EXPECT_FLOAT_EQ(s.joystickSens, 0.75f);
    EXPECT_EQ(s.joystickDamping, 0.0f);
    EXPECT_EQ(s.dragDamping, 0.0f);
    EXPECT_FLOAT_EQ(s.dragMaxMagnitude, 100.0f);
    EXPECT_EQ(s.inputLayerMask.value, 0u);
}

}  // namespace
