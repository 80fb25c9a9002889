#pragma once
// TransformData: a saved pose (value type). Declared for saving a camera pose; nothing in the game uses it.
#include "engine/core/Math.h"

struct TransformData {
    eng::Vec3 position{0.0f};
    eng::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    eng::Vec3 scale{1.0f};
};
