// A click needs its press to have begun on the button while the button was on screen and interactable, and,
// with the canvas's pressableAfterShown, in view for that long already. Presses that began before are held by
// nobody: their release clicks nothing, wherever it lands.
#include <string>

#include "UiTestSupport.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Toggle.h"

namespace {

using eng::Vec2;
using ui_test::UiTest;

// What changes about the button between the press and the release.
enum class Change {
    None,              // on screen and interactable throughout: a click
    Appears,           // inactive at the press, shown before the release
    BecomesUsable,     // on screen but not interactable at the press
    GroupFadesIn,      // its canvas group at alpha 0 at the press (still catching the press)
    GrowsFromNothing,  // scaled to 0 at the press
};

struct PressCase {
    const char* name;
    Change change;
    int clicks;
};

class PanelButton : public UiTest {
protected:
    // A button in a panel with its own canvas group: screen x 100..300, y 600..700.
    void SetUp() override {
        UiTest::SetUp();
        panel = Box(root, 500, 400, 1000, 800, "Panel");
        Img(panel);  // the panel catches what misses the button
        group = panel->gameObject().AddComponent<eng::CanvasGroup>();
        eng::RectTransform* rt = Box(panel, 200, 150, 200, 100, "Button");
        Img(rt);
        button = rt->gameObject().AddComponent<eng::Button>();
        button->onClick.Subscribe([this] { ++clicks; });
        Frames(1);
    }
    eng::RectTransform* panel = nullptr;
    eng::CanvasGroup* group = nullptr;
    eng::Button* button = nullptr;
    int clicks = 0;
};

class PressBeforeShown : public PanelButton, public ::testing::WithParamInterface<PressCase> {};

TEST_P(PressBeforeShown, TheReleaseClicksOnlyWhatThePressFoundShownAndUsable) {
    const PressCase c = GetParam();
    switch (c.change) {
        case Change::None: break;
        case Change::Appears: button->gameObject().SetActive(false); break;
        case Change::BecomesUsable: button->interactable = false; break;
        case Change::GroupFadesIn: group->alpha = 0.0f; break;
        case Change::GrowsFromNothing: button->transform().SetLocalScale(eng::Vec3{0.0f}); break;
    }
    Frames(1);
    ui.PointerDown({200, 650});
    Frames(1);
    button->gameObject().SetActive(true);
    button->interactable = true;
    group->alpha = 1.0f;
    button->transform().SetLocalScale(eng::Vec3{1.0f});
    Frames(30);
    ui.PointerUp({200, 650});
    EXPECT_EQ(clicks, c.clicks);

    // A fresh press and release on the button, now shown, clicks in every case.
    Frames(1);
    ui.PointerDown({200, 650});
    Frames(1);
    ui.PointerUp({200, 650});
    EXPECT_EQ(clicks, c.clicks + 1);
}

INSTANTIATE_TEST_SUITE_P(Table, PressBeforeShown,
                         ::testing::Values(PressCase{"ShownAndUsable", Change::None, 1},
                                           PressCase{"Appears", Change::Appears, 0},
                                           PressCase{"BecomesUsable", Change::BecomesUsable, 0},
                                           PressCase{"GroupFadesIn", Change::GroupFadesIn, 0},
                                           PressCase{"GrowsFromNothing", Change::GrowsFromNothing, 0}),
                         [](const auto& p) { return std::string(p.param.name); });

struct SettleCase {
    const char* name;
    int framesInView;  // frames the button has been on screen when the press begins (60 a second)
    int clicks;
};

class PressAfterShown : public PanelButton, public ::testing::WithParamInterface<SettleCase> {};

TEST_P(PressAfterShown, APressCountsOnceTheButtonHasBeenInViewForTheSettleTime) {
    const SettleCase c = GetParam();
    ui.pressableAfterShown = 0.3f;
    button->gameObject().SetActive(false);
    Frames(1);
    button->gameObject().SetActive(true);
    Frames(c.framesInView);
    ui.PointerDown({200, 650});
    Frames(2);
    ui.PointerUp({200, 650});
    EXPECT_EQ(clicks, c.clicks);
}

INSTANTIATE_TEST_SUITE_P(Table, PressAfterShown,
                         ::testing::Values(SettleCase{"AtOnce", 1, 0}, SettleCase{"AfterATenth", 6, 0},
                                           SettleCase{"AfterHalfASecond", 30, 1}),
                         [](const auto& p) { return std::string(p.param.name); });

// A greyed-out button can answer a deliberate press: the release raises onRefusedClick, never onClick; a
// press that began before the button was in view raises neither.
TEST_F(PanelButton, APressOnAButtonInViewThatCannotBeUsedIsARefusedClick) {
    int refused = 0;
    button->onRefusedClick.Subscribe([&refused] { ++refused; });
    button->interactable = false;
    Frames(1);
    ui.PointerDown({200, 650});
    Frames(1);
    ui.PointerUp({200, 650});
    EXPECT_EQ(refused, 1);
    EXPECT_EQ(clicks, 0);
    ui.PointerDown({200, 650});
    ui.PointerUp({450, 650});  // released off the button: nothing
    EXPECT_EQ(refused, 1);

    button->gameObject().SetActive(false);
    Frames(1);
    ui.PointerDown({200, 650});
    button->gameObject().SetActive(true);
    Frames(1);
    ui.PointerUp({200, 650});
    EXPECT_EQ(refused, 1) << "the press began before the button was there";
    EXPECT_EQ(clicks, 0);
}

TEST_F(PanelButton, ASwitchFlipsOnlyForAPressThatBeganOnItWhileUsable) {
    eng::RectTransform* rt = Box(panel, 600, 150, 200, 100, "Switch");
    Img(rt);
    auto* toggle = rt->gameObject().AddComponent<eng::Toggle>();
    toggle->isOn = false;
    toggle->interactable = false;
    Frames(1);
    ui.PointerDown({600, 650});
    toggle->interactable = true;
    Frames(1);
    ui.PointerUp({600, 650});
    EXPECT_FALSE(toggle->isOn) << "the press began while the switch could not be used";
    ui.PointerDown({600, 650});
    Frames(1);
    ui.PointerUp({600, 650});
    EXPECT_TRUE(toggle->isOn);
}

}  // namespace
