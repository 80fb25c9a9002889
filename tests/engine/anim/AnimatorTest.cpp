/*
 * Drives an Animator through whole engine frames and checks what arrives at two real bones, so
 * that controller parsing, parameters, transitions, blending and clip sampling are tested
 * together. The fixture's tests build a controller with Use and advance it with Frames; X and
 * State give the pose and the state to compare. The clips hold a fixed x or run along a straight
 * ramp, so an expected pose is plain arithmetic. The first frame carries no time and later ones
 * last 1/60 s, which is why many tests spend one frame before they start counting. The final test
 * needs no engine and checks the controller's error reports alone.
 */
#include "engine/anim/Animator.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/anim/AnimationSystem.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "support/EngineTest.h"

namespace {

using eng::Animator;
using eng::AnimProperty;

// A clip holding Bone (and optionally Tip) at x = value.
eng::ClipPtr Hold(const std::string& name, float value, float length = 1.0f, bool loop = true) {
    auto c = std::make_shared<eng::AnimationClip>();
    c->name = name;
    c->length = length;
    c->loop = loop;
    // A constant curve makes the pose independent of playback time, so a change in x has to come
    // from a state change or a blend weight. Bone/Tip is a path: Tip is looked for under Bone.
    c->SetCurve("Bone", AnimProperty::PositionX, eng::AnimationCurve::Constant(0.0f, length, value));
    c->SetCurve("Bone/Tip", AnimProperty::PositionX, eng::AnimationCurve::Constant(0.0f, length, value));
    return c;
}

// Bone x runs from 0 to 10 over the clip.
eng::ClipPtr Ramp(const std::string& name, float length) {
    auto c = std::make_shared<eng::AnimationClip>();
    c->name = name;
    c->length = length;
    // The slope is 10 / length: a 2 s ramp moves 5 units per second, so x is 5 at 1 s. loop keeps
    // the clip's default, which the tests expect to be off.
    c->SetCurve("Bone", AnimProperty::PositionX, eng::AnimationCurve::Linear(0.0f, 0.0f, length, 10.0f));
    return c;
}

class AnimatorFixture : public testing_support::EngineTest {
protected:
    AnimatorFixture() {
        engine.AddModule<eng::AnimationSystem>(engine);
        clips.Add(Hold("zero", 0.0f));
        clips.Add(Hold("ten", 10.0f));
        clips.Add(Hold("eight", 8.0f));
        clips.Add(Hold("short", 4.0f, 1.0f, false));
        clips.Add(Ramp("ramp", 2.0f));
        // The names matter: the clip curves find these transforms by the paths Bone and Bone/Tip
        // below the object that carries the Animator. Renaming or reparenting one would leave its
        // curve without a target.
        root = world().CreateGameObject("character");
        bone = &world().CreateGameObject("Bone", &root->transform())->transform();
        tip = &world().CreateGameObject("Tip", bone)->transform();
        animator = root->AddComponent<Animator>();
    }

    // Controller from JSON text; `layers` and `parameters` are JSON arrays.
    void Use(const std::string& parameters, const std::string& layers) {
        const auto j =
            nlohmann::json::parse("{\"parameters\": " + parameters + ", \"layers\": " + layers + "}");
        // Starts after the text is parsed, so it covers FromJson and SetController. A line logged
        // there fails the test at once, before a misspelt clip or parameter can turn into a
        // puzzling pose mismatch later.
        eng::log::Capture capture;
        animator->SetController(eng::AnimatorController::FromJson(j, clips, "test"));
        // GoogleTest evaluates the streamed message only when the expectation fails, so front() is
        // not called on an empty list.
        EXPECT_TRUE(capture.lines().empty()) << capture.lines().front().text;
    }
    // Reads the local x, the value the curves write, so the parent's position plays no part.
    float X() const { return bone->localPosition().x; }
    std::string State(int layer = 0) const { return animator->GetCurrentAnimatorStateInfo(layer).name; }

    eng::ClipLibrary clips;
    eng::GameObject* root;
    eng::Transform* bone;
    eng::Transform* tip;
    Animator* animator;
};

// Both directions wait for the same parameter and take no time. A trigger that outlived its first
// use would show up as a bounce back to A.
constexpr const char* kTwoStates =
    R"([{"states": [{"name": "A", "clip": "zero"}, {"name": "B", "clip": "ten"}],
    "transitions": [{"from": "A", "to": "B", "duration": 0, "fixedDuration": true,
                     "conditions": [{"mode": "if", "parameter": "go"}]},
                    {"from": "B", "to": "A", "duration": 0, "fixedDuration": true,
                     "conditions": [{"mode": "if", "parameter": "go"}]}]}])";

TEST_F(AnimatorFixture, ATriggerIsConsumedByTheOneTransitionItFires) {
    Use(R"([{"name": "go", "type": "trigger"}])", kTwoStates);
    Frames(1);
    EXPECT_EQ(State(), "A");
    animator->SetTrigger("go");
    animator->SetTrigger("go");  // setting twice is still one trigger
    Frames(1);
    EXPECT_EQ(State(), "B");
    EXPECT_FLOAT_EQ(X(), 10.0f);
    // For a trigger, GetBool tells whether it is still pending.
    EXPECT_FALSE(animator->GetBool("go"));
    // The odd count matters. A trigger that was never consumed could flip the state once per
    // frame, B to A to B to A, and be caught here; after two frames it would be back in B and go
    // unnoticed.
    Frames(3);
    EXPECT_EQ(State(), "B") << "a consumed trigger must not fire B -> A";
}

TEST_F(AnimatorFixture, ATriggerNoTransitionUsesStaysSetUntilResetOrUsed) {
    Use(R"([{"name": "go", "type": "trigger"}, {"name": "lock", "type": "bool", "default": true}])",
        R"([{"states": [{"name": "A", "clip": "zero"}, {"name": "B", "clip": "ten"}],
            "transitions": [{"from": "A", "to": "B", "duration": 0, "fixedDuration": true,
              "conditions": [{"mode": "if", "parameter": "go"}, {"mode": "ifNot", "parameter": "lock"}]}]}])");
    // The trigger alone is not enough, because the conditions of a transition must all hold and
    // lock is still true. A transition that does not fire must not use the trigger up.
    animator->SetTrigger("go");
    Frames(3);
    EXPECT_EQ(State(), "A");
    EXPECT_TRUE(animator->GetBool("go"));
    animator->SetBool("lock", false);
    Frames(1);
    EXPECT_EQ(State(), "B");
    EXPECT_FALSE(animator->GetBool("go"));

    // Play forces A without a transition, so the rule from A to B can be tried again. No frame
    // runs during the next four calls, so the animator sees just their net effect: lock is false
    // and go is cleared.
    animator->Play("A");
    animator->SetBool("lock", true);
    animator->SetTrigger("go");
    animator->ResetTrigger("go");
    animator->SetBool("lock", false);
    Frames(2);
    EXPECT_EQ(State(), "A") << "a reset trigger fires nothing";
}

// (parameter type, condition mode, threshold, value set) -> does A go to B?
struct ConditionCase {
    const char* type;
    const char* mode;
    float threshold;
    // Kept as a float for all three parameter types. The test turns it into a bool with != 0 and
    // into an int by a cast, so int rows need whole numbers.
    float value;
    bool fires;
};

class AnimatorConditions : public AnimatorFixture, public ::testing::WithParamInterface<ConditionCase> {};

TEST_P(AnimatorConditions, TransitionFiresExactlyWhenTheConditionHolds) {
    const ConditionCase& c = GetParam();
    // std::to_string writes six decimals, so 0.5 becomes 0.500000. A threshold with more digits
    // would be rounded in the JSON, and a row placed exactly on the boundary would no longer be on
    // it.
    Use(std::string(R"([{"name": "p", "type": ")") + c.type + "\"}]",
        std::string(R"([{"states": [{"name": "A", "clip": "zero"}, {"name": "B", "clip": "ten"}],
            "transitions": [{"from": "A", "to": "B", "duration": 0, "fixedDuration": true,
              "conditions": [{"mode": ")") +
            c.mode + R"(", "parameter": "p", "threshold": )" + std::to_string(c.threshold) + "}]}]}]");
    const std::string type = c.type;
    if (type == "bool")
        animator->SetBool("p", c.value != 0.0f);
    else if (type == "int")
        animator->SetInteger("p", static_cast<int>(c.value));
    else
        animator->SetFloat("p", c.value);
    // The extra frame cannot undo a case that fires, as no transition leads back from B.
    Frames(2);
    EXPECT_EQ(State(), c.fires ? "B" : "A");
}

// Each comparison has a row exactly on its threshold, which pins greater and less as strict: 2
// against 2 and 0.5 against 0.5 must not fire. 0.5 is exact in binary, so rounding cannot blur the
// float rows.
INSTANTIATE_TEST_SUITE_P(
    Table, AnimatorConditions,
    ::testing::Values(
        ConditionCase{"bool", "if", 0, 1, true}, ConditionCase{"bool", "if", 0, 0, false},
        ConditionCase{"bool", "ifNot", 0, 0, true}, ConditionCase{"bool", "ifNot", 0, 1, false},
        ConditionCase{"int", "equals", 3, 3, true}, ConditionCase{"int", "equals", 3, 2, false},
        ConditionCase{"int", "notEqual", 3, 2, true}, ConditionCase{"int", "notEqual", 3, 3, false},
        ConditionCase{"int", "greater", 1, 2, true}, ConditionCase{"int", "greater", 2, 2, false},
        ConditionCase{"int", "less", 2, 1, true}, ConditionCase{"int", "less", 2, 2, false},
        ConditionCase{"float", "greater", 0.5f, 0.6f, true},
        ConditionCase{"float", "greater", 0.5f, 0.5f, false},
        ConditionCase{"float", "less", 0.5f, 0.4f, true}, ConditionCase{"float", "less", 0.5f, 0.5f, false}));

// The transition has no conditions, so exit time alone lets it fire. It is a fraction of the
// source clip: 0.5 of 2 s is 1 s, or 60 timed frames.
TEST_F(AnimatorFixture, ExitTimeWaitsForTheSourceToPlayThatFar) {
    Use("[]", R"([{"states": [{"name": "A", "clip": "ramp"}, {"name": "B", "clip": "ten"}],
        "transitions": [{"from": "A", "to": "B", "hasExitTime": true, "exitTime": 0.5, "duration": 0,
                         "fixedDuration": true}]}])");
    Frames(1);   // the first frame has no time
    Frames(59);  // 0.983 s of a 2 s clip
    EXPECT_EQ(State(), "A");
    EXPECT_NEAR(X(), 10.0f * (59.0f / 60.0f) / 2.0f, 1e-3f);
    // Frame 60 lands on 1 s, where summed float steps may fall just short. Frame 61 is at 1.017 s,
    // normalised 0.508, and clearly past the mark.
    Frames(2);  // past 1 s: normalised 0.5
    EXPECT_EQ(State(), "B");
}

TEST_F(AnimatorFixture, AnyStateTransitionsLeaveEveryStateButNotIntoThemselves) {
    Use(R"([{"name": "hit", "type": "trigger"}, {"name": "stay", "type": "bool"}])",
        R"([{"states": [{"name": "A", "clip": "zero"}, {"name": "B", "clip": "eight"}, {"name": "C", "clip": "ten"}],
            "transitions": [
              {"from": "Any State", "to": "C", "duration": 0, "fixedDuration": true,
               "conditions": [{"mode": "if", "parameter": "hit"}]},
              {"from": "Any State", "to": "B", "duration": 0.5, "fixedDuration": true, "canTransitionToSelf": false,
               "conditions": [{"mode": "if", "parameter": "stay"}]}]}])");
    Frames(1);
    animator->SetTrigger("hit");
    Frames(1);
    EXPECT_EQ(State(), "C");
    animator->Play("A");
    animator->SetBool("stay", true);
    Frames(1);
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("B"));
    // Together with the frame before, 41 frames make 0.68 s. No transition consumes a bool, so
    // without canTransitionToSelf set to false a new fade would have begun at about 0.5 s and
    // IsInTransition would still be true.
    Frames(40);  // past the 0.5 s fade; the bool still holds but B does not restart itself
    EXPECT_EQ(State(), "B");
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_FLOAT_EQ(X(), 8.0f);
}

// The weight is elapsed time over fade length. Six frames are 0.1 s of 0.2 s, so it is 0.5 and x =
// 0 * 0.5 + 10 * 0.5 = 5. Nine frames give 0.75 and 7.5; after twelve B plays alone.
TEST_F(AnimatorFixture, HalfwayThroughAFadeBothPosesBlendEvenly) {
    Use("[]", R"([{"states": [{"name": "A", "clip": "zero"}, {"name": "B", "clip": "ten"}]}])");
    Frames(1);
    // The controller has no transitions, so the fade comes from this call alone. The length is in
    // seconds, while CrossFade takes a fraction of the source state's length.
    animator->CrossFadeInFixedTime("B", 0.2f);
    Frames(6);  // 0.1 s
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_NEAR(animator->GetTransitionWeight(0), 0.5f, 1e-4f);
    EXPECT_NEAR(X(), 5.0f, 1e-3f);
    EXPECT_NEAR(tip->localPosition().x, 5.0f, 1e-3f);
    Frames(3);  // 0.15 s
    EXPECT_NEAR(X(), 7.5f, 1e-3f);
    Frames(3);
    EXPECT_FALSE(animator->IsInTransition(0));
    EXPECT_EQ(State(), "B");
    EXPECT_FLOAT_EQ(X(), 10.0f);
}

TEST_F(AnimatorFixture, NormalisedCrossFadeLastsAFractionOfTheSourceLengthAndStartsAtTheOffset) {
    Use("[]", R"([{"states": [{"name": "R", "clip": "ramp"}, {"name": "A", "clip": "zero"}]}])");
    Frames(1);
    // Must come before the fade, whose length is taken from the state being left: starting from R,
    // which is 2 s long, 0.3 would mean 0.6 s.
    animator->Play("A");
    animator->CrossFade("R", 0.3f, 0, 0.5f);  // A is 1 s long: a 0.3 s fade into R from its middle
    // The fade of 0.3 s is 18 frames, so 17 leave it one frame short and 19 are past its end. R
    // plays from the start of the fade, not from its end, so its time includes all 19 frames.
    Frames(17);
    EXPECT_TRUE(animator->IsInTransition(0));
    EXPECT_NEAR(animator->GetTransitionWeight(0), 17.0f / 18.0f, 1e-3f);
    Frames(2);
    EXPECT_EQ(State(), "R");
    const float t = 1.0f + 19.0f / 60.0f;  // R's time: half of 2 s, plus 19 frames
    EXPECT_NEAR(animator->GetCurrentAnimatorStateInfo(0).normalizedTime, t / 2.0f, 1e-3f);
    EXPECT_NEAR(X(), 10.0f * t / 2.0f, 1e-3f);
}

TEST_F(AnimatorFixture, PlayStartsAtTheNormalisedTimeAndReportsTheState) {
    Use("[]", R"([{"states": [{"name": "A", "clip": "zero"}, {"name": "R", "clip": "ramp"}]}])");
    Frames(1);
    // A quarter of 2 s starts R at 0.5 s. The next frame adds 1/60 s, which is 0.0083 of the clip,
    // giving a normalised time of 0.2583 and x = 2.583.
    animator->Play("R", 0, 0.25f);
    Frames(1);
    const auto info = animator->GetCurrentAnimatorStateInfo(0);
    EXPECT_TRUE(info.IsName("R"));
    EXPECT_EQ(info.nameHash, Animator::StringToHash("R"));
    EXPECT_FLOAT_EQ(info.length, 2.0f);
    EXPECT_FALSE(info.loop);
    EXPECT_NEAR(info.normalizedTime, 0.25f + (1.0f / 60.0f) / 2.0f, 1e-5f);
    EXPECT_NEAR(X(), 10.0f * info.normalizedTime, 1e-3f);
    // That is 3.3 s of play with less than 1.5 s of the clip left, so a looping clip would have
    // wrapped round to another x.
    Frames(200);
    EXPECT_FLOAT_EQ(X(), 10.0f) << "a one-shot clip holds its last pose";
}

TEST_F(AnimatorFixture, LayersOverrideByWeightInsideTheirMask) {
    Use("[]", R"([{"states": [{"name": "A", "clip": "zero"}]},
                 {"name": "upper", "weight": 0.25, "states": [{"name": "E", "clip": "eight"}]},
                 {"name": "tipOnly", "weight": 0.0, "mask": ["Tip"], "states": [{"name": "T", "clip": "ten"}]}])");
    // Each layer blends over the result of those before it: x = 0 * 0.75 + 8 * 0.25 = 2 on both
    // bones. The third layer has weight 0 and adds nothing yet.
    Frames(2);
    EXPECT_NEAR(X(), 2.0f, 1e-4f);
    EXPECT_NEAR(tip->localPosition().x, 2.0f, 1e-4f);
    animator->SetLayerWeight(2, 1.0f);
    Frames(1);
    EXPECT_NEAR(X(), 2.0f, 1e-4f) << "Bone is outside the mask";
    EXPECT_NEAR(tip->localPosition().x, 10.0f, 1e-4f);
    animator->SetLayerWeight(0, 0.0f);
    EXPECT_FLOAT_EQ(animator->GetLayerWeight(0), 1.0f) << "the base layer always plays fully";
}

TEST_F(AnimatorFixture, BlendTreeMixesTheClipsAroundTheParameter) {
    Use(R"([{"name": "MoveBlend", "type": "float"}])",
        R"([{"states": [{"name": "run", "blendTree": {"parameter": "MoveBlend", "children": [
            {"clip": "zero", "threshold": 0}, {"clip": "eight", "threshold": 0.5}, {"clip": "ten", "threshold": 1}]}}]}])");
    // Between two thresholds the clips mix linearly: 0.25 is halfway from 0 to 0.5 and gives (0 +
    // 8) / 2 = 4, while 0.75 gives (8 + 10) / 2 = 9. Values outside 0 to 1 stay at the end clips.
    const std::pair<float, float> table[] = {
        {-1.0f, 0.0f}, {0.25f, 4.0f}, {0.5f, 8.0f}, {0.75f, 9.0f}, {2.0f, 10.0f}};
    // One animator serves all rows, so a pose must depend on the current parameter and not on the
    // value before it.
    for (auto [value, x] : table) {
        animator->SetFloat("MoveBlend", value);
        Frames(1);
        EXPECT_NEAR(X(), x, 1e-4f) << "MoveBlend " << value;
    }
}

// Records what Update and LateUpdate see of the bone: animation runs between them.
class Watcher : public eng::Component {
public:
    eng::Transform* bone = nullptr;
    std::vector<float> inUpdate, inLateUpdate;
    void Update() override { inUpdate.push_back(bone->localPosition().x); }
    void LateUpdate() override { inLateUpdate.push_back(bone->localPosition().x); }
};

TEST_F(AnimatorFixture, TheFramesPoseIsAppliedAfterUpdateAndBeforeLateUpdate) {
    Use("[]", R"([{"states": [{"name": "R", "clip": "ramp"}]}])");
    auto* w = world().CreateGameObject("watcher")->AddComponent<Watcher>();
    // Has to be set before the first frame, because both Watcher callbacks dereference it.
    w->bone = bone;
    Frames(1 + 3);
    ASSERT_EQ(w->inLateUpdate.size(), 4u);
    // Frame 0 has no earlier LateUpdate to compare with. Frame i has had i timed steps: for i = 3
    // that is 0.05 s of the 2 s ramp, so x = 0.25.
    for (size_t i = 1; i < 4; ++i) {
        EXPECT_NEAR(w->inLateUpdate[i], 10.0f * (static_cast<float>(i) / 60.0f) / 2.0f, 1e-4f);
        EXPECT_FLOAT_EQ(w->inUpdate[i], w->inLateUpdate[i - 1]) << "Update still sees last frame's pose";
    }
}

TEST_F(AnimatorFixture, ADisabledAnimatorLeavesTheBonesWhereTheyAre) {
    Use("[]", R"([{"states": [{"name": "B", "clip": "ten"}]}])");
    Frames(2);
    EXPECT_FLOAT_EQ(X(), 10.0f);
    animator->SetEnabled(false);
    // An x of 3 differs from the 10 the clip writes, so even one write by the disabled animator
    // would show.
    bone->SetLocalPosition({3.0f, 4.0f, 5.0f});
    Frames(5);
    EXPECT_EQ(bone->localPosition(), eng::Vec3(3.0f, 4.0f, 5.0f));
    animator->SetEnabled(true);
    Frames(1);
    EXPECT_FLOAT_EQ(X(), 10.0f);
}

TEST_F(AnimatorFixture, UnscaledAnimatorsPlayWhileGameTimeIsStopped) {
    Use("[]", R"([{"states": [{"name": "R", "clip": "ramp"}]}])");
    Frames(1);
    time().SetTimeScale(0.0f);
    Frames(30);
    EXPECT_FLOAT_EQ(X(), 0.0f);
    animator->updateMode = eng::AnimatorUpdateMode::UnscaledTime;
    // These 30 frames are 0.5 s of unscaled time, a quarter of the clip. The stopped frames before
    // them must not be caught up on, or x would reach 5.
    Frames(30);
    EXPECT_NEAR(X(), 2.5f, 1e-3f);
}

TEST_F(AnimatorFixture, SpeedAndSpeedParameterScaleStateTime) {
    Use(R"([{"name": "mul", "type": "float", "default": 2}])",
        R"([{"states": [{"name": "R", "clip": "ramp", "speed": 0.5, "speedParameter": "mul"}]}])");
    // The three factors multiply. Leaving one out would give x = 2.5 or 10 instead of 5.
    animator->speed = 2.0f;
    Frames(31);  // 0.5 s at 2 x 0.5 x 2 = 1 s of clip
    EXPECT_NEAR(X(), 5.0f, 1e-3f);
}

TEST_F(AnimatorFixture, UnknownNamesAreReportedOnceAndChangeNothing) {
    Use(R"([{"name": "go", "type": "trigger"}])", kTwoStates);
    Frames(1);
    eng::log::Capture capture;
    animator->Play("nope");
    animator->Play("nope");
    animator->CrossFade("nope", 0.1f);
    animator->SetBool("go", true);  // wrong type
    animator->SetFloat("missing", 1.0f);
    animator->Play("A", 7);
    Frames(1);
    EXPECT_EQ(State(), "A");
    // Six bad calls make four warnings: the three that name the state nope share one, and the
    // wrong type, the unknown parameter and layer 7 add one each.
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 4u);
}

TEST_F(AnimatorFixture, ClipEventsAreRaisedOncePerPass) {
    auto c = std::make_shared<eng::AnimationClip>(*Hold("tick", 1.0f, 0.5f, true));
    c->name = "tick";
    // In a loop of 0.5 s, one second of play passes the event at 0.25 s and 0.75 s. It sits in
    // mid-clip, so rounding at the wrap point cannot change the count.
    c->events.push_back({0.25f, "Step", {}, 0.0f, 0});
    // Added before Use, because the controller's clip names are looked up in this library.
    clips.Add(c);
    Use("[]", R"([{"states": [{"name": "T", "clip": "tick"}]}])");
    std::vector<std::string> seen;
    auto conn = animator->onAnimationEvent.Subscribe(
        [&](const eng::AnimationEvent& e) { seen.push_back(e.function); });
    Frames(1 + 60);  // 1 s = two loops of 0.5 s
    EXPECT_EQ(seen.size(), 2u);
}

TEST(AnimatorControllerJson, BadTransitionsAndMissingClipsAreReported) {
    eng::ClipLibrary lib;
    lib.Add(Hold("zero", 0.0f));
    const auto j = nlohmann::json::parse(
        R"({"parameters": [{"name": "p", "type": "bool"}, {"name": "q", "type": "quux"}],
      "layers": [{"states": [{"name": "A", "clip": "zero"}, {"name": "B", "clip": "gone"}],
        "transitions": [{"from": "A", "to": "Z", "conditions": [{"mode": "if", "parameter": "p"}]},
                        {"from": "A", "to": "B"},
                        {"from": "A", "to": "B", "conditions": [{"mode": "if", "parameter": "nope"}]},
                        {"from": "A", "to": "B", "conditions": [{"mode": "if", "parameter": "p"}]}]}]})");
    eng::log::Capture capture;
    auto c = eng::AnimatorController::FromJson(j, lib, "ctrl.json");
    EXPECT_EQ(c->parameters.size(), 1u);
    ASSERT_EQ(c->layers.size(), 1u);
    // Just the last transition survives. It leads to B, whose clip is missing, so such a state
    // still counts as a valid target.
    EXPECT_EQ(c->layers[0].transitions.size(), 1u);
    // One error each for the type quux, the clip gone, the target Z, the transition with neither
    // condition nor exit time, and the parameter nope.
    EXPECT_EQ(capture.Count(eng::log::Level::Error), 5u);
}

}  // namespace
