#pragma once
// A ray (origin and unit direction) and a plane (inside where Distance >= 0), the small geometry cameras hand
// out. Plain values.
#include "engine/core/Math.h"

namespace eng {

struct Ray {
    Vec3 origin{0.0f};
    Vec3 direction{0.0f, 0.0f, 1.0f};
    Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

struct Plane {
    Vec3 normal{0.0f, 1.0f, 0.0f};
    float distance = 0.0f;
    float GetDistanceToPoint(const Vec3& p) const { return glm::dot(normal, p) + distance; }
};

}  // namespace eng
