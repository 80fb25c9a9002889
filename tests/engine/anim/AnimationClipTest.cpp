/*
 * Checks how the keys of a clip turn into poses and how clips pass through JSON. The Hermite cases
 * sample a single curve through a ClipBinding into a bare Pose, without a scene. The sampling
 * cases apply a clip to a root with one child, found by its path, and look at how keyed values
 * combine with what the child already had. The JSON cases write and read clips, and capture the
 * log to count the reports for bad input.
 */
#include "engine/anim/AnimationClip.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "support/EngineTest.h"

namespace {

using eng::AnimationClip;
using eng::AnimationCurve;
using eng::AnimProperty;
using eng::Keyframe;

// Hermite segment values: (keys, time) -> value.
struct HermiteCase {
    // Each key is time, value, in-tangent, out-tangent.
    std::vector<Keyframe> keys;
    float time;
    float expected;
};

class ClipHermite : public ::testing::TestWithParam<HermiteCase> {};

TEST_P(ClipHermite, SamplesTheCubicHermiteOfItsKeys) {
    const HermiteCase& c = GetParam();
    AnimationClip clip;
    // The clip is longer than the two-key curves, so sampling at 1.7 tests the clamp after the
    // last key and not the end of the clip.
    clip.length = 2.0f;
    clip.SetCurve("", AnimProperty::PositionX, AnimationCurve(c.keys));
    // The clip lives on the stack, so the shared pointer gets a deleter that does nothing; the
    // binding must not outlive it. The single empty path matches the path of the curve and makes
    // it bone 0 of the pose.
    eng::ClipBinding binding(std::shared_ptr<const AnimationClip>(&clip, [](const AnimationClip*) {}), {""},
                             {});
    eng::Pose rest, pose;
    // The pose needs one bone for each path bound above, so it is sized before sampling.
    rest.bones.resize(1);
    pose = rest;
    binding.SampleInto(c.time, rest, pose);
    EXPECT_NEAR(pose.bones[0].position.x, c.expected, 1e-4f);
}

// With flat tangents the value at t is 10 * (3t^2 - 2t^3): at 0.25 that is 10 * (0.1875 - 0.03125)
// = 1.5625. In the three-key case, 1.5 is halfway from 10 to 4, hence 7.
INSTANTIATE_TEST_SUITE_P(Keys, ClipHermite,
                         ::testing::Values(
                             // Flat tangents: smoothstep between the values.
                             HermiteCase{{{0, 0, 0, 0}, {1, 10, 0, 0}}, 0.0f, 0.0f},
                             HermiteCase{{{0, 0, 0, 0}, {1, 10, 0, 0}}, 1.0f, 10.0f},
                             HermiteCase{{{0, 0, 0, 0}, {1, 10, 0, 0}}, 0.5f, 5.0f},
                             HermiteCase{{{0, 0, 0, 0}, {1, 10, 0, 0}}, 0.25f, 1.5625f},
                             // Linear tangents reproduce the line.
                             HermiteCase{{{0, 0, 10, 10}, {1, 10, 10, 10}}, 0.3f, 3.0f},
                             // An out-tangent alone bulges the segment: (t^3 - 2t^2 + t) * 4 at t = 0.5.
                             HermiteCase{{{0, 0, 0, 4}, {1, 0, 0, 0}}, 0.5f, 0.5f},
                             // Clamped after the last key, second segment used between keys 1 and 2.
                             HermiteCase{{{0, 0, 0, 0}, {1, 10, 0, 0}, {2, 4, 0, 0}}, 1.5f, 7.0f},
                             HermiteCase{{{0, 0, 0, 0}, {1, 10, 0, 0}}, 1.7f, 10.0f}));

class ClipSampling : public testing_support::EngineTest {
protected:
    // These initializers run right after the base class is constructed and before SetUp, so they
    // rely on world() being usable by then. The root comes first because the bone takes it as its
    // parent.
    eng::GameObject* root = world().CreateGameObject("root");
    eng::GameObject* bone = world().CreateGameObject("Bone", &root->transform());
};

TEST_F(ClipSampling, PartlyKeyedEulerTakesTheOtherAnglesFromTheRestPose) {
    bone->transform().SetLocalRotation(eng::Euler(0.0f, 30.0f, 0.0f));
    bone->transform().SetLocalPosition({1.0f, 2.0f, 3.0f});
    AnimationClip clip;
    clip.length = 1.0f;
    // Halfway between 0 and 40 the X angle is 20. Y is not keyed and must stay at 30; treating
    // missing angles as zero would lose it.
    clip.SetCurve("Bone", AnimProperty::EulerX, AnimationCurve::Linear(0.0f, 0.0f, 1.0f, 40.0f));
    clip.SampleAnimation(*root, 0.5f);
    const eng::Quat expected = eng::Euler(20.0f, 30.0f, 0.0f);
    // The angle between the rotations is compared, not the components, since q and -q are the same
    // rotation.
    EXPECT_NEAR(eng::Angle(bone->transform().localRotation(), expected), 0.0f, 0.05f);
    // Position is not keyed: untouched.
    EXPECT_EQ(bone->transform().localPosition(), eng::Vec3(1.0f, 2.0f, 3.0f));
}

TEST_F(ClipSampling, LoopingClipsWrapAndRelativePositionsAddToTheRest) {
    bone->transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
    AnimationClip clip;
    clip.length = 2.0f;
    clip.loop = true;
    clip.relativePositions = true;
    // At 1 s the curve gives -0.25, which is added to the rest height of 1 to make 0.75. Without
    // relativePositions the bone would end at -0.25.
    clip.SetCurve("Bone", AnimProperty::PositionY, AnimationCurve::Linear(0.0f, 0.0f, 2.0f, -0.5f));
    clip.SampleAnimation(*root, 5.0f);  // 5 s into a 2 s loop = 1 s
    EXPECT_NEAR(bone->transform().localPosition().y, 1.0f - 0.25f, 1e-5f);
}

TEST(ClipJson, RoundTripsCurvesEventsAndFlags) {
    AnimationClip clip;
    clip.name = "wave";
    clip.length = 1.5f;
    clip.loop = true;
    // The tangents that shape the segment, 2 out of the first key and 4 into the last, differ, so
    // mixing up in and out on the way through JSON is caught.
    clip.SetCurve("Arm", AnimProperty::EulerZ, AnimationCurve({{0, 1, 0, 2}, {1.5f, 3, 4, 0}}));
    clip.events.push_back({0.5f, "Fire", "s", 1.0f, 2});
    auto back = AnimationClip::FromJson(clip.ToJson(), "test");
    ASSERT_EQ(back->curves.size(), 1u);
    EXPECT_EQ(back->name, "wave");
    EXPECT_TRUE(back->loop);
    EXPECT_EQ(back->curves[0].path, "Arm");
    EXPECT_EQ(back->curves[0].property, AnimProperty::EulerZ);
    ASSERT_EQ(back->curves[0].curve.length(), 2);
    EXPECT_FLOAT_EQ(back->curves[0].curve.keys()[0].outTangent, 2.0f);
    EXPECT_FLOAT_EQ(back->curves[0].curve.keys()[1].inTangent, 4.0f);
    ASSERT_EQ(back->events.size(), 1u);
    EXPECT_EQ(back->events[0].function, "Fire");
}

TEST(ClipJson, BadCurvesAreReportedAndSkipped) {
    // Three faults for three log lines: a negative length, an unknown property on A, and no keys
    // on B. None of them may stop the load, so C still arrives and the length becomes 1.
    const auto j = nlohmann::json::parse(R"({"name": "x", "length": -1, "curves": [
        {"path": "A", "property": "localPosition.w", "keys": [[0, 1]]},
        {"path": "B", "property": "localPosition.x", "keys": []},
        {"path": "C", "property": "localPosition.x", "keys": [[0, 1], [1, 2]]}]})");
    eng::log::Capture capture;
    auto clip = AnimationClip::FromJson(j, "bad.json");
    ASSERT_EQ(clip->curves.size(), 1u);
    EXPECT_EQ(clip->curves[0].path, "C");
    EXPECT_FLOAT_EQ(clip->length, 1.0f);
    EXPECT_EQ(capture.lines().size(), 3u);
}

// A missing file is an ordinary result for the caller, a null pointer and a single log line, not
// an exception.
TEST(ClipJson, MissingFileGivesNullAndOneLine) {
    eng::log::Capture capture;
    EXPECT_EQ(AnimationClip::LoadFromFile("/nonexistent/clip.json"), nullptr);
    EXPECT_EQ(capture.lines().size(), 1u);
}

}  // namespace
