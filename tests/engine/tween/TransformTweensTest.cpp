// Transform shortcuts, paths, punches and shakes.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/core/Random.h"
#include "engine/tween/CatmullRomPath.h"
#include "tests/engine/tween/TweenTestSupport.h"

namespace {

using eng::Ease;
using eng::Vec3;
using tween_test::ExpectVec;
using tween_test::TweenTest;

TEST_F(TweenTest, MovesWorldLocalAndPerAxis) {
    auto& parent = MakeTransform("parent");
    parent.SetPosition({10, 0, 0});
    auto& child = world().CreateGameObject("child", &parent)->transform();
    child.SetLocalPosition({0, 1, 2});
    // Halfway from y 1 to 5 is 3 in local space; the parent's x of 10 then shows only in the world
    // position.
    eng::DoLocalMove(child, {0, 5, 2}, 1.0f).SetEase(Ease::Linear);
    auto& other = MakeTransform("other");
    other.SetPosition({1, 2, 3});
    eng::DoMoveY(other, 8.0f, 1.0f).SetEase(Ease::Linear);
    Step(0.5f);
    ExpectVec(child.localPosition(), {0, 3, 2});
    ExpectVec(child.position(), {10, 3, 2});
    ExpectVec(other.position(), {1, 5, 3});  // x and z untouched
    Step(0.5f);
    ExpectVec(other.position(), {1, 8, 3});
}

TEST_F(TweenTest, RelativeTweensAddToTheValueAtTheirStart) {
    auto& t = MakeTransform();
    t.SetPosition({2, 0, 0});
    // The vector is an offset here: (2, 0, 0) + (1, 0, -1) ends at (3, 0, -1), and the float below
    // goes from 5 to 5 + 2.
    eng::DoMove(t, {1, 0, -1}, 1.0f).SetRelative();
    float f = 5.0f;
    eng::Tween::To([&] { return f; }, [&](float v) { f = v; }, 2.0f, 1.0f).SetRelative();
    Step(1.0f);
    ExpectVec(t.position(), {3, 0, -1});
    EXPECT_FLOAT_EQ(f, 7.0f);
}

TEST_F(TweenTest, RotateTakesTheShortWayUnlessRelativeOrBeyond360) {
    auto& shortWay = MakeTransform();
    shortWay.SetEulerAngles({0, 350, 0});
    // From 350 to 10 is 20 degrees through 0, so a quarter of the way is 355. The long way round
    // would give 265.
    eng::DoRotate(shortWay, {0, 10, 0}, 1.0f).SetEase(Ease::Linear);
    auto& spin = MakeTransform();
    // As a rotation, 360 degrees equals the start, so a shortest-way tween would not move at all;
    // this mode makes the full turn.
    eng::DoLocalRotate(spin, {0, 360, 0}, 1.0f, eng::RotateMode::FastBeyond360).SetEase(Ease::Linear);
    auto& by = MakeTransform();
    by.SetLocalEulerAngles({0, 30, 0});
    eng::DoLocalRotate(by, {0, -90, 0}, 1.0f).SetRelative().SetEase(Ease::Linear);
    Step(0.25f);
    EXPECT_NEAR(shortWay.eulerAngles().y, 355.0f, 0.01f);  // through 0, not back through 180
    EXPECT_NEAR(spin.localEulerAngles().y, 90.0f, 0.01f);
    Step(0.25f);
    EXPECT_NEAR(spin.localEulerAngles().y, 180.0f, 0.01f);
    Step(0.5f);
    // The rotations are compared by angle, because a full turn may read back as either 0 or just
    // under 360 degrees.
    EXPECT_NEAR(eng::Angle(spin.localRotation(), eng::kIdentity), 0.0f, 0.05f);
    EXPECT_NEAR(by.localEulerAngles().y, 300.0f, 0.01f);  // 30 - 90
}

TEST_F(TweenTest, IncrementalSpinsAddUpAndQuaternionTweensSlerp) {
    auto& key = MakeTransform();
    int loops = 0;
    // Each loop starts where the last one ended, so the spin goes on at 90 degrees a second
    // instead of jumping back.
    eng::DoLocalRotate(key, {0, 180, 0}, 2.0f)
        .SetRelative()
        .SetEase(Ease::Linear)
        .SetLoops(-1, eng::LoopType::Incremental)
        .OnStepComplete([&] { ++loops; });
    auto& q = MakeTransform();
    eng::DoRotateQuaternion(q, eng::Euler(90, 0, 0), 1.0f).SetEase(Ease::Linear);
    Step(0.5f);
    EXPECT_NEAR(eng::Angle(q.rotation(), eng::kIdentity), 45.0f, 0.05f);
    Step(4.5f);  // 2.5 loops: 450 degrees
    EXPECT_EQ(loops, 2);
    // 450 degrees is one full turn plus 90, hence the comparison with a plain 90 degree rotation.
    EXPECT_NEAR(eng::Angle(key.localRotation(), eng::Euler(0, 90, 0)), 0.0f, 0.05f);
}

TEST_F(TweenTest, FromStartsAtTheGivenValueNowAndEndsOnTheCurrentOne) {
    auto& t = MakeTransform();
    t.SetLocalScale({1, 1, 1});
    // From swaps the roles: the 0 passed to DoScale becomes the start, and the scale of 1 the
    // transform has now becomes the end.
    auto h = eng::DoScale(t, 0.0f, 0.5f).SetEase(Ease::OutBack).SetDelay(0.4f).From();
    ExpectVec(t.localScale(), {0, 0, 0});  // shows the start value during the delay
    Step(0.3f);
    ExpectVec(t.localScale(), {0, 0, 0});
    // This brings the total to 0.9 s, the 0.4 s delay plus the 0.5 s tween.
    Step(0.6f);
    ExpectVec(t.localScale(), {1, 1, 1});
    EXPECT_FALSE(h.IsActive());
    float alpha = 1.0f;
    // Given a value, From sets only the start and the end stays 0.5. Halfway is therefore 0.25,
    // where starting from the current 1 would give 0.75.
    eng::Tween::To([&] { return alpha; }, [&](float v) { alpha = v; }, 0.5f, 1.0f)
        .SetEase(Ease::Linear)
        .From(0.0f);
    EXPECT_EQ(alpha, 0.0f);
    Step(0.5f);
    EXPECT_NEAR(alpha, 0.25f, 1e-5f);
}

TEST_F(TweenTest, SpeedBasedDurationsFollowTheDistance) {
    auto& t = MakeTransform();
    // The 5 is a speed in units per second here, so the distance of 10 takes 2 s.
    auto h = eng::DoMove(t, {10, 0, 0}, 5.0f).SetSpeedBased().SetEase(Ease::Linear);
    Step(1.0f);
    ExpectVec(t.position(), {5, 0, 0});
    EXPECT_FLOAT_EQ(h.Duration(), 2.0f);
    Step(1.0f);
    EXPECT_FALSE(h.IsActive());
}

TEST_F(TweenTest, LookAtTurnsToFaceThePoint) {
    auto& t = MakeTransform();
    t.SetPosition({1, 0, 0});
    // The point lies straight along -z from the transform. Aiming from the origin instead would
    // leave a slant in x.
    eng::DoLookAt(t, {1, 0, -5}, 0.5f);
    Step(0.5f);
    ExpectVec(t.forward(), {0, 0, -1});
}

TEST_F(TweenTest, AJumpHopsAndLands) {
    auto& t = MakeTransform();
    // Two hops in 1 s give each 0.5 s and 2 units of x, so the first top is at 0.25 s with x = 1
    // and y = 2.
    eng::DoJump(t, {4, 0, 0}, 2.0f, 2, 1.0f).SetEase(Ease::Linear);
    Step(0.25f);  // top of the first hop
    ExpectVec(t.position(), {1, 2, 0});
    Step(0.25f);  // between the hops, on the ground
    ExpectVec(t.position(), {2, 0, 0});
    Step(0.5f);
    ExpectVec(t.position(), {4, 0, 0});
}

// --- paths ------------------------------------------------------------------------------------------------

TEST(CatmullRomPath, PassesThroughEveryWaypointAtConstantSpeed) {
    const std::vector<Vec3> points{{0, 0, 0}, {1, 2, 0}, {3, 2, 1}, {6, 0, 0}, {6, -3, 2}};
    eng::CatmullRomPath path;
    path.Build(points, 20);
    // The waypoint distances are looked up along the built curve, so this checks the distance
    // table and the curve together.
    for (int i = 0; i < path.waypointCount(); ++i)
        ExpectVec(path.PointAtDistance(path.WaypointDistance(i)), points[i]);
    EXPECT_GT(path.length(), 10.0f);  // longer than nothing, at least the chords
    float chords = 0.0f;
    // A curve through all the points cannot be shorter than the straight lines between them, about
    // 11.82 here; the small margin is for rounding.
    for (size_t i = 1; i < points.size(); ++i) chords += glm::length(points[i] - points[i - 1]);
    EXPECT_GE(path.length(), chords - 1e-3f);
    // Equal steps of distance are equal steps in space, whatever segment they fall in.
    const int n = 200;
    const float step = path.length() / n;
    for (int i = 0; i < n; ++i) {
        // The straight distance across a bend is a little less than the distance along it, which
        // is part of the reason for the 5 percent tolerance.
        const float d = glm::length(path.PointAtDistance((i + 1) * step) - path.PointAtDistance(i * step));
        EXPECT_NEAR(d, step, step * 0.05f) << i;
    }
}

TEST(CatmullRomPath, DegenerateInputsStayPut) {
    eng::CatmullRomPath path;
    // A path without points answers with the origin, and one with a single point answers with that
    // point for any fraction, though its length is zero.
    path.Build(std::vector<Vec3>{}, 10);
    ExpectVec(path.PointAtFraction(0.5f), {0, 0, 0});
    path.Build(std::vector<Vec3>{{1, 2, 3}}, 10);
    EXPECT_EQ(path.length(), 0.0f);
    ExpectVec(path.PointAtFraction(0.7f), {1, 2, 3});
}

TEST_F(TweenTest, APathTweenStartsWhereTheTransformIsAndVisitsTheWaypoints) {
    auto& t = MakeTransform();
    t.SetPosition({0, 0, 0});
    const std::vector<Vec3> points{{2, 0, 2}, {4, 0, 0}, {6, 0, 2}};
    bool done = false;
    // The transform's own position is the start of the path, so the three points are all places to
    // reach.
    eng::DoPath(t, points, 2.0f, 10).SetEase(Ease::Linear).SetLookAt(0.01f).OnComplete([&] { done = true; });
    // The huge starting value lets the first sample replace it.
    std::vector<float> closest(points.size(), 1e9f);
    Vec3 previous = t.position();
    float maxStep = 0.0f;
    while (!done) {
        Step(1.0f / 120.0f);
        // Steps rarely land on a waypoint exactly, so the nearest sample is kept for each one.
        for (size_t i = 0; i < points.size(); ++i)
            closest[i] = std::min(closest[i], glm::length(t.position() - points[i]));
        const Vec3 moved = t.position() - previous;
        maxStep = std::max(maxStep, glm::length(moved));
        // Tiny moves are left out because normalizing a near-zero vector gives no usable
        // direction. The step that completes the tween is left out too, since done is set inside
        // Step.
        if (glm::length(moved) > 1e-4f && !done) {  // looking along the way it goes
            EXPECT_GT(glm::dot(glm::normalize(moved), t.forward()), 0.95f);
        }
        previous = t.position();
    }
    // A waypoint passed between two samples is no further from the nearer one than the longest
    // step, so the bound follows the step size.
    for (size_t i = 0; i < points.size(); ++i) EXPECT_LE(closest[i], maxStep) << i;
    ExpectVec(t.position(), points.back());
}

TEST_F(TweenTest, ARelativePathIsLaidFromTheStartPosition) {
    auto& t = MakeTransform();
    t.SetPosition({10, 5, 0});
    // The last offset is zero, so each loop ends where it began.
    const std::vector<Vec3> figure{{0.35f, 0.35f, 0}, {0, 0.6f, 0}, {-0.9f, 0, 0}, {0, 0, 0}};
    auto h = eng::DoPath(t, figure, 2.0f).SetSpeedBased().SetRelative().SetEase(Ease::Linear).SetLoops(2);
    // The duration depends on the path's length, so one small step lets the tween start before it
    // is asked for.
    Step(0.01f);
    // The straight lines of the figure add up to about 2.9, so at speed 2 the true value is near
    // 1.45 s or more.
    EXPECT_GT(h.Duration(false), 0.5f);  // length / speed
    // Completing skips both remaining loops and must still land on the start, not on an offset
    // added twice.
    h.Complete();
    ExpectVec(t.position(), {10, 5, 0});
}

// --- punch and shake --------------------------------------------------------------------------------------

TEST_F(TweenTest, APunchSwingsOutAndComesBackToTheStart) {
    auto& t = MakeTransform();
    t.SetLocalPosition({1, 1, 1});
    const Vec3 punch{0, 2, 0};
    bool done = false;
    eng::DoPunchPosition(t, punch, 1.0f, 3, 0.0f).SetEase(Ease::Linear).OnComplete([&] { done = true; });
    float furthest = 0.0f;
    while (!done) {
        Step(1.0f / 60.0f);
        const Vec3 offset = t.localPosition() - Vec3{1, 1, 1};
        furthest = std::max(furthest, glm::length(offset));
        // The dot product is negative only when the offset points against the punch; the margin is
        // for rounding.
        EXPECT_GE(glm::dot(offset, punch), -1e-4f);  // elasticity 0: never swings back past the start
        EXPECT_NEAR(offset.x, 0.0f, 1e-5f);
    }
    // The swing must pass half the punch, so a tween that barely moves fails, yet never go beyond
    // its length of 2.
    EXPECT_GT(furthest, 1.0f);
    EXPECT_LE(furthest, 2.0f + 1e-4f);
    ExpectVec(t.localPosition(), {1, 1, 1});

    auto& s = MakeTransform();
    // Both punches run on one transform at once; they touch scale and rotation separately, so each
    // must come back by itself.
    eng::DoPunchScale(s, {0.2f, 0.2f, 0.2f}, 0.7f, 3, 1.0f);
    eng::DoPunchRotation(s, {0, 30, 0}, 0.7f);
    Step(0.1f);
    EXPECT_GT(glm::length(s.localScale() - Vec3{1}), 0.05f);
    EXPECT_GT(eng::Angle(s.localRotation(), eng::kIdentity), 5.0f);
    // 0.8 s in total is past the 0.7 s of both punches.
    Step(0.7f);
    ExpectVec(s.localScale(), {1, 1, 1});
    EXPECT_NEAR(eng::Angle(s.localRotation(), eng::kIdentity), 0.0f, 0.01f);
}

// Plays one shake to its end with fixed steps and returns the position after each update. The
// shake leaves the transform where it began, so calls on the same transform can be compared
// directly.
std::vector<Vec3> ShakeTrack(TweenTest& test, eng::Transform& t, eng::TweenManager& m) {
    std::vector<Vec3> track;
    auto h = eng::DoShakePosition(t, 1.0f, Vec3{1.0f}, 10, 90.0f, true, eng::Axes::Z).SetEase(Ease::Linear);
    while (h.IsActive()) {
        m.Update(1.0f / 60.0f, 1.0f / 60.0f);
        // Recording after the update makes the last entry the resting position.
        track.push_back(t.localPosition());
    }
    (void)test;
    return track;
}

TEST_F(TweenTest, AShakeFadesToNothingKeepsTheLockedAxisAndRepeatsUnderASeed) {
    auto& t = MakeTransform();
    // The shake draws from the shared generator, so the seed must be set right before each run
    // that is to be compared.
    eng::Random::Shared().Seed(42);
    const std::vector<Vec3> track = ShakeTrack(*this, t, tweens);
    // One second at 60 updates a second gives about 60 samples; the early and late windows below
    // need enough of them to mean something.
    ASSERT_GT(track.size(), 50u);
    float early = 0.0f, late = 0.0f;
    for (size_t i = 0; i < track.size(); ++i) {
        EXPECT_EQ(track[i].z, 0.0f) << i;  // locked
        const float r = glm::length(track[i]);
        // With 60 samples these windows are the first 15 and the last 5.
        if (i < track.size() / 4) early = std::max(early, r);
        if (i > track.size() * 9 / 10) late = std::max(late, r);
    }
    EXPECT_GT(early, 0.5f);         // it does shake
    EXPECT_LT(late, early * 0.3f);  // and fades out
    ExpectVec(track.back(), {0, 0, 0});
    // The same seed gives the same shake.
    eng::Random::Shared().Seed(42);
    // The tracks are compared exactly, which works because the start, the steps and the seed are
    // all the same.
    EXPECT_EQ(ShakeTrack(*this, t, tweens), track);
    eng::Random::Shared().Seed(43);
    // A different seed must change the track; otherwise the equality above would also hold for a
    // shake that ignores the generator.
    EXPECT_NE(ShakeTrack(*this, t, tweens), track);
}

TEST_F(TweenTest, AShakeOfAPlainVectorWithoutFadeReturnsToItsStart) {
    Vec3 shakeVector{0.0f};
    float biggestLate = 0.0f;
    auto h = eng::Tween::Shake([&] { return shakeVector; }, [&](Vec3 v) { shakeVector = v; }, 0.4f,
                               Vec3{0.075f}, 10, 90.0f, /*fadeOut*/ false, eng::Axes::Z);
    h.SetEase(Ease::Linear);
    // 0.4 s is 24 steps of 1/60 s. The fixed limit ends the loop even if the tween does not, and
    // the check after it then fails.
    for (int i = 0; i < 24 && h.IsActive(); ++i) {
        Step(1.0f / 60.0f);
        EXPECT_EQ(shakeVector.z, 0.0f);
        // Each axis may reach 0.075, so the bound is the diagonal of a cube of that size, 0.075
        // times the square root of 3.
        EXPECT_LE(glm::length(shakeVector), 0.075f * 1.7321f + 1e-5f);
        // Steps 12 to 19 lie in the second half but stop short of the last few, where the vector
        // returns to its start.
        if (i >= 12 && i < 20) biggestLate = std::max(biggestLate, glm::length(shakeVector));
    }
    EXPECT_GT(biggestLate, 0.03f);  // no fade: still strong late on
    EXPECT_FALSE(h.IsActive());
    ExpectVec(shakeVector, {0, 0, 0});
}

}  // namespace
