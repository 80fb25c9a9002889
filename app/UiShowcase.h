#pragma once
// A screen with one of every canvas widget (images of each type, labels, buttons, slider, toggles, a paged
// scroll view, layout groups, masks, a faded group and every registered icon) in the game's look, for
// `slowshot --showcase-ui` and for checking the canvas by eye. Returns the canvas object.
#include "engine/scene/World.h"

namespace eng {
class Canvas;
}

namespace app {

eng::Canvas* BuildUiShowcase(eng::World& world);

}  // namespace app
