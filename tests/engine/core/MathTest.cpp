/*
 * Pins down the rotation conventions that the rest of the code relies on: which way positive
 * angles turn, how Euler angles and quaternions convert, and the sign and wrapping of angle
 * differences. Angles are in degrees. Results are compared within small tolerances, mostly by
 * rotating an axis and looking at where it lands.
 */
#include "engine/core/Math.h"

#include <gtest/gtest.h>

namespace {

void ExpectVec(const eng::Vec3& a, const eng::Vec3& b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(Math, AxisConventions) {
    // Turning right about up takes forward to right; pitching positive about right looks down.
    ExpectVec(eng::Euler(0, 90, 0) * eng::kForward, eng::kRight);
    ExpectVec(eng::Euler(90, 0, 0) * eng::kForward, eng::kDown);
    ExpectVec(eng::Euler(0, 0, 90) * eng::kRight, eng::kUp);
}

class EulerRoundTrip : public ::testing::TestWithParam<eng::Vec3> {};

TEST_P(EulerRoundTrip, ToEulerGivesTheSameRotation) {
    const eng::Quat q = eng::Euler(GetParam());
    const eng::Quat back = eng::Euler(eng::ToEuler(q));
    // Compares the rotations rather than the angles, since different triples can describe the same
    // rotation: at a pitch of 90, yaw and roll turn about the same axis. An input of -45 must also
    // come back within 0 to 360.
    EXPECT_LT(eng::Angle(q, back), 0.05f);
    const eng::Vec3 e = eng::ToEuler(q);
    for (int i = 0; i < 3; ++i) {
        EXPECT_GE(e[i], 0.0f);
        EXPECT_LT(e[i], 360.0f);
    }
}

INSTANTIATE_TEST_SUITE_P(Angles, EulerRoundTrip,
                         ::testing::Values(eng::Vec3(0), eng::Vec3(10, 20, 30), eng::Vec3(-45, 170, 5),
                                           eng::Vec3(89, 0, 0), eng::Vec3(90, 45, 0), eng::Vec3(0, 359, 0),
                                           eng::Vec3(-90, 10, 20)));

TEST(Math, LookRotationFacesTheDirection) {
    const eng::Vec3 dir = glm::normalize(eng::Vec3(1, 0.5f, -2));
    const eng::Quat q = eng::LookRotation(dir);
    ExpectVec(q * eng::kForward, dir);
    // Facing the direction alone would allow any roll; this rules out an upside-down result.
    EXPECT_GT((q * eng::kUp).y, 0.0f);
    // Straight up still gives a valid rotation.
    ExpectVec(eng::LookRotation(eng::kUp) * eng::kForward, eng::kUp);
    // A zero direction gives identity.
    ExpectVec(eng::LookRotation(eng::Vec3(0)) * eng::kForward, eng::kForward);
}

TEST(Math, SignedAngleFollowsRotationSense) {
    EXPECT_NEAR(eng::SignedAngle(eng::kForward, eng::kRight, eng::kUp), 90.0f, 1e-3f);
    EXPECT_NEAR(eng::SignedAngle(eng::kForward, eng::kLeft, eng::kUp), -90.0f, 1e-3f);
    EXPECT_NEAR(eng::WrapAngle(270.0f), -90.0f, 1e-4f);
    // The short way from 350 to 10 passes through 0, giving 20 rather than -340.
    EXPECT_NEAR(eng::DeltaAngle(350.0f, 10.0f), 20.0f, 1e-4f);
}

}  // namespace
