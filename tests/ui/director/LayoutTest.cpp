// Every screen of the director's interface laid out in phone-shaped portrait windows and landscape desktop
// windows: each control lies inside the window, is large enough to press and is what the hit test finds at
// its centre; every label is large enough to read.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

#include "engine/ui/Canvas.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "ui/UIFailed.h"
#include "ui/UIFinish.h"
#include "ui/UIGame.h"
#include "ui/UIHome.h"
#include "ui/UIRateUs.h"
#include "ui/UIReviveScreen.h"
#include "ui/UISettings.h"
#include "ui/UIStart.h"
#include "ui/director/DirectorTestSupport.h"

namespace {

using director_test::DirectorTest;

// One window to lay the screens out in: its size in pixels and the name used as the test's suffix.
struct Window {
    const char* name;
    int width, height;
};

// Applied to the shorter side of a control in window pixels, so a 200 x 38 button is reported.
constexpr float kMinControlPixels = 40.0f;
constexpr float kMinTextPixels = 14.0f;

class ScreenLayout : public DirectorTest, public ::testing::WithParamInterface<Window> {
protected:
    // The interface and the input get the same size, so layout and pointer positions agree.
    void Resize(int w, int h) {
        engine->GetModule<eng::UiSystem>()->SetScreenSize(w, h, 1.0f);
        engine->GetModule<eng::Input>()->SetScreenSize(eng::Vec2{float(w), float(h)});
    }

    // Shows `screen` alone (its fade skipped) and checks its controls and labels; returns the problems.
    std::string Check(UIScreen& screen) {
        std::ostringstream problems;
        // These switches outlast the call, so each check turns its own screen on again below.
        for (auto& m :
             UIManager::instance->modules)  // the others out of the way; the transition draws nothing now
            if (m && m.get() != &screen) m->gameObject().SetActive(m->gameObject().name() == "Transition");
        screen.gameObject().SetActive(true);
        if (auto* g = screen.GetComponent<eng::CanvasGroup>()) g->alpha = 1.0f;
        auto* ui = engine->GetModule<eng::UiSystem>();
        // Bounds and hit tests depend on the layout, so it has to run after the screens are
        // switched and before anything is measured.
        ui->Layout();
        const eng::Vec2 size = ui->screenSize();
        for (eng::Selectable* s : screen.gameObject().GetComponentsInChildren<eng::Selectable>(false)) {
            auto* rect = s->GetComponent<eng::RectTransform>();
            if (!rect || !s->gameObject().activeInHierarchy() || !s->interactable) continue;  // displays
            const eng::ClipRectF r = rect->ScreenBounds();
            const std::string name = s->gameObject().name();
            // One pixel of slack for rounding: in a 1080 px wide window a right edge at 1081
            // passes and one at 1082 is reported.
            if (r.x < -1 || r.y < -1 || r.x + r.width > size.x + 1 || r.y + r.height > size.y + 1)
                problems << name << " reaches out of the window; ";
            if (std::min(r.width, r.height) < kMinControlPixels)
                problems << name << " is " << r.width << " x " << r.height << " px; ";
            const eng::Vec2 centre{r.x + r.width * 0.5f, r.y + r.height * 0.5f};
            eng::Graphic* hit = ui->Raycast(centre);
            bool inside = false;
            // The hit may be a child of the control, such as its label, so the walk goes up the
            // parents until it meets the control. With no hit the loop does not run and the
            // control counts as covered.
            for (eng::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
                if (&t->gameObject() == &s->gameObject()) inside = true;
            if (!inside)
                problems << name << " is covered by " << (hit ? hit->gameObject().name() : "nothing") << "; ";
        }
        for (eng::Text* text : screen.gameObject().GetComponentsInChildren<eng::Text>(false)) {
            if (!text->gameObject().activeInHierarchy() || text->text.empty()) continue;
            auto* rect = text->GetComponent<eng::RectTransform>();
            // Font size is in canvas units and the canvas scale turns it into pixels: size 28 at
            // scale 0.5 gives 14 and passes, at 0.4 it gives 11.2 and is reported.
            const float px = text->fontSize * (rect ? rect->canvasScale() : 1.0f);
            if (px < kMinTextPixels)
                problems << "label " << text->gameObject().name() << " is " << px << " px; ";
            if (!rect) continue;
            const eng::TextLayoutResult& layout = text->Rebuild(*rect);
            if (!layout.fits) problems << "label " << text->text << " does not fit its rectangle; ";
            // Its letters keep clear of the pictures beside it (an icon next to its label, say).
            eng::Vec2 lo{1e9f}, hi{-1e9f};
            // Grows one box around all the glyph quads. The start values are inside out, so the
            // first quad sets both corners.
            for (const auto& q : layout.quads) {
                lo = glm::min(lo, q.min);
                hi = glm::max(hi, q.max);
            }
            // Without quads the box is still inside out, and without a parent there are no
            // siblings to compare with.
            if (layout.quads.empty() || !text->transform().parent()) continue;
            const eng::UiRect& r = rect->rect();  // y up; the quads count y down from the top
            // Flips y: with yMax 50, quads from 10 to 30 below the top span y 20 to 40 in the
            // rectangle.
            const eng::Vec2 a = rect->LocalToScreen({r.xMin() + lo.x, r.yMax() - hi.y});
            const eng::Vec2 b = rect->LocalToScreen({r.xMin() + hi.x, r.yMax() - lo.y});
            // The corners are sorted again because the screen's y may run the other way from the
            // rectangle's.
            const eng::Vec2 gMin = glm::min(a, b), gMax = glm::max(a, b);
            for (eng::Transform* sibling : text->transform().parent()->children()) {
                if (sibling == &text->transform() || !sibling->gameObject().activeInHierarchy()) continue;
                auto* image = sibling->gameObject().GetComponent<eng::UiImage>();
                auto* srect = sibling->gameObject().GetComponent<eng::RectTransform>();
                if (!image || !srect || image->color.a < 0.05f) continue;
                const eng::ClipRectF box = srect->ScreenBounds();
                // Overlap on each axis, negative when the boxes are apart: letters from 100 to 200
                // and a picture from 190 to 240 share 10 px.
                const float w = std::min(gMax.x, box.x + box.width) - std::max(gMin.x, box.x);
                const float h = std::min(gMax.y, box.y + box.height) - std::max(gMin.y, box.y);
                const bool behind = box.x <= gMin.x && box.y <= gMin.y && box.x + box.width >= gMax.x &&
                                    box.y + box.height >= gMax.y;  // a backdrop under the whole label
                // Both overlaps must exceed 2 px, so boxes that only touch or share one axis pass.
                // A picture that encloses the whole label is its backdrop.
                if (w > 2.0f && h > 2.0f && !behind)
                    problems << "label " << text->text << " runs into " << sibling->gameObject().name()
                             << "; ";
            }
        }
        // All problems are gathered before returning, so one run lists every fault of a screen. An
        // empty result is a pass.
        return problems.str();
    }
};

TEST_P(ScreenLayout, ControlsAreInsideTheWindowPressableAndLabelsReadable) {
    StartGame(1);
    // Resized once the game has started, so the screens already built have to adapt to the new
    // window.
    Resize(GetParam().width, GetParam().height);
    RealSeconds(1.0);  // the opening fade is gone
    const std::vector<UIScreen*> screens{Module<UIStart>(),  Module<UIGame>(),        Module<UIHome>(),
                                         Module<UIFinish>(), Module<UIFailed>(),      Module<UISettings>(),
                                         Module<UIRateUs>(), Module<UIReviveScreen>()};
    for (UIScreen* screen : screens) {
        ASSERT_NE(screen, nullptr);
        // EXPECT lets the loop go on after a failure, so the remaining screens are still checked
        // in this window.
        EXPECT_EQ(Check(*screen), "") << screen->gameObject().name() << " in " << GetParam().name;
    }
}

INSTANTIATE_TEST_SUITE_P(Windows, ScreenLayout,
                         ::testing::Values(Window{"Phone1080x1920", 1080, 1920},
                                           Window{"Phone720x1280", 720, 1280},
                                           Window{"TallPhone1080x2400", 1080, 2400},
                                           Window{"Desktop1280x720", 1280, 720},
                                           Window{"Desktop1920x1080", 1920, 1080}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
