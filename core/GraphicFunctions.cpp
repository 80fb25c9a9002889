/*
 * Evaluates both curves directly from their polynomials, without clamping t.
 */
#include "core/GraphicFunctions.h"

eng::Vec3 GraphicFunctions::GetQuadraticCoordinates(const eng::Vec3& p0, const eng::Vec3& c0,
                                                    const eng::Vec3& p1, float t) {
    // At t = 0.5 the weights are 0.25, 0.5 and 0.25.
    const float u = 1.0f - t;
    return u * u * p0 + 2.0f * t * u * c0 + t * t * p1;
}

eng::Vec3 GraphicFunctions::GetCatmullRomPosition(float t, const eng::Vec3& p0, const eng::Vec3& p1,
                                                  const eng::Vec3& p2, const eng::Vec3& p3) {
    // At t = 0.5 the inner points weigh 0.5625 each, the outer ones -0.0625.
    const float t2 = t * t, t3 = t2 * t;
    return 0.5f * (2.0f * p1 + (p2 - p0) * t + (2.0f * p0 - 5.0f * p1 + 4.0f * p2 - p3) * t2 +
                   (3.0f * p1 - p0 - 3.0f * p2 + p3) * t3);
}
