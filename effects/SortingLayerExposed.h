#pragma once
// A scene-editor marker that shows a renderer's sorting layer in the inspector; it does nothing while the
// game runs.
#include "engine/scene/Component.h"

class SortingLayerExposed : public eng::Component {};
