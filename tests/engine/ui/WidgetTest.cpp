/*
 * Drives buttons, sliders, toggles and scroll views through simulated pointer events and checks
 * their state, events and placement. Pointer positions are screen pixels with y downwards, while
 * elements are placed in canvas units with y upwards, on a 1000 by 800 canvas at one pixel per
 * unit. Values and clicks change inside the pointer calls themselves; animation, snapping and
 * state set directly as data need frames to pass before they can be checked. The fixtures build on
 * each other, adding a slider or a paged view to the shared button and drag helpers.
 */
#include <algorithm>
#include <vector>

#include "UiTestSupport.h"
#include "engine/scene/Transform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"

namespace {

using eng::Vec2;
using ui_test::UiTest;

// Shared helpers for the widget tests. The counter given to MakeButton is kept as a pointer, so it
// must stay alive for as long as the button can be clicked.
class Widgets : public UiTest {
protected:
    // Two buttons side by side: A at screen x 100..300, B at 400..600, both y 100..200.
    eng::Button* MakeButton(float cx, const char* name, int* clicks) {
        // Canvas y 650 is screen y 800 - 650 = 150, so a height of 100 covers 100..200 on screen.
        eng::RectTransform* rt = Box(root, cx, 650, 200, 100, name);
        Img(rt);
        auto* b = rt->gameObject().AddComponent<eng::Button>();
        b->onClick.Subscribe([clicks] { ++*clicks; });
        // Its label covers the middle and takes the hits: the press must still reach the button.
        eng::RectTransform* label = eng::CreateUiObject(world(), "Label", rt);
        label->StretchToParent(20, 20, 20, 20);
        label->gameObject().AddComponent<eng::Text>()->text = name;
        return b;
    }
    // Moves in equal steps with one frame after each, so steps sets the speed as well as the
    // smoothness: 200 units in 50 steps is 4 units a frame, 60 in 3 steps is 20. The last step
    // lands exactly on the end point, so the release adds no movement. Steps must be at least 1
    // for any move to be sent.
    void Drag(Vec2 from, Vec2 to, int steps) {
        ui.PointerDown(from);
        for (int i = 1; i <= steps; ++i) {
            ui.PointerMove(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
            Frames(1);
        }
        ui.PointerUp(to);
    }
};

// Press and release points in screen pixels, and the clicks each button must have counted
// afterwards.
struct ClickCase {
    const char* name;
    Vec2 down, up;
    int clicksA, clicksB;
};

class ButtonClicks : public Widgets, public ::testing::WithParamInterface<ClickCase> {};

TEST_P(ButtonClicks, ClickOnlyWhenPressAndReleaseAreOnTheSameButton) {
    const ClickCase& c = GetParam();
    int a = 0, b = 0;
    MakeButton(200, "A", &a);
    MakeButton(500, "B", &b);
    Frames(1);
    ui.PointerDown(c.down);
    // In the table a press is either at y 150 or 190, on a button, or at y 400, below both. Any
    // limit between them tells the two apart, so a new row has to keep to this split.
    EXPECT_EQ(ui.pressOnUi(), c.down.y < 300) << "the press began on a button";
    Frames(1);
    ui.PointerUp(c.up);
    // The release ends the press wherever it lands, even off the buttons.
    EXPECT_FALSE(ui.pressOnUi());
    EXPECT_EQ(a, c.clicksA);
    EXPECT_EQ(b, c.clicksB);
}

INSTANTIATE_TEST_SUITE_P(Table, ButtonClicks,
                         ::testing::Values(ClickCase{"OnA", {150, 150}, {160, 155}, 1, 0},
                                           ClickCase{"PressAReleaseB", {150, 150}, {450, 150}, 0, 0},
                                           ClickCase{"PressOutsideReleaseA", {150, 400}, {150, 150}, 0, 0},
                                           ClickCase{"PressAReleaseOutside", {150, 150}, {150, 400}, 0, 0},
                                           ClickCase{"OnB", {550, 190}, {550, 190}, 0, 1}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Widgets, DisabledButtonOrGroupGivesNoClick) {
    int a = 0;
    eng::Button* btn = MakeButton(200, "A", &a);
    btn->interactable = false;
    ui.PointerDown({150, 150});
    ui.PointerUp({150, 150});
    EXPECT_EQ(a, 0);
    btn->interactable = true;
    // The group sits on the canvas root, so it must block a button further down whose own flag is
    // on again.
    auto* g = root->gameObject().AddComponent<eng::CanvasGroup>();
    g->interactable = false;
    ui.PointerDown({150, 150});
    ui.PointerUp({150, 150});
    EXPECT_EQ(a, 0);
    // The same gesture now clicks, which shows that the two refusals came from the flags and not
    // from a press that missed.
    g->interactable = true;
    ui.PointerDown({150, 150});
    ui.PointerUp({150, 150});
    EXPECT_EQ(a, 1);
}

TEST_F(Widgets, PressShrinksTheButtonAndReleaseSpringsItBack) {
    int a = 0;
    eng::Button* btn = MakeButton(200, "A", &a);
    Frames(1);
    ui.PointerDown({200, 150});
    float last = 1.0f;
    for (int i = 0; i < 10; ++i) {
        Frames(1);
        // Each frame's scale may not exceed the one before nor drop below pressScale, so the
        // shrink neither bounces nor overshoots.
        const float s = btn->transform().localScale().x;
        EXPECT_LE(s, last) << "frame " << i;
        EXPECT_GE(s, btn->pressScale - 1e-5f);
        last = s;
    }
    EXPECT_NEAR(last, 0.95f, 1e-5f);
    EXPECT_TRUE(btn->pressed());
    ui.PointerUp({200, 150});
    Frames(1);
    // One frame after the release the scale must be strictly between pressed and full size; a jump
    // straight back to 1 would fail the next check.
    EXPECT_GT(btn->transform().localScale().x, 0.95f);
    EXPECT_LT(btn->transform().localScale().x, 1.0f) << "springs back over a few frames, not at once";
    Frames(10);
    EXPECT_NEAR(btn->transform().localScale().x, 1.0f, 1e-5f);
    EXPECT_EQ(a, 1);
    // The tint follows the press.
    ui.PointerDown({200, 150});
    // The tint is given 40 frames, two thirds of a second, to settle before it is compared.
    Frames(40);
    EXPECT_NEAR(btn->GetComponent<eng::Graphic>()->stateTint.r, btn->pressedColor.r, 1e-3f);
    ui.PointerUp({200, 150});
    Frames(40);
    EXPECT_NEAR(btn->GetComponent<eng::Graphic>()->stateTint.r, 1.0f, 1e-3f);
}

TEST_F(Widgets, InterfaceAnimatesOnRealTimeInSlowMotion) {
    int a = 0;
    eng::Button* btn = MakeButton(200, "A", &a);
    Frames(1);
    time().SetTimeScale(0.2f);
    ui.PointerDown({200, 150});
    Frames(5);  // 5/60 s of real time covers the 0.08 s press animation; 1/60 s of game time would not
    EXPECT_NEAR(btn->transform().localScale().x, 0.95f, 1e-5f);
    ui.PointerUp({200, 150});
    EXPECT_EQ(a, 1);
}

// Changes made by game code in LateUpdate are in the same frame's draw list.
class LateMover : public eng::Component {
public:
    // Must be set before the first frame runs, since LateUpdate uses it without a check.
    eng::RectTransform* target = nullptr;
    void LateUpdate() override { target->anchoredPosition.x += 100; }
};

TEST_F(Widgets, DrawListReflectsLateUpdateOfTheSameFrame) {
    eng::RectTransform* rt = Box(root, 100, 100, 50, 50);
    Img(rt);
    world().CreateGameObject("Mover")->AddComponent<LateMover>()->target = rt;
    Frames(1);
    // The box is 50 wide around x 100, so its left edge starts at 75. Each frame's LateUpdate adds
    // 100: the draw list must show 175 after the first frame and 275 after the second. A list
    // built before LateUpdate would lag by 100.
    float minX = 1e9f;
    for (const auto& v : ui.drawList().vertices) minX = std::min(minX, v.position.x);
    EXPECT_FLOAT_EQ(minX, 175.0f);
    Frames(1);
    minX = 1e9f;
    for (const auto& v : ui.drawList().vertices) minX = std::min(minX, v.position.x);
    EXPECT_FLOAT_EQ(minX, 275.0f);
}

TEST_F(Widgets, HandlerMayDestroyTheButtonItClicked) {
    int a = 0;
    eng::Button* btn = MakeButton(200, "A", &a);
    // Runs inside the click's own dispatch, so PointerUp has to finish without using the button
    // again after the handlers return.
    btn->onClick.Subscribe([&] { world().DestroyImmediate(&btn->gameObject()); });
    ui.PointerDown({200, 150});
    ui.PointerUp({200, 150});
    EXPECT_EQ(a, 1);
    Frames(2);
    // Nothing of the button may still catch the pointer, including the label, which goes with its
    // parent.
    EXPECT_FALSE(ui.IsPointerOverUI({200, 150}));
}

// A slider with a track of 400 pixels, so a value from 0 to 1 is (x - 300) / 400. Every event it
// raises is recorded in order.
class SliderTest : public Widgets {
protected:
    eng::Slider* slider = nullptr;
    std::vector<float> changes;
    // Track from screen x 300 to 700 (y 390..410); the slider itself is a bit taller and wider.
    void SetUp() override {
        Widgets::SetUp();
        eng::RectTransform* rt = Box(root, 500, 400, 440, 60, "Slider");
        // Fully transparent but present, so the whole slider can be pressed and not only the fill
        // and handle.
        Img(rt)->color.a = 0.0f;
        slider = rt->gameObject().AddComponent<eng::Slider>();
        eng::RectTransform* area = eng::CreateUiObject(world(), "Area", rt);
        // The slider spans x 280..720 and y 370..430; 20 units off each side leaves the track at
        // 300..700 and 390..410.
        area->StretchToParent(20, 20, 20, 20);
        eng::RectTransform* fill = eng::CreateUiObject(world(), "Fill", area);
        fill->sizeDelta = {0, 0};
        Img(fill);
        eng::RectTransform* handle = eng::CreateUiObject(world(), "Handle", area);
        handle->sizeDelta = {30, 0};
        Img(handle);
        slider->fillRect = fill;
        slider->handleRect = handle;
        slider->onValueChanged.Subscribe([this](float v) { changes.push_back(v); });
        Frames(1);
    }
};

TEST_F(SliderTest, DragSetsValueAndMovesFillAndHandle) {
    // The press alone sets the value, before any move: (400 - 300) / 400 = 0.25.
    ui.PointerDown({400, 400});
    EXPECT_NEAR(slider->value, 0.25f, 1e-4f);
    ui.PointerMove({600, 402});
    ui.PointerMove({650, 398});
    EXPECT_NEAR(slider->value, 0.875f, 1e-4f);
    ui.PointerMove({900, 400});
    EXPECT_FLOAT_EQ(slider->value, 1.0f) << "clamped past the end";
    ui.PointerUp({900, 400});
    // The values were 0.25, 0.75, 0.875 and 1. The move to x 900 would give 1.5 and is clamped,
    // and the release at the same place changes nothing, so it adds no event.
    ASSERT_EQ(changes.size(), 4u) << "one event per real change";
    EXPECT_FLOAT_EQ(changes.back(), 1.0f);
    slider->SetValue(0.5f, false);
    // Fill and handle follow a value set from code on the next frame. At 0.5 the fill covers half
    // of 400 units, from 300 to 500, and the handle is centred on its end.
    Frames(1);
    const eng::ClipRectF fill = slider->fillRect->ScreenBounds();
    EXPECT_NEAR(fill.x, 300, 1e-3f);
    EXPECT_NEAR(fill.width, 200, 1e-3f);
    const eng::ClipRectF handle = slider->handleRect->ScreenBounds();
    EXPECT_NEAR(handle.x + handle.width / 2, 500, 1e-3f);
    EXPECT_EQ(changes.size(), 4u) << "a silent set raises nothing";
}

TEST_F(SliderTest, WholeNumbersAndReversedDirection) {
    // The range is changed after the slider has already run a frame, so the press must work with
    // the current limits: 0.7 of 0 to 10 is 7.
    slider->minValue = 0;
    slider->maxValue = 10;
    slider->wholeNumbers = true;
    slider->direction = eng::Slider::Direction::RightToLeft;
    ui.PointerDown({420, 400});  // 30 % from the left: 70 % from the right end
    EXPECT_FLOAT_EQ(slider->value, 7.0f);
    ui.PointerUp({420, 400});
}

TEST_F(Widgets, ToggleFlipsAndShowsItsGraphic) {
    eng::RectTransform* rt = Box(root, 200, 400, 100, 100, "Toggle");
    Img(rt);
    auto* toggle = rt->gameObject().AddComponent<eng::Toggle>();
    eng::RectTransform* check = eng::CreateUiObject(world(), "Check", rt);
    eng::UiImage* mark = Img(check);
    toggle->graphic = mark;
    std::vector<bool> seen;
    toggle->onValueChanged.Subscribe([&](bool on) { seen.push_back(on); });
    Frames(1);
    // A new toggle starts on, which is why the first click below turns it off.
    EXPECT_TRUE(mark->enabled());
    ui.PointerDown({200, 400});
    ui.PointerUp({200, 400});
    // The flag and the graphic both change within the release, with no frame in between.
    EXPECT_FALSE(toggle->isOn);
    EXPECT_FALSE(mark->enabled());
    toggle->isOn = true;  // set as data: picked up next frame without an event
    Frames(1);
    EXPECT_TRUE(mark->enabled());
    // Only the click is in the list; turning the toggle on as data added nothing.
    EXPECT_EQ(seen, std::vector<bool>{false});
}

TEST_F(Widgets, ToggleGroupKeepsExactlyOneOn) {
    auto* group = root->gameObject().AddComponent<eng::ToggleGroup>();
    std::vector<eng::Toggle*> dots;
    for (int i = 0; i < 3; ++i) {
        eng::RectTransform* rt = Box(root, 200.0f + 200.0f * static_cast<float>(i), 400, 100, 100, "Dot");
        Img(rt);
        auto* t = rt->gameObject().AddComponent<eng::Toggle>();
        t->group = group;
        // The starting choice is written as data before anyone subscribes, so it cannot add to the
        // count of changes.
        t->isOn = i == 0;
        dots.push_back(t);
    }
    int changes = 0;
    for (auto* t : dots) t->onValueChanged.Subscribe([&](bool) { ++changes; });
    Frames(1);
    ui.PointerDown({600, 400});
    ui.PointerUp({600, 400});
    EXPECT_FALSE(dots[0]->isOn);
    EXPECT_FALSE(dots[1]->isOn);
    EXPECT_TRUE(dots[2]->isOn);
    // Choosing the third dot switches the first off and the third on, and each raises its own
    // event. The middle dot was off already and stays silent.
    EXPECT_EQ(changes, 2) << "one off, one on";
    ui.PointerDown({600, 400});
    ui.PointerUp({600, 400});
    EXPECT_TRUE(dots[2]->isOn) << "pressing the chosen one again keeps it chosen";
    // With this set, the chosen dot can be pressed off again, and the group is left with none on.
    group->allowSwitchOff = true;
    ui.PointerDown({600, 400});
    ui.PointerUp({600, 400});
    EXPECT_FALSE(dots[2]->isOn);
}

// A horizontal view that snaps to pages of 300 units, with a button in the first page so that
// drags and taps compete for the same press.
class Paging : public Widgets {
protected:
    eng::ScrollRect* scroll = nullptr;
    eng::RectTransform* content = nullptr;
    eng::RectTransform* view = nullptr;
    int buttonClicks = 0;
    // A 300×200 view at screen x 350..650 with content three pages wide.
    void SetUp() override {
        Widgets::SetUp();
        view = Box(root, 500, 400, 300, 200, "View");
        Img(view);
        scroll = view->gameObject().AddComponent<eng::ScrollRect>();
        scroll->vertical = false;
        scroll->snapToPages = true;
        content = eng::CreateUiObject(world(), "Content", view);
        // Anchors and pivot on the left edge make anchoredPosition.x the offset of the content's
        // left side: 0 on the first page, -300 on the second, -600 on the third. The tests'
        // expected positions depend on this.
        content->anchorMin = {0, 0};
        content->anchorMax = {0, 1};
        content->pivot = {0, 0.5f};
        content->sizeDelta = {900, 0};
        scroll->content = content;
        // On the first page this covers screen x 400..600 and y 350..450, so a press at (500, 400)
        // lands on the button.
        eng::RectTransform* b = Box(content, 150, 100, 200, 100, "ButtonInPage");
        Img(b);
        b->gameObject().AddComponent<eng::Button>()->onClick.Subscribe([this] { ++buttonClicks; });
        Frames(1);
    }
    // How far the view has scrolled to the right. The sign is turned because the content moves
    // left as later pages come in.
    float ShownX() { return -content->anchoredPosition.x; }
};

// One drag and the page it must settle on. Steps are frames, so distance and steps together decide
// whether it counts as slow or as a flick.
struct PageCase {
    const char* name;
    int startPage;
    float distance;  // pointer travel, negative = to the left
    int steps;
    int expectedPage;
};

class PagingSnaps : public Paging, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PagingSnaps, ReleaseSettlesOnAPage) {
    const PageCase& c = GetParam();
    // Jumps without gliding, so no earlier snap is still running when the drag starts.
    scroll->GoToPage(c.startPage, false);
    const int start = scroll->currentPage();
    Drag({500, 400}, {500 + c.distance, 400}, c.steps);
    // Checked before any further frame: the release itself starts the glide, which must be over
    // half a second later.
    EXPECT_TRUE(scroll->snapping());
    RealSeconds(0.5);
    EXPECT_FALSE(scroll->snapping());
    EXPECT_EQ(scroll->currentPage(), c.expectedPage) << "from page " << start;
    EXPECT_NEAR(ShownX(), 300.0f * static_cast<float>(c.expectedPage), 1e-3f) << "exactly on the page";
    EXPECT_EQ(buttonClicks, 0) << "a drag that started on a button is not a click";
}

// A slow drag settles on the nearest page: 100 units is a third of a page and returns, 200 is two
// thirds and moves on, and 500 ends at 1.67 pages and goes to page 2. A flick goes by speed
// instead: 60 units is only a fifth of a page, but at 20 units a frame it still turns one.
INSTANTIATE_TEST_SUITE_P(Table, PagingSnaps,
                         ::testing::Values(PageCase{"SlowShortDragReturns", 0, -100, 25, 0},
                                           PageCase{"SlowLongDragNextPage", 0, -200, 50, 1},
                                           PageCase{"SlowVeryLongDragTwoPages", 0, -500, 100, 2},
                                           PageCase{"FlickShortMovesOnePage", 0, -60, 3, 1},
                                           PageCase{"FlickBackFromMiddle", 1, 45, 3, 0},
                                           PageCase{"SlowDragBackFromLast", 2, 200, 50, 1},
                                           PageCase{"ClampedAtTheFirstPage", 0, 300, 60, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST_F(Paging, SnapGlidesOverSeveralFramesAndStaysInRange) {
    // Leaves the view at 200, two thirds of the way to the second page, so the snap has 100 units
    // left to cover.
    Drag({500, 400}, {300, 400}, 50);
    const float before = ShownX();
    Frames(1);
    const float mid = ShownX();
    // After one frame the view must have moved but not arrived, which rules out a jump.
    EXPECT_GT(mid, before);
    EXPECT_LT(mid, 300.0f);
    RealSeconds(0.5);
    EXPECT_NEAR(ShownX(), 300.0f, 1e-3f);
    EXPECT_EQ(scroll->pageCount(), 3);
    scroll->GoToPage(7, false);
    // Page 7 does not exist; the last is page 2 at 600, which is also the farthest scroll, 900 -
    // 300, and so position 1.
    EXPECT_NEAR(ShownX(), 600.0f, 1e-3f) << "clamped to the last page";
    EXPECT_NEAR(scroll->normalizedPosition().x, 1.0f, 1e-4f);
}

TEST_F(Paging, InertiaCarriesOnAndStopsAtTheEdge) {
    // With snapping off, only the speed of the drag, 30 units a frame here, carries the content
    // on.
    scroll->snapToPages = false;
    Drag({640, 400}, {340, 400}, 10);
    const float released = ShownX();
    // The content follows the pointer one to one: 300 units of drag scroll exactly 300, with
    // nothing lost to the drag threshold.
    EXPECT_NEAR(released, 300.0f, 1e-3f);
    Frames(5);
    EXPECT_GT(ShownX(), released) << "keeps gliding after release";
    RealSeconds(3);
    EXPECT_NEAR(ShownX(), 600.0f, 1e-3f) << "glides on to the end and stops there";
    // The speed must be gone too, not merely held back by the edge.
    EXPECT_NEAR(glm::length(scroll->velocity()), 0.0f, 1e-3f);
}

TEST_F(Widgets, VerticalPagesRunDownwardsAndReportPosition) {
    eng::RectTransform* v = Box(root, 500, 400, 300, 200, "VView");
    Img(v);
    auto* sr = v->gameObject().AddComponent<eng::ScrollRect>();
    sr->horizontal = false;
    sr->snapToPages = true;
    eng::RectTransform* c = eng::CreateUiObject(world(), "VContent", v);
    // Anchors and pivot on the top edge make anchoredPosition.y the distance scrolled down: it
    // grows as the content moves up, by 200 for each page.
    c->anchorMin = {0, 1};
    c->anchorMax = {1, 1};
    c->pivot = {0.5f, 1};
    c->sizeDelta = {0, 600};
    sr->content = c;
    std::vector<Vec2> positions;
    sr->onValueChanged.Subscribe([&](Vec2 p) { positions.push_back(p); });
    Frames(1);
    EXPECT_EQ(sr->pageCount(), 3);
    EXPECT_NEAR(sr->normalizedPosition().y, 1.0f, 1e-4f) << "top shown first";
    // Pulling the content up by two thirds of a page, slowly, settles on the second page.
    Drag({500, 450}, {500, 317}, 40);
    RealSeconds(0.5);
    EXPECT_EQ(sr->currentPage(), 1);
    EXPECT_NEAR(c->anchoredPosition.y, 200.0f, 1e-3f);
    // Position runs from 1 at the top to 0 at the bottom. The scroll range is 600 - 200 = 400, so
    // 200 down gives 1 - 200 / 400 = 0.5.
    EXPECT_NEAR(sr->normalizedPosition().y, 0.5f, 1e-4f);
    ASSERT_FALSE(positions.empty());
    EXPECT_LT(positions.back().y, positions.front().y);
    EXPECT_EQ(c->anchoredPosition.x, 0.0f) << "a vertical view never moves sideways";
}

TEST_F(Paging, TapOnAButtonInsideTheScrollViewClicks) {
    ui.PointerDown({500, 400});
    ui.PointerMove({503, 401});  // under the drag threshold
    ui.PointerUp({503, 401});
    // A finger rarely stays still, so a small move must leave the press with the button. Past the
    // threshold the scroll view takes it over, and the release no longer clicks.
    EXPECT_EQ(buttonClicks, 1);
    EXPECT_FALSE(scroll->dragging());
}

}  // namespace
