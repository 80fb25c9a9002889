/*
 * Checks the two curve formulas of GraphicFunctions at parameter values where the result can be
 * worked out by hand. Comparisons allow a small tolerance per axis, since the points are computed
 * in floats.
 */
#include "core/GraphicFunctions.h"

#include <gtest/gtest.h>

namespace {

using eng::Vec3;

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(GetQuadraticCoordinates, EndsAndMiddle) {
    const Vec3 p0{0, 0, 0}, c0{1, 2, 0}, p1{2, 0, 4};
    ExpectNear(GraphicFunctions::GetQuadraticCoordinates(p0, c0, p1, 0.0f), p0);
    ExpectNear(GraphicFunctions::GetQuadraticCoordinates(p0, c0, p1, 1.0f), p1);
    // At t = 0.5 the weights (1-t)^2, 2t(1-t) and t^2 are 0.25, 0.5 and 0.25, which gives (1, 1,
    // 1) here.
    ExpectNear(GraphicFunctions::GetQuadraticCoordinates(p0, c0, p1, 0.5f),
               0.25f * p0 + 0.5f * c0 + 0.25f * p1);
}

TEST(GetCatmullRomPosition, PassesThroughTheInnerPoints) {
    const Vec3 p0{-1, 3, 0}, p1{0, 0, 0}, p2{2, 1, 1}, p3{5, -2, 0};
    ExpectNear(GraphicFunctions::GetCatmullRomPosition(0.0f, p0, p1, p2, p3), p1);
    ExpectNear(GraphicFunctions::GetCatmullRomPosition(1.0f, p0, p1, p2, p3), p2);
    // On evenly spaced points of a line it is the line itself.
    ExpectNear(GraphicFunctions::GetCatmullRomPosition(0.25f, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {3, 0, 0}),
               {1.25f, 0, 0});
    // The tangent at p1 is (p2 - p0) / 2 (central difference around t = 0).
    const float h = 1e-2f;
    // Samples at -h, so t must not be clamped to 0..1. The expected slope is (1.5, -1, 0.5); the
    // cubic term adds an error of up to 0.0004, hence the wider tolerance.
    const Vec3 slope = (GraphicFunctions::GetCatmullRomPosition(h, p0, p1, p2, p3) -
                        GraphicFunctions::GetCatmullRomPosition(-h, p0, p1, p2, p3)) /
                       (2.0f * h);
    ExpectNear(slope, 0.5f * (p2 - p0), 1e-3f);
}

}  // namespace
