/*
 * Describes the UI components to the type registry, so that data can name a component, its fields
 * and its enum values by string. RegisterUiTypes registers the enums and the padding record first
 * and the components after them. The templates above it bind the fields that a family of
 * components inherits and, except for the linear layouts and shadows, return the binder so that
 * the caller can chain the fields of its own type. State that is computed or written at run time
 * is not bound.
 */
#include "engine/ui/RegisterUiTypes.h"

#include "engine/assets/RegisterEngineTypes.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/IconFactory.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/WorldAnchor.h"

namespace eng {
namespace {

// Graphic::stateTint is written by selectables at run time and is not data.
template <class T>
FieldBinder<T> GraphicFields(TypeRegistry& r, const char* name) {
    // T is the concrete component, while the member pointers name the base class; they convert
    // because T derives from Graphic. A new field of the base is added once here and reaches both
    // UiImage and Text.
    auto b = r.Component<T>(name);
    b.Field("color", &Graphic::color).Field("raycastTarget", &Graphic::raycastTarget);
    return b;
}

// Binds the part shared by Selectable, Button, Toggle and Slider. The press state and the shown
// and usable times stay out, because Selectable keeps those itself while running.
template <class T>
FieldBinder<T> SelectableFields(TypeRegistry& r, const char* name) {
    auto b = r.Component<T>(name);
    b.Field("interactable", &Selectable::interactable)
        .Field("transition", &Selectable::transition)
        .Field("targetGraphic", &Selectable::targetGraphic)
        .Field("normalColor", &Selectable::normalColor)
        .Field("pressedColor", &Selectable::pressedColor)
        .Field("disabledColor", &Selectable::disabledColor)
        .Field("fadeDuration", &Selectable::fadeDuration);
    // Returning the binder lets Button, Toggle and Slider go on with their own fields in the same
    // chain.
    return b;
}

// Holds just what the linear groups and the grid have in common. Spacing is not here because each
// of the two declares its own member for it.
template <class T>
FieldBinder<T> LayoutGroupFields(TypeRegistry& r, const char* name) {
    auto b = r.Component<T>(name);
    b.Field("padding", &LayoutGroup::padding).Field("childAlignment", &LayoutGroup::childAlignment);
    return b;
}

// Horizontal and vertical groups have the same data fields, so nothing is left to chain and no
// binder is returned.
template <class T>
void LinearLayoutFields(TypeRegistry& r, const char* name) {
    LayoutGroupFields<T>(r, name)
        .Field("spacing", &HorizontalOrVerticalLayoutGroup::spacing)
        .Field("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth)
        .Field("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight)
        .Field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth)
        .Field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight)
        .Field("reverseArrangement", &HorizontalOrVerticalLayoutGroup::reverseArrangement);
}

// Serves Outline as well, which inherits its fields from Shadow. RectTransform::parts() likewise
// finds either kind with one cast to Shadow and keeps the first, so a second effect on the same
// object is not picked up there.
template <class T>
void ShadowFields(TypeRegistry& r, const char* name) {
    r.Component<T>(name)
        .Field("effectColor", &Shadow::effectColor)
        .Field("effectDistance", &Shadow::effectDistance)
        .Field("useGraphicAlpha", &Shadow::useGraphicAlpha);
}

}  // namespace

// The strings are the data format. A C++ member can be renamed by editing its pointer here, but
// changing a string cuts off data that uses the old name. A new field or enum value cannot be
// named in data until it has a line here.
void RegisterUiTypes(TypeRegistry& r) {
    r.Enum<TextAnchor>({{"UpperLeft", TextAnchor::UpperLeft},
                        {"UpperCenter", TextAnchor::UpperCenter},
                        {"UpperRight", TextAnchor::UpperRight},
                        {"MiddleLeft", TextAnchor::MiddleLeft},
                        {"MiddleCenter", TextAnchor::MiddleCenter},
                        {"MiddleRight", TextAnchor::MiddleRight},
                        {"LowerLeft", TextAnchor::LowerLeft},
                        {"LowerCenter", TextAnchor::LowerCenter},
                        {"LowerRight", TextAnchor::LowerRight}});
    // Nested enums are registered by their own type, so equal value names in different enums do
    // not collide.
    r.Enum<Canvas::ScaleMode>({{"ConstantPixelSize", Canvas::ScaleMode::ConstantPixelSize},
                               {"ScaleWithScreenSize", Canvas::ScaleMode::ScaleWithScreenSize}});
    // MatchWidthOrHeight with a capital M is a value of this enum; matchWidthOrHeight, bound on
    // Canvas below, is a separate field.
    r.Enum<Canvas::ScreenMatchMode>({{"MatchWidthOrHeight", Canvas::ScreenMatchMode::MatchWidthOrHeight},
                                     {"Expand", Canvas::ScreenMatchMode::Expand},
                                     {"Shrink", Canvas::ScreenMatchMode::Shrink}});
    r.Enum<UiImage::Type>({{"Simple", UiImage::Type::Simple},
                           {"Sliced", UiImage::Type::Sliced},
                           {"Filled", UiImage::Type::Filled}});
    r.Enum<UiImage::FillMethod>({{"Horizontal", UiImage::FillMethod::Horizontal},
                                 {"Vertical", UiImage::FillMethod::Vertical},
                                 {"Radial360", UiImage::FillMethod::Radial360}});
    // ColorTint is the value that makes Selectable::ApplyTint write to the graphic; with None the
    // graphic's state tint is left alone.
    r.Enum<Selectable::Transition>(
        {{"None", Selectable::Transition::None}, {"ColorTint", Selectable::Transition::ColorTint}});
    r.Enum<Slider::Direction>({{"LeftToRight", Slider::Direction::LeftToRight},
                               {"RightToLeft", Slider::Direction::RightToLeft},
                               {"BottomToTop", Slider::Direction::BottomToTop},
                               {"TopToBottom", Slider::Direction::TopToBottom}});
    // Clamped is the default in ScrollRect, so data needs this field just to ask for Unrestricted.
    r.Enum<ScrollRect::MovementType>({{"Unrestricted", ScrollRect::MovementType::Unrestricted},
                                      {"Clamped", ScrollRect::MovementType::Clamped}});
    r.Enum<GridLayoutGroup::Constraint>({{"Flexible", GridLayoutGroup::Constraint::Flexible},
                                         {"FixedColumnCount", GridLayoutGroup::Constraint::FixedColumnCount},
                                         {"FixedRowCount", GridLayoutGroup::Constraint::FixedRowCount}});
    r.Enum<ContentSizeFitter::Fit>({{"Unconstrained", ContentSizeFitter::Fit::Unconstrained},
                                    {"MinSize", ContentSizeFitter::Fit::MinSize},
                                    {"PreferredSize", ContentSizeFitter::Fit::PreferredSize}});
    // A record is a plain value with named parts, not a component; it describes the four sides of
    // a padding.
    r.Record<UiPadding>("UiPadding")
        .Field("left", &UiPadding::left)
        .Field("right", &UiPadding::right)
        .Field("top", &UiPadding::top)
        .Field("bottom", &UiPadding::bottom);

    r.Component<Canvas>("Canvas")
        .Field("sortingOrder", &Canvas::sortingOrder)
        .Field("scaleMode", &Canvas::scaleMode)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("screenMatchMode", &Canvas::screenMatchMode)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("scaleFactor", &Canvas::scaleFactor);
    // These settings reach further than the object itself: Selectable asks CanvasGroup for the
    // alpha and the permission to interact that apply to its object, in addition to its own
    // interactable flag. A control under a chain alpha of 0 counts as off screen and takes no
    // press.
    r.Component<CanvasGroup>("CanvasGroup")
        .Field("alpha", &CanvasGroup::alpha)
        .Field("interactable", &CanvasGroup::interactable)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups);
    // The offsets are not bound because they derive from these five. Data for a stretched element
    // with an inset of 10 on each side and pivot 0.5 gives anchors 0 and 1, anchoredPosition 0 and
    // sizeDelta -20. The rectangle and matrix are results of the layout pass and have no entry.
    r.Component<RectTransform>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta);

    // The font (Text) is a shared handle with no asset key; labels use the default font. An image's sprite is
    // named in data by the icon it shows ("icon": a registered icon's name, or "panel" for the rounded
    // panel). In a template's component list "type" is the component's type name, so the image's own type is
    // also bound as "imageType" there; "type" itself still works in overrides, which name the component by
    // key.
    GraphicFields<UiImage>(r, "UiImage")
        .Field("type", &UiImage::type)
        .Field("imageType", &UiImage::type)
        .Field("preserveAspect", &UiImage::preserveAspect)
        .Field("fillCenter", &UiImage::fillCenter)
        .Field("fillMethod", &UiImage::fillMethod)
        .Field("fillAmount", &UiImage::fillAmount)
        .Field("fillOrigin", &UiImage::fillOrigin)
        .Field("fillClockwise", &UiImage::fillClockwise)
        .Field("pixelsPerUnitMultiplier", &UiImage::pixelsPerUnitMultiplier);
    // Bound through a setter because the sprite has to be looked up from a name. The name "panel"
    // is tested first, so an icon registered under that same name could not be reached from data.
    // The comparison is exact, including case.
    BindSetter<UiImage, std::string>(r, "icon", [](UiImage& image, const std::string& name) {
        image.sprite = name == "panel" ? IconFactory::RoundedPanel() : IconFactory::Get(name);
    });
    GraphicFields<Text>(r, "Text")
        .Field("text", &Text::text)
        .Field("fontSize", &Text::fontSize)
        .Field("alignment", &Text::alignment)
        .Field("wrap", &Text::wrap)
        .Field("verticalOverflow", &Text::verticalOverflow)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("richText", &Text::richText)
        .Field("bestFit", &Text::bestFit)
        .Field("minSize", &Text::minSize)
        .Field("maxSize", &Text::maxSize);
    ShadowFields<Shadow>(r, "Shadow");
    ShadowFields<Outline>(r, "Outline");

    SelectableFields<Selectable>(r, "Selectable");
    // With pressAnimationDuration at 0 or below, the button reaches pressScale in a single update.
    // The click events are not bound here.
    SelectableFields<Button>(r, "Button")
        .Field("pressScale", &Button::pressScale)
        .Field("pressAnimationDuration", &Button::pressAnimationDuration);
    r.Component<ToggleGroup>("ToggleGroup").Field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
    SelectableFields<Toggle>(r, "Toggle")
        .Field("isOn", &Toggle::isOn)
        .Field("graphic", &Toggle::graphic)
        .Field("group", &Toggle::group);
    // The value is bound to the field itself, as are its limits, so this line adds no clamping or
    // rounding of its own.
    SelectableFields<Slider>(r, "Slider")
        .Field("minValue", &Slider::minValue)
        .Field("maxValue", &Slider::maxValue)
        .Field("wholeNumbers", &Slider::wholeNumbers)
        .Field("value", &Slider::value)
        .Field("direction", &Slider::direction)
        .Field("fillRect", &Slider::fillRect)
        .Field("handleRect", &Slider::handleRect);
    // Pages run along the horizontal axis whenever horizontal is true, which is the default, so a
    // vertical pager has to set horizontal to false. The content and viewport are weak references
    // to rectangles, and velocity, drag and snap state are left out.
    r.Component<ScrollRect>("ScrollRect")
        .Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("movementType", &ScrollRect::movementType)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate)
        .Field("snapToPages", &ScrollRect::snapToPages)
        .Field("snapDuration", &ScrollRect::snapDuration)
        .Field("flickThreshold", &ScrollRect::flickThreshold);

    r.Component<LayoutElement>("LayoutElement")
        .Field("ignoreLayout", &LayoutElement::ignoreLayout)
        .Field("minWidth", &LayoutElement::minWidth)
        .Field("minHeight", &LayoutElement::minHeight)
        .Field("preferredWidth", &LayoutElement::preferredWidth)
        .Field("preferredHeight", &LayoutElement::preferredHeight)
        .Field("flexibleWidth", &LayoutElement::flexibleWidth)
        .Field("flexibleHeight", &LayoutElement::flexibleHeight);
    LinearLayoutFields<HorizontalLayoutGroup>(r, "HorizontalLayoutGroup");
    LinearLayoutFields<VerticalLayoutGroup>(r, "VerticalLayoutGroup");
    // The grid shares padding and childAlignment with the linear groups but not their child
    // control and expand flags; its children are described by cellSize.
    LayoutGroupFields<GridLayoutGroup>(r, "GridLayoutGroup")
        .Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("constraint", &GridLayoutGroup::constraint)
        .Field("constraintCount", &GridLayoutGroup::constraintCount);
    // Each axis has its own mode, so a label can keep a fixed width and fit its height.
    r.Component<ContentSizeFitter>("ContentSizeFitter")
        .Field("horizontalFit", &ContentSizeFitter::horizontalFit)
        .Field("verticalFit", &ContentSizeFitter::verticalFit);
    r.Component<Mask>("Mask").Field("showMaskGraphic", &Mask::showMaskGraphic);
    // It has no fields, yet still needs its entry so that data can name the type.
    r.Component<RectMask2D>("RectMask2D");
    r.Component<WorldAnchor>("WorldAnchor")
        .Field("camera", &WorldAnchor::camera)
        .Field("worldHeight", &WorldAnchor::worldHeight)
        .Field("sizeLimits", &WorldAnchor::sizeLimits);
}

}  // namespace eng
