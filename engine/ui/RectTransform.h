#pragma once
// The rectangle of a canvas element: where it sits inside its parent's rectangle and how big it is.
//
// Canvas space is measured in canvas units with y growing UPWARDS, as the screens were designed: anchor
// (0, 0) is the parent's lower-left corner and (1, 1) its upper-right one. The anchors mark a reference
// rectangle inside the parent; sizeDelta is how much larger than that reference this rectangle is, and
// anchoredPosition is where its pivot sits relative to the pivot's point of the reference. Screen output
// (corners, hit tests, the draw list) is in drawable pixels with a top-left origin and y down; the canvas
// scale and the flip are applied by the UiSystem when it lays the canvas out.
//
// The object's Transform still matters: its localScale (x, y) and the z angle of its localRotation scale and
// turn the rectangle about its pivot, which is how press and punch animations are made. Its localPosition is
// not used (the rectangle places itself).
//
// The computed values (rect(), corners, ScreenToLocal) are those of the last layout pass; UiSystem lays out
// every frame and before each hit test. All fields are plain data that the template loader may set. Main
// thread only.
#include <string>

#include <glm/mat3x3.hpp>

#include "engine/scene/Component.h"
#include "engine/ui/Sprite.h"

namespace eng {

class CanvasGroup;
class ContentSizeFitter;
class Graphic;
class LayoutElement;
class LayoutGroup;
class Mask;
class RectMask2D;
class Shadow;
class WorldAnchor;

// The components of an element's object that layout and drawing use, found once and looked up again only
// when the object's component list changes (the layout pass runs every frame; repeated casts would dominate).
struct UiParts {
    size_t signature = 0;
    ContentSizeFitter* fitter = nullptr;
    LayoutGroup* group = nullptr;
    LayoutElement* layoutElement = nullptr;
    CanvasGroup* canvasGroup = nullptr;
    Mask* mask = nullptr;
    RectMask2D* rectMask = nullptr;
    Shadow* effect = nullptr;  // Shadow or Outline
    WorldAnchor* worldAnchor = nullptr;
    static constexpr int kMaxGraphics = 4;
    Graphic* graphics[kMaxGraphics] = {};
    int graphicCount = 0;
};

class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.0f, 0.0f};
    Vec2 sizeDelta{100.0f, 100.0f};

    // Distances of the lower-left and upper-right corners from their anchors.
    Vec2 offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
    Vec2 offsetMax() const { return anchoredPosition + sizeDelta * (Vec2{1.0f} - pivot); }
    void SetOffsetMin(Vec2 v);
    void SetOffsetMax(Vec2 v);
    // Stretches to fill the parent with the given insets (anchors 0..1).
    void StretchToParent(float left = 0, float bottom = 0, float right = 0, float top = 0);
    // Sets the anchors to one point and the size (the usual fixed-size element).
    void SetFixed(Vec2 anchor, Vec2 size, Vec2 position = Vec2{0.0f}, Vec2 pivotAt = Vec2{0.5f});

    // The rectangle in its own space (origin at the pivot, canvas units, y up), from the last layout.
    const UiRect& rect() const { return rect_; }
    // The size this rectangle has inside a parent rectangle of the given size (a pure function of the
    // fields).
    Vec2 SizeIn(Vec2 parentSize) const { return (anchorMax - anchorMin) * parentSize + sizeDelta; }
    // Where the pivot sits in the parent's own space (pure function of the fields and the parent rectangle).
    Vec2 PivotIn(const UiRect& parentRect) const;
    // Screen corners in pixels: lower-left, upper-left, upper-right, lower-right (as seen on screen).
    void GetWorldCorners(Vec2 out[4]) const;
    // Bounding box of the corners on screen.
    ClipRectF ScreenBounds() const;
    Vec2 LocalToScreen(Vec2 local) const;
    // The point in this rectangle's own space under a screen point; false when the mapping is degenerate
    // (zero scale) or the rectangle was never laid out.
    bool ScreenToLocal(Vec2 screen, Vec2& local) const;
    bool ContainsScreenPoint(Vec2 screen) const;
    // Pixels per canvas unit of the canvas this element was last laid out in.
    float canvasScale() const { return canvasScale_; }
    bool laidOut() const { return laidOut_; }

    // Called by the layout pass: computes rect and matrices from the parent's rectangle and its
    // local-to-screen matrix.
    void Resolve(const UiRect& parentRect, const glm::mat3& parentToScreen, float canvasScale);
    const glm::mat3& localToScreen() const { return toScreen_; }
    // The object's UI components (refreshed when its component list changed). Check enabled() before use.
    const UiParts& parts();

private:
    UiParts parts_;
    UiRect rect_;
    glm::mat3 toScreen_{1.0f};
    float canvasScale_ = 1.0f;
    bool laidOut_ = false;
};

// Creates a game object with a RectTransform under `parent` (null: a root). The usual start of code-built UI.
RectTransform* CreateUiObject(World& world, const std::string& name, RectTransform* parent);

}  // namespace eng
