#pragma once
// Masks: the children of a masked element are clipped to its rectangle, in drawing and in hit tests.
//
// Both kinds clip to the on-screen bounding box of the element's rectangle (the draw list has rectangular
// clips only; a rotated mask clips to its bounds). Mask keeps the element's own graphic as the visible frame
// unless showMaskGraphic is off; RectMask2D is the graphic-less kind used by scroll views. Nested masks
// intersect. Main thread only.
#include "engine/scene/Component.h"

namespace eng {

class Mask : public Component {
public:
    bool showMaskGraphic = true;
};

class RectMask2D : public Component {};

}  // namespace eng
