// UI components built from a template: values of every kind arrive, and references wire the widgets.
#include <gtest/gtest.h>

#include "engine/ui/IconFactory.h"

#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiImage.h"
#include "tests/engine/registry/RegistryTestSupport.h"

namespace registry_test {
namespace {

using eng::Vec2;

void ExpectVec(Vec2 actual, Vec2 expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
}

// The tolerance is smaller than one step of an 8-bit channel (1/255 is about 0.0039), so a colour
// that is off by a single step in any channel still fails.
void ExpectColor(const eng::Color& c, float r, float g, float b, float a) {
    EXPECT_NEAR(c.r, r, 1e-3f);
    EXPECT_NEAR(c.g, g, 1e-3f);
    EXPECT_NEAR(c.b, b, 1e-3f);
    EXPECT_NEAR(c.a, a, 1e-3f);
}

TEST_F(RegistryTest, UiTemplateSetsEveryComponent) {
    eng::IconLayer dot;
    // A distance function for a disc of radius 30 around (64, 64): the centre gives -30, (94, 64)
    // gives 0, and points further out are positive.
    dot.shape = [](Vec2 p) { return glm::length(p - Vec2{64, 64}) - 30; };
    // The icon has to be registered before the spawn, because the template refers to it by name
    // and the image's sprite is later compared with this one.
    eng::IconFactory::Register("fixture_badge", {dot});
    eng::GameObject* screen = Spawn("registry/ui_screen");
    ASSERT_NE(screen, nullptr);

    // An empty path makes Get look on the root object itself instead of searching for a child.
    auto* canvas = Get<eng::Canvas>(screen, "");
    auto* group = Get<eng::CanvasGroup>(screen, "");
    // Get reports a missing component but carries on and returns null. The assertion after each
    // lookup is what ends the test before the pointer is used.
    ASSERT_TRUE(canvas && group);
    EXPECT_EQ(canvas->sortingOrder, 3);
    EXPECT_EQ(canvas->scaleMode, eng::Canvas::ScaleMode::ConstantPixelSize);
    ExpectVec(canvas->referenceResolution, {720, 1280});
    EXPECT_EQ(canvas->screenMatchMode, eng::Canvas::ScreenMatchMode::Expand);
    EXPECT_FLOAT_EQ(canvas->matchWidthOrHeight, 1.0f);
    EXPECT_FLOAT_EQ(canvas->scaleFactor, 2.0f);
    EXPECT_FLOAT_EQ(group->alpha, 0.5f);
    EXPECT_FALSE(group->interactable);
    EXPECT_FALSE(group->blocksRaycasts);
    EXPECT_TRUE(group->ignoreParentGroups);

    auto* panelRect = Get<eng::RectTransform>(screen, "Panel");
    ASSERT_NE(panelRect, nullptr);
    ExpectVec(panelRect->anchorMin, {0, 0});
    ExpectVec(panelRect->anchorMax, {1, 0.5f});
    ExpectVec(panelRect->pivot, {0, 1});
    ExpectVec(panelRect->anchoredPosition, {10, -20});
    ExpectVec(panelRect->sizeDelta, {-40, 300});

    auto* image = Get<eng::UiImage>(screen, "Panel");
    ASSERT_NE(image, nullptr);
    // 128/255 is about 0.502, which is 0.002 away from 0.5 and so outside the tolerance: the check
    // tells a half-transparent byte from a plain one half.
    ExpectColor(image->color, 1, 0, 0, 128.0f / 255.0f);
    EXPECT_FALSE(image->raycastTarget);
    EXPECT_EQ(image->type, eng::UiImage::Type::Filled);
    EXPECT_TRUE(image->preserveAspect);
    EXPECT_FALSE(image->fillCenter);
    EXPECT_EQ(image->fillMethod, eng::UiImage::FillMethod::Vertical);
    EXPECT_FLOAT_EQ(image->fillAmount, 0.25f);
    EXPECT_EQ(image->sprite, eng::IconFactory::Get("fixture_badge")) << "the icon named in data";
    // Guards the line above: if an unknown name gave the same sprite as the registered one, that
    // comparison would pass even with a wrong icon.
    EXPECT_NE(image->sprite, eng::IconFactory::Get("no icon of that name"));
    EXPECT_EQ(image->fillOrigin, 2);
    EXPECT_FALSE(image->fillClockwise);
    EXPECT_FLOAT_EQ(image->pixelsPerUnitMultiplier, 3.0f);

    auto* outline = Get<eng::Outline>(screen, "Panel");
    ASSERT_NE(outline, nullptr);
    ExpectColor(outline->effectColor, 0, 0, 1, 1);
    ExpectVec(outline->effectDistance, {1, -2});
    EXPECT_FALSE(outline->useGraphicAlpha);

    auto* column = Get<eng::VerticalLayoutGroup>(screen, "Panel");
    ASSERT_NE(column, nullptr);
    EXPECT_FLOAT_EQ(column->padding.left, 4.0f);
    EXPECT_FLOAT_EQ(column->padding.top, 8.0f);
    EXPECT_FLOAT_EQ(column->padding.right, 0.0f);  // left out: the record's default
    EXPECT_EQ(column->childAlignment, eng::TextAnchor::MiddleCenter);
    EXPECT_FLOAT_EQ(column->spacing, 12.0f);
    EXPECT_TRUE(column->childControlWidth);
    EXPECT_TRUE(column->childControlHeight);
    EXPECT_FALSE(column->childForceExpandWidth);
    EXPECT_FALSE(column->childForceExpandHeight);
    EXPECT_TRUE(column->reverseArrangement);

    auto* fitter = Get<eng::ContentSizeFitter>(screen, "Panel");
    auto* mask = Get<eng::Mask>(screen, "Panel");
    ASSERT_TRUE(fitter && mask);
    EXPECT_EQ(fitter->horizontalFit, eng::ContentSizeFitter::Fit::MinSize);
    EXPECT_EQ(fitter->verticalFit, eng::ContentSizeFitter::Fit::PreferredSize);
    EXPECT_FALSE(mask->showMaskGraphic);

    auto* label = Get<eng::Text>(screen, "Panel/Label");
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text, "Level 3");
    EXPECT_FLOAT_EQ(label->fontSize, 48.0f);
    EXPECT_EQ(label->alignment, eng::TextAnchor::LowerRight);
    EXPECT_FALSE(label->wrap);
    EXPECT_TRUE(label->verticalOverflow);
    EXPECT_FLOAT_EQ(label->lineSpacing, 1.5f);
    EXPECT_FALSE(label->richText);
    EXPECT_TRUE(label->bestFit);
    EXPECT_FLOAT_EQ(label->minSize, 12.0f);
    EXPECT_FLOAT_EQ(label->maxSize, 60.0f);
    ExpectColor(label->color, 0, 1, 0, 1);
    auto* shadow = Get<eng::Shadow>(screen, "Panel/Label");
    ASSERT_NE(shadow, nullptr);
    ExpectVec(shadow->effectDistance, {2, 2});
    auto* element = Get<eng::LayoutElement>(screen, "Panel/Label");
    ASSERT_NE(element, nullptr);
    EXPECT_TRUE(element->ignoreLayout);
    // The six sizes are all different, so two fields bound to each other's names would be noticed.
    EXPECT_FLOAT_EQ(element->minWidth, 10.0f);
    EXPECT_FLOAT_EQ(element->minHeight, 11.0f);
    EXPECT_FLOAT_EQ(element->preferredWidth, 200.0f);
    EXPECT_FLOAT_EQ(element->preferredHeight, 50.0f);
    EXPECT_FLOAT_EQ(element->flexibleWidth, 1.0f);
    EXPECT_FLOAT_EQ(element->flexibleHeight, 2.0f);

    auto* play = Get<eng::Button>(screen, "Panel/Play");
    ASSERT_NE(play, nullptr);
    EXPECT_FALSE(play->interactable);
    EXPECT_EQ(play->transition, eng::Selectable::Transition::None);
    // The pointers are compared, so the button must refer to the very image on the Panel object of
    // this instance, which is the button's own parent, and not to an equal one elsewhere.
    EXPECT_EQ(play->targetGraphic.get(), image);
    ExpectColor(play->normalColor, 0.9f, 0.9f, 0.9f, 1);
    // Written as byte fractions, 0x11, 0x22 and 0x33 come to about 0.067, 0.133 and 0.2. The three
    // channels differ, so swapped ones would fail, and alpha is expected to be fully opaque.
    ExpectColor(play->pressedColor, 0x11 / 255.0f, 0x22 / 255.0f, 0x33 / 255.0f, 1);
    ExpectColor(play->disabledColor, 0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_FLOAT_EQ(play->fadeDuration, 0.3f);
    EXPECT_FLOAT_EQ(play->pressScale, 0.8f);
    EXPECT_FLOAT_EQ(play->pressAnimationDuration, 0.2f);
    auto* press = Get<eng::Selectable>(screen, "Panel/Press");
    ASSERT_NE(press, nullptr);
    EXPECT_FLOAT_EQ(press->fadeDuration, 0.5f);

    // The toggle and its group sit on the same object, so the group reference checked below leads
    // back to the object that holds it, while the graphic reference leads to a child.
    auto* sound = Get<eng::Toggle>(screen, "Panel/Sound");
    auto* soundGroup = Get<eng::ToggleGroup>(screen, "Panel/Sound");
    auto* check = Get<eng::UiImage>(screen, "Panel/Sound/Check");
    ASSERT_TRUE(sound && soundGroup && check);
    // The off state matters again at the end of the test, where the check mark must be hidden
    // after a frame.
    EXPECT_FALSE(sound->isOn);
    EXPECT_EQ(sound->graphic.get(), check);
    EXPECT_EQ(sound->group.get(), soundGroup);
    EXPECT_TRUE(soundGroup->allowSwitchOff);

    auto* volume = Get<eng::Slider>(screen, "Panel/Volume");
    auto* fill = Get<eng::RectTransform>(screen, "Panel/Volume/Fill");
    auto* handle = Get<eng::RectTransform>(screen, "Panel/Volume/Handle");
    ASSERT_TRUE(volume && fill && handle);
    // Range and value are picked to work together: 4 is already whole, so wholeNumbers has nothing
    // to round, and it lies 3 of 9 units above the minimum, which gives the one third expected of
    // the fill later.
    EXPECT_FLOAT_EQ(volume->minValue, 1.0f);
    EXPECT_FLOAT_EQ(volume->maxValue, 10.0f);
    EXPECT_TRUE(volume->wholeNumbers);
    EXPECT_FLOAT_EQ(volume->value, 4.0f);
    // The direction decides which axis the fill moves along; the last two checks of this test rely
    // on it being vertical.
    EXPECT_EQ(volume->direction, eng::Slider::Direction::BottomToTop);
    EXPECT_EQ(volume->fillRect.get(), fill);
    EXPECT_EQ(volume->handleRect.get(), handle);

    auto* list = Get<eng::ScrollRect>(screen, "List");
    ASSERT_NE(list, nullptr);
    // The expected side is looked up by path. Should that object be missing, Get records a failure
    // of its own, so two nulls comparing equal can't hide it.
    EXPECT_EQ(list->content.get(), Get<eng::RectTransform>(screen, "List/View/Content"));
    EXPECT_EQ(list->viewport.get(), Get<eng::RectTransform>(screen, "List/View"));
    EXPECT_FALSE(list->horizontal);
    EXPECT_TRUE(list->vertical);
    EXPECT_EQ(list->movementType, eng::ScrollRect::MovementType::Unrestricted);
    EXPECT_FALSE(list->inertia);
    EXPECT_FLOAT_EQ(list->decelerationRate, 0.5f);
    EXPECT_TRUE(list->snapToPages);
    EXPECT_FLOAT_EQ(list->snapDuration, 0.4f);
    EXPECT_FLOAT_EQ(list->flickThreshold, 25.0f);
    EXPECT_NE(Get<eng::RectMask2D>(screen, "List/View"), nullptr);

    auto* grid = Get<eng::GridLayoutGroup>(screen, "List/View/Content");
    // Both layout groups share one object, and the row is switched off in the data. Get finds
    // disabled components too, and the row's spacing must have arrived although it is not enabled.
    auto* row = Get<eng::HorizontalLayoutGroup>(screen, "List/View/Content");
    ASSERT_TRUE(grid && row);
    ExpectVec(grid->cellSize, {64, 32});
    ExpectVec(grid->spacing, {4, 6});
    EXPECT_EQ(grid->constraint, eng::GridLayoutGroup::Constraint::FixedRowCount);
    EXPECT_EQ(grid->constraintCount, 3);
    EXPECT_EQ(grid->childAlignment, eng::TextAnchor::UpperRight);
    // Right and bottom are checked here, left and top on the column above, so between them the two
    // groups cover all four sides of the padding record.
    EXPECT_FLOAT_EQ(grid->padding.right, 5.0f);
    EXPECT_FLOAT_EQ(grid->padding.bottom, 7.0f);
    EXPECT_FLOAT_EQ(row->spacing, 3.0f);
    EXPECT_FALSE(row->enabled());

    // One frame later the widgets have acted on their wiring: the toggle that is off hid its check mark,
    // and the slider's fill reaches a third of the way up ((4 - 1) / (10 - 1)).
    Frames(1);
    // It is the image component that gets disabled. This reads the component's own flag and says
    // nothing about whether the object is active.
    EXPECT_FALSE(check->enabled());
    // Only the y anchor follows the value, since the slider runs from bottom to top; the x anchor
    // stays at 1, the full width.
    EXPECT_NEAR(fill->anchorMax.y, 1.0f / 3.0f, 1e-5f);
    EXPECT_FLOAT_EQ(fill->anchorMax.x, 1.0f);
}

// In a component's JSON the key "type" already names the component class, as in the Rigidbody text
// of the physics test. UiImage also has a field called type, and this test checks that an override
// can still reach that field.
TEST_F(RegistryTest, UiImageTypeIsNamedTypeInOverrides) {
    eng::GameObject* badge = Spawn("registry/ui_badge");
    ASSERT_NE(badge, nullptr);
    // The panel is one level deeper than in the screen test, because the template holding it is
    // placed here as the child named Screen.
    auto* image = Get<eng::UiImage>(badge, "Screen/Panel");
    ASSERT_NE(image, nullptr);
    // Sliced and 0.75 are the overriding values. The fill method, which nobody overrides, shows
    // that changing some fields leaves the component's others as the placed template set them.
    EXPECT_EQ(image->type, eng::UiImage::Type::Sliced);
    EXPECT_FLOAT_EQ(image->fillAmount, 0.75f);
    EXPECT_EQ(image->fillMethod, eng::UiImage::FillMethod::Vertical);  // the placed template's own value
}

}  // namespace
}  // namespace registry_test
