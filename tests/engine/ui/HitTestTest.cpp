/*
 * Builds small UI trees and checks which graphic, if any, a screen point hits. The fixture lays a
 * box over a panel, and the tests then change one condition at a time, such as group flags,
 * activation, a mask or canvas order, and ask the UI system again through Raycast or
 * IsPointerOverUI. The queries follow the changes directly, with no frame or layout pass requested
 * in between, so these tests also expect a hit test to see the current state of the tree.
 */
#include "UiTestSupport.h"
#include "engine/scene/Component.h"
#include "engine/ui/Mask.h"
#include "engine/ui/Text.h"

namespace {

using eng::Vec2;
using ui_test::UiTest;

class HitTest : public UiTest {
protected:
    // A panel covering screen x 100..500, y 100..500 and a button-sized box inside it at the centre.
    eng::RectTransform* panel = nullptr;
    eng::RectTransform* box = nullptr;
    eng::UiImage* boxImage = nullptr;
    const Vec2 inBox{300, 300}, inPanelOnly{120, 120}, outside{800, 700};

    // Box takes a centre with y up, while the hit points have y down: the panel's centre (300,
    // 500) is screen (300, 300) on an 800-high canvas. The inner box then covers 250..350 on both
    // axes, so inBox lies in both graphics and inPanelOnly just in the panel.
    void SetUp() override {
        UiTest::SetUp();
        panel = Box(root, 300, 500, 400, 400, "Panel");
        Img(panel);
        box = Box(panel, 200, 200, 100, 100, "Inner");
        boxImage = Img(box);
    }
};

TEST_F(HitTest, TopmostTargetUnderThePointerWins) {
    EXPECT_EQ(ui.Raycast(inBox), boxImage);
    EXPECT_EQ(ui.Raycast(inPanelOnly), panel->gameObject().GetComponent<eng::Graphic>());
    EXPECT_EQ(ui.Raycast(outside), nullptr);
    EXPECT_FALSE(ui.IsPointerOverUI(outside));
    EXPECT_EQ(ui.RaycastAll(inBox).size(), 2u);
}

TEST_F(HitTest, GroupThatDoesNotBlockLetsHitsThroughToWhatIsBelow) {
    auto* group = box->gameObject().AddComponent<eng::CanvasGroup>();
    group->blocksRaycasts = false;
    EXPECT_EQ(ui.Raycast(inBox), panel->gameObject().GetComponent<eng::Graphic>());
    // The same on the panel: nothing is left under the point.
    panel->gameObject().AddComponent<eng::CanvasGroup>()->blocksRaycasts = false;
    // The box's own group is still non-blocking here, so with the panel's group switched off too,
    // neither graphic can take the point.
    EXPECT_FALSE(ui.IsPointerOverUI(inBox));
    // ignoreParentGroups starts a fresh chain: the box blocks again.
    group->blocksRaycasts = true;
    group->ignoreParentGroups = true;
    EXPECT_EQ(ui.Raycast(inBox), boxImage);
}

TEST_F(HitTest, InvisibleButBlockingGroupStillBlocks) {
    auto* group = panel->gameObject().AddComponent<eng::CanvasGroup>();
    group->alpha = 0.0f;
    EXPECT_EQ(ui.Raycast(inBox), boxImage);
    EXPECT_TRUE(ui.IsPointerOverUI(inPanelOnly));
    boxImage->color.a = 0.0f;
    EXPECT_EQ(ui.Raycast(inBox), boxImage) << "a transparent raycast target still takes the touch";
}

TEST_F(HitTest, InactiveDisabledOrNonTargetGraphicsAreNotHit) {
    box->gameObject().SetActive(false);
    // The panel is still active below the box, so this only rules out the box.
    EXPECT_NE(ui.Raycast(inBox), boxImage);
    panel->gameObject().SetActive(false);
    EXPECT_FALSE(ui.IsPointerOverUI(inBox));
    panel->gameObject().SetActive(true);
    box->gameObject().SetActive(true);
    boxImage->SetEnabled(false);
    EXPECT_EQ(ui.Raycast(inBox), panel->gameObject().GetComponent<eng::Graphic>());
    boxImage->SetEnabled(true);
    boxImage->raycastTarget = false;
    EXPECT_EQ(ui.Raycast(inBox), panel->gameObject().GetComponent<eng::Graphic>());
    boxImage->raycastTarget = true;
    // The label covers 270..330 by 285..315 on screen, so inBox falls on it as well as on the box.
    eng::RectTransform* labelRt = Box(box, 50, 50, 60, 30, "Label");
    auto* label = labelRt->gameObject().AddComponent<eng::Text>();
    label->text = "Go";
    EXPECT_EQ(ui.Raycast(inBox), label) << "a label is a raycast target unless told otherwise";
    label->raycastTarget = false;
    EXPECT_EQ(ui.Raycast(inBox), boxImage);
}

TEST_F(HitTest, MaskClipsHitsOfItsChildren) {
    // The box is moved half outside the panel; the panel masks it.
    box->anchoredPosition = {390, 200};
    panel->gameObject().AddComponent<eng::RectMask2D>();
    // Centred at screen x 490, the box spans 440..540, and the panel ends at 500. So 480 is in
    // both, while 530 is in the box but past the mask.
    EXPECT_EQ(ui.Raycast({480, 300}), boxImage);
    EXPECT_EQ(ui.Raycast({530, 300}), nullptr) << "the part of the box outside the mask must not be hit";
}

// A component that shows a screen during Update and asks the hit test at once, as a game screen does.
class ShowAndAsk : public eng::Component {
public:
    eng::GameObject* screen = nullptr;
    bool answer = false;
    // Asks just once, in the frame that activates the screen; later updates return early and leave
    // answer as it was. The screen pointer must be set before the first Update, which dereferences
    // it unchecked.
    void Update() override {
        if (screen->activeSelf()) return;
        screen->SetActive(true);
        answer = eng::UiSystem::Current()->IsPointerOverUI({800, 700});
    }
};

TEST_F(HitTest, ScreenShownInUpdateIsHitAtOnce) {
    eng::RectTransform* popup = Box(root, 800, 100, 200, 200, "Popup");
    Img(popup);
    popup->gameObject().SetActive(false);
    Frames(2);
    EXPECT_FALSE(ui.IsPointerOverUI({800, 700}));
    auto* asker = world().CreateGameObject("Asker")->AddComponent<ShowAndAsk>();
    asker->screen = &popup->gameObject();
    Frames(1);
    EXPECT_TRUE(asker->answer);
}

TEST_F(HitTest, HigherSortingOrderCanvasIsOnTop) {
    eng::RectTransform* root2 = eng::CreateUiObject(world(), "Overlay", nullptr);
    auto* overlay = root2->gameObject().AddComponent<eng::Canvas>();
    overlay->scaleMode = eng::Canvas::ScaleMode::ConstantPixelSize;
    // Cover lies on the same pixels as the inner box, so only the canvas order can decide. At -1
    // it loses although it was created later, and at 5 it wins.
    eng::UiImage* cover = Img(Box(root2, 300, 500, 100, 100, "Cover"));
    overlay->sortingOrder = -1;
    EXPECT_EQ(ui.Raycast(inBox), boxImage);
    overlay->sortingOrder = 5;
    EXPECT_EQ(ui.Raycast(inBox), cover);
}

}  // namespace
