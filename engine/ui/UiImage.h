#pragma once
// An image element: a sprite (or a plain colour without one) drawn into the element's rectangle.
//
// Simple stretches the sprite over the rectangle (preserveAspect fits it inside, centred); Sliced keeps the
// sprite's 9-slice border at its size and stretches the middle; Filled draws a part of the sprite: a
// horizontal or vertical strip growing from fillOrigin, or a radial sweep of fillAmount × 360° starting at
// fillOrigin (0 bottom, 1 right, 2 top, 3 left) in the fillClockwise direction. Named UiImage because
// eng::Image is the pixel buffer. Fields are plain data. Main thread only.
#include "engine/ui/Graphic.h"

namespace eng {

class UiImage : public Graphic {
public:
    enum class Type { Simple, Sliced, Filled };
    enum class FillMethod { Horizontal, Vertical, Radial360 };

    SpritePtr sprite;
    Type type = Type::Simple;
    bool preserveAspect = false;
    bool fillCenter = true;  // Sliced: draw the middle
    FillMethod fillMethod = FillMethod::Radial360;
    float fillAmount = 1.0f;
    int fillOrigin = 0;
    bool fillClockwise = true;
    float pixelsPerUnitMultiplier = 1.0f;

    ImagePtr mainTexture() const override { return sprite ? sprite->image : nullptr; }
    void Populate(UiMeshBuilder& builder, const RectTransform& rect) override;
    bool GetLayoutSizes(int axis, const RectTransform& rect, LayoutSizes& out) override;

    // Sets the element's size to the sprite's (no-op without a sprite).
    void SetNativeSize();

private:
    void PopulateSliced(UiMeshBuilder& b, const UiRect& r, const Color& c) const;
    void PopulateFilled(UiMeshBuilder& b, const UiRect& r, const Color& c) const;
};

}  // namespace eng
