#pragma once
// Points on curves: the quadratic Bezier and the uniform Catmull-Rom segment. Stateless.
#include "engine/core/Math.h"

class GraphicFunctions {
public:
    // (1 - t)^2 p0 + 2 t (1 - t) c0 + t^2 p1: p0 at t = 0, p1 at t = 1, pulled towards the control c0.
    static eng::Vec3 GetQuadraticCoordinates(const eng::Vec3& p0, const eng::Vec3& c0, const eng::Vec3& p1,
                                             float t);
    // The uniform Catmull-Rom point between p1 (t = 0) and p2 (t = 1), shaped by p0 and p3.
    static eng::Vec3 GetCatmullRomPosition(float t, const eng::Vec3& p0, const eng::Vec3& p1,
                                           const eng::Vec3& p2, const eng::Vec3& p3);
};
