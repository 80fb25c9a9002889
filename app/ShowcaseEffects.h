#pragma once
// The showcase's corner of the game's own effects: "DrawnPath" (a path drawn through point objects and
// smoothed by the game's curved line), "HarbourWater" (a plane of the level water shader whose look comes
// from a water setter's shared block) and "BlurredSnapshot" (a board showing the scene as the main camera
// sees it, captured and blurred once graphics are there). Object names and the info below are the contract
// with the screenshot test.
#include <vector>

#include "engine/core/Math.h"

namespace eng {
class World;
}

namespace app {

struct EffectsShowcaseInfo {
    std::vector<eng::Vec3> pathPoints;
    eng::Color pathColor{1.0f, 0.2f, 0.85f, 1.0f};
    eng::Vec3 waterCenter{0.0f};
    eng::Color waterColor{0.08f, 0.72f, 0.3f, 1.0f};
    eng::Vec3 snapshotCenter{0.0f};
    eng::Vec2 snapshotSize{0.0f};
};

EffectsShowcaseInfo BuildEffectsShowcase(eng::World& world);

}  // namespace app
