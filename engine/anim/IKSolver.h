#pragma once
// Analytic inverse kinematics on scene transforms: two-bone limbs and a look-at spread over a bone chain.
//
// Both work on world poses and write local rotations through Transform, so they run after the clip pose has
// been applied. Degenerate input (zero-length bones, a target on the root joint) leaves the bones untouched;
// the results are never NaN. Main thread only.
#include <span>

#include "engine/core/Math.h"

namespace eng {

class Transform;

// Turns `upper` and `mid` so that `end` reaches `target` (blended from the current pose by `weight` in
// [0,1]). The limb bends in the plane it already bends in (or towards `hint` when the limb is straight / a
// hint is given). A target out of reach straightens the limb towards it.
void SolveTwoBoneIK(Transform& upper, Transform& mid, Transform& end, const Vec3& target, float weight,
                    const Vec3* hint = nullptr);

struct LookAtBone {
    Transform* bone = nullptr;
    float share = 0.0f;  // part of the remaining turn this bone takes, 0..1
};

// Turns the chain (root first) so that `eye`'s forward looks at `target`: each bone in turn takes its share
// of the rotation still missing, scaled by `weight`. `clamp` in [0,1] limits the turn: 0 = unlimited,
// 0.5 = at most 90 degrees, 1 = no turn.
void SolveLookAt(std::span<const LookAtBone> chain, const Transform& eye, const Vec3& target, float weight,
                 float clamp);

}  // namespace eng
