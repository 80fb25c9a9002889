/*
 * Checks limb and look-at solving both by calling the solvers on bare transforms and through an
 * Animator whose IK callback sets the goals. The direct tests compare world positions and angles
 * after each solve. In the Puppet tests a frame lets the animator call AimAt, which stores a hand
 * goal and a look-at point, and then solve them on the bones named by the avatar. Without an
 * avatar the goals are stored but move nothing.
 */
#include "engine/anim/IKSolver.h"

#include <gtest/gtest.h>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "support/EngineTest.h"

namespace {

using eng::Vec3;

// False for NaN as well as for infinities.
bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class TwoBone : public testing_support::EngineTest {
protected:
    TwoBone() {
        upper = &world().CreateGameObject("upper")->transform();
        mid = &world().CreateGameObject("mid", upper)->transform();
        end = &world().CreateGameObject("end", mid)->transform();
        upper->SetPosition({0.0f, 2.0f, 0.0f});
        // The bend gives the joint a plane to fold in, which a straight limb leaves undefined. It
        // also makes the upper bone sqrt(1 + 0.0025) = 1.00125 long, so the tests measure lengths
        // instead of assuming 1.
        mid->SetLocalPosition({0.0f, -1.0f, 0.05f});  // slightly bent forward
        end->SetLocalPosition({0.0f, -1.0f, 0.0f});
    }
    // Measured between world positions, so it changes if a solver shifts a joint instead of just
    // rotating bones.
    float UpperLength() const { return glm::length(mid->position() - upper->position()); }
    float LowerLength() const { return glm::length(end->position() - mid->position()); }
    eng::Transform *upper, *mid, *end;
};

TEST_F(TwoBone, ReachesAReachableTargetKeepingBoneLengths) {
    const float l1 = UpperLength(), l2 = LowerLength();
    // The targets lie 1.04 to 1.41 from the root joint, well inside the reach of about 2.001.
    const Vec3 targets[] = {{0.8f, 1.0f, 0.6f}, {0.0f, 0.6f, 0.2f}, {-1.2f, 2.5f, 0.3f}, {0.3f, 2.0f, 1.0f}};
    // The pose is not reset in between, so each later solve starts from the bend the last one
    // left.
    for (const Vec3& t : targets) {
        eng::SolveTwoBoneIK(*upper, *mid, *end, t, 1.0f);
        EXPECT_LT(glm::length(end->position() - t), 1e-3f) << t.x << "," << t.y << "," << t.z;
        EXPECT_NEAR(UpperLength(), l1, 1e-4f);
        EXPECT_NEAR(LowerLength(), l2, 1e-4f);
        EXPECT_NEAR(glm::length(upper->position() - Vec3(0.0f, 2.0f, 0.0f)), 0.0f, 1e-6f) << "the root stays";
    }
}

TEST_F(TwoBone, StretchesTowardsAnUnreachableTargetWithoutNaN) {
    const float reach = UpperLength() + LowerLength();
    const Vec3 target{5.0f, 2.0f, 0.0f};
    eng::SolveTwoBoneIK(*upper, *mid, *end, target, 1.0f);
    ASSERT_TRUE(Finite(end->position()) && Finite(mid->position()));
    const Vec3 toEnd = end->position() - upper->position();
    // The tolerance leaves room for a limb that stops just short of fully straight.
    EXPECT_NEAR(glm::length(toEnd), reach, 1e-2f);
    // A dot product above 0.9999 means the limb points less than about 0.8 degrees away from the
    // target.
    EXPECT_GT(glm::dot(glm::normalize(toEnd), glm::normalize(target - upper->position())), 0.9999f);
    // A straight limb, then a target on the root joint: still finite, and nothing moves for the latter.
    eng::SolveTwoBoneIK(*upper, *mid, *end, upper->position(), 1.0f);
    // The vector from root to target has zero length here, and normalising it would produce NaN.
    EXPECT_TRUE(Finite(end->position()));
}

TEST_F(TwoBone, WeightBlendsFromTheAnimatedPose) {
    const Vec3 start = end->position();
    const Vec3 target{0.8f, 1.0f, 0.6f};
    eng::SolveTwoBoneIK(*upper, *mid, *end, target, 0.5f);
    // The end starts at (0, 0, 0.05), so half weight should put it at (0.4, 0.5, 0.325). The end
    // position itself is blended along a straight line, not just the joint angles.
    EXPECT_LT(glm::length(end->position() - glm::mix(start, target, 0.5f)), 1e-3f);
    const Vec3 before = end->position();
    // Compared exactly afterwards: weight 0 must leave the pose untouched, not solve it and land
    // close by.
    eng::SolveTwoBoneIK(*upper, *mid, *end, target, 0.0f);
    EXPECT_EQ(end->position(), before);
}

// An IK client like the game's aim handler: sets the right hand goal and the look-at every update.
class AimAt : public eng::Component, public eng::IAnimatorIK {
public:
    Vec3 target{0.0f};
    int calls = 0;
    void OnAnimatorIK(int layer) override {
        // Goals are set on the base layer alone, so calls counts frames however many layers there
        // are.
        if (layer != 0) return;
        ++calls;
        // The result is used unchecked, so this component has to share its object with an
        // Animator.
        auto* a = GetComponent<eng::Animator>();
        a->SetIKPositionWeight(eng::AvatarIKGoal::RightHand, 1.0f);
        a->SetIKPosition(eng::AvatarIKGoal::RightHand, target);
        a->SetLookAtWeight(1.0f, 0.5f, 1.0f, 0.0f, 0.0f);
        a->SetLookAtPosition(target);
    }
};

// A small puppet of the test's own: a torso with a neck and head looking along +Z and one bent arm, posed by
// an animator whose controller plays a state without a clip (the rest pose).
class Puppet : public testing_support::EngineTest {
protected:
    Puppet() {
        engine.AddModule<eng::AnimationSystem>(engine);
        body = world().CreateGameObject("body");
        auto* torso = world().CreateGameObject("Torso", &body->transform());
        torso->transform().SetLocalPosition({0.0f, 1.0f, 0.0f});
        auto* neck = world().CreateGameObject("Neck", &torso->transform());
        neck->transform().SetLocalPosition({0.0f, 0.5f, 0.0f});
        head = &world().CreateGameObject("Head", &neck->transform())->transform();
        head->SetLocalPosition({0.0f, 0.2f, 0.0f});
        shoulder = &world().CreateGameObject("Shoulder", &torso->transform())->transform();
        shoulder->SetLocalPosition({-0.25f, 0.4f, 0.0f});
        auto* elbow = world().CreateGameObject("Elbow", shoulder);
        elbow->transform().SetLocalPosition({0.0f, -0.3f, 0.03f});
        hand = &world().CreateGameObject("Fist", &elbow->transform())->transform();
        hand->SetLocalPosition({0.0f, -0.3f, 0.0f});

        auto controller = std::make_shared<eng::AnimatorController>();
        eng::AnimatorLayer& layer = controller->layers.emplace_back();
        layer.name = "Base";
        layer.states.emplace_back().name = "Stand";
        // Called once the layer and its state are in place, before the animator receives the
        // controller.
        controller->ResolveIndices();
        animator = body->AddComponent<eng::Animator>();
        animator->SetController(controller);
        aim = body->AddComponent<AimAt>();
        // The shoulder is at (-0.25, 1.4, 0), so the target is (-0.35, 1.5, 0.4), about 0.42 away
        // and within the arm's 0.6. It is computed once, so a later turn of the torso does not
        // shift it.
        aim->target = shoulder->position() + Vec3(-0.1f, 0.1f, 0.4f);
    }
    static eng::AvatarBones Avatar() {
        eng::AvatarBones a;
        // These are names, not pointers, and have to match the objects built in the constructor.
        a.limbs[static_cast<size_t>(eng::AvatarIKGoal::RightHand)] = {"Shoulder", "Elbow", "Fist"};
        a.lookAt = {"Torso", "", "Neck", "Head"};  // no chest bone: that share is left out
        return a;
    }
    eng::GameObject* body = nullptr;
    eng::Transform *head = nullptr, *shoulder = nullptr, *hand = nullptr;
    eng::Animator* animator = nullptr;
    AimAt* aim = nullptr;
};

TEST_F(Puppet, AnimatorRunsTheIKCallbackThenSolvesHandAndLookAtOnItsAvatarsBones) {
    animator->SetAvatar(Avatar());
    Frames(3);
    EXPECT_EQ(aim->calls, 3);
    // Shoulder hangs under Torso, so a torso turn applied after the arm was solved would carry the
    // hand off its goal.
    EXPECT_LT(glm::length(hand->position() - aim->target), 1e-2f);
    // The head turned to face the target (it is ahead and a little to the side).
    const Vec3 toTarget = glm::normalize(aim->target - head->position());
    // Seen from the head at rest, the target is about 45 degrees off +Z, a dot product of 0.70.
    // Passing 0.99, or about 8 degrees, takes a real turn.
    EXPECT_GT(glm::dot(head->forward(), toTarget), 0.99f);
}

TEST_F(Puppet, WithoutAnAvatarTheGoalsMoveNoBone) {
    const Vec3 handAt = hand->position();
    Frames(3);
    EXPECT_EQ(aim->calls, 3) << "the IK callback still runs";
    EXPECT_EQ(hand->position(), handAt);
    EXPECT_EQ(head->forward(), eng::kForward);
    EXPECT_EQ(animator->GetIKPosition(eng::AvatarIKGoal::RightHand), aim->target) << "the goal is kept";
}

TEST_F(TwoBone, LookAtSpreadsTheTurnAndRespectsTheClamp) {
    // spine -> neck -> head, looking along +Z; the target is 90 degrees to the right.
    auto* spine = &world().CreateGameObject("spine")->transform();
    auto* neck = &world().CreateGameObject("neck", spine)->transform();
    auto* head = &world().CreateGameObject("head", neck)->transform();
    // All three bones stand on one vertical line, so turning about it moves no joint and the
    // target stays exactly to the right of the head.
    neck->SetLocalPosition({0.0f, 0.5f, 0.0f});
    head->SetLocalPosition({0.0f, 0.2f, 0.0f});
    const eng::LookAtBone chain[] = {{spine, 0.3f}, {neck, 0.5f}, {head, 1.0f}};
    const Vec3 target = head->position() + Vec3(10.0f, 0.0f, 0.0f);
    eng::SolveLookAt(chain, *head, target, 1.0f, 0.5f);  // at most 90 degrees: reaches it exactly
    EXPECT_NEAR(eng::Angle(head->forward(), eng::kRight), 0.0f, 0.5f);
    // The spine's share of 0.3 of 90 degrees would be 27, inside the range checked below.
    const float spineTurn = eng::Angle(spine->forward(), eng::kForward);
    EXPECT_GT(spineTurn, 20.0f) << "the body takes part of the turn";
    EXPECT_LT(spineTurn, 35.0f);
    // The second solve has to start from the rest pose, or it would begin with the head already
    // turned by 90 degrees.
    for (auto* t : {spine, neck, head}) t->SetLocalRotation(eng::kIdentity);
    // The limit follows 180 * (1 - clamp): 0.5 allows 90 degrees and 0.75 allows 45.
    eng::SolveLookAt(chain, *head, target, 1.0f, 0.75f);  // at most 45 degrees
    EXPECT_NEAR(eng::Angle(head->forward(), eng::kForward), 45.0f, 0.5f);
}

}  // namespace
