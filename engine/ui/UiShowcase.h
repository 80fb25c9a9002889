#pragma once
// A screen with one of every canvas widget (images of each type, labels, buttons, slider, toggles, a paged
// scroll view, layout groups, masks, a faded group and every icon), for `slowshot --showcase` and for
// checking the canvas by eye. Returns the canvas object.
#include "engine/scene/World.h"

namespace eng {

class Canvas;

Canvas* BuildUiShowcase(World& world);

}  // namespace eng
