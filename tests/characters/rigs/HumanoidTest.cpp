/*
 * Checks a generated humanoid figure from mesh to motion: skeleton and skin layout, skinning
 * against the bind mesh, clip data, controllers, and an animator driving the bones. Geometry tests
 * pose bones, bake the skin and compare it vertex by vertex with the bind mesh. The animated tests
 * set a controller, advance frames and then judge the pose by bone positions such as the height of
 * the head. Tests on clips, controllers and avatar names read data only and build no figure. Where
 * a loop filters what it checks, a minimum count usually follows, so that an empty selection
 * cannot pass.
 */
#include "characters/HumanoidBuilder.h"

#include <gtest/gtest.h>

#include <set>

#include "characters/HumanoidBody.h"
#include "characters/HumanoidBones.h"
#include "characters/HumanoidClips.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "support/EngineTest.h"

namespace {

using namespace humanoid;
using eng::Vec3;

// GoogleTest constructs the fixture anew for each test, so a bone bent or a body moved in one test
// does not carry over to the next.
class Humanoid : public testing_support::EngineTest {
protected:
    // Must stay declared above rig: members initialize in declaration order, and the builder for
    // rig is handed *body.
    eng::GameObject* body = world().CreateGameObject("body");
    HumanoidRig rig = HumanoidBuilder::Build(*body);

    // True if at least one of the named bones pulls vertex v with a positive weight. A slot of
    // weight 0 does not count, whatever bone its index names. With weights 0.7 on the spine and
    // 0.3 on the hips, asking for either bone gives true, asking for the head gives false.
    bool Touches(size_t v, std::initializer_list<const char*> bones) const {
        // Bone indices in the weights refer to rig.boneList, so a slot is resolved there and
        // compared as a transform with the bone looked up by name.
        const eng::BoneWeight& w = rig.mesh->boneWeights[v];
        for (int k = 0; k < 4; ++k)
            for (const char* b : bones)
                if (w.weight[static_cast<size_t>(k)] > 0.0f &&
                    rig.boneList[w.bone[static_cast<size_t>(k)]] == rig.Bone(b))
                    return true;
        return false;
    }
};

TEST_F(Humanoid, BuildsTheStandardSkeletonAndAWellFormedSkin) {
    // Equal counts plus a hit for each name mean that the list holds no extra bones. These are
    // ASSERTs because the lines below dereference the bones.
    ASSERT_EQ(rig.boneList.size(), kAllBones.size());
    for (const char* name : kAllBones) ASSERT_NE(rig.Bone(name), nullptr) << name;
    EXPECT_EQ(rig.Bone(kLeftHand)->parent(), rig.Bone(kLeftLowerArm));
    EXPECT_EQ(rig.Bone(kHips)->parent(), &body->transform());
    const eng::MeshData& m = *rig.mesh;
    // The comparison covers order as well as names: a slot belongs to the submesh at the same
    // position, so a swap would put hair on the face.
    ASSERT_EQ(m.submeshes.size(), rig.materialSlots.size());
    EXPECT_EQ(rig.materialSlots, (std::vector<std::string>{"skin", "body", "legs", "face", "eyes", "hair"}));
    for (const auto& sub : m.submeshes) EXPECT_FALSE(sub.empty());
    // The per-vertex arrays have to match the vertex count before the loop below indexes normals
    // with a position's index.
    ASSERT_EQ(m.boneWeights.size(), m.vertexCount());
    ASSERT_EQ(m.normals.size(), m.vertexCount());
    EXPECT_EQ(m.bindPoses.size(), kAllBones.size());
    // Skinning blends the bone matrices by these weights, so a sum other than 1 would shift or
    // shrink the vertex. The index is checked in unused slots too, not just in those with a
    // weight.
    for (const auto& w : m.boneWeights) {
        float sum = 0.0f;
        for (int k = 0; k < 4; ++k) {
            sum += w.weight[static_cast<size_t>(k)];
            EXPECT_LT(w.bone[static_cast<size_t>(k)], kAllBones.size());
        }
        EXPECT_NEAR(sum, 1.0f, 1e-5f);
    }
    // A 1.8 m figure standing on its origin, arms within a shoulder span.
    EXPECT_NEAR(m.bounds.max().y, 1.8f, 0.08f);
    EXPECT_NEAR(m.bounds.min().y, 0.0f, 0.01f);
    EXPECT_LT(m.bounds.extents.x, 0.45f);
    // Normals point away from the body's centre line on the torso (outward winding); the cap poles on the
    // axis itself have no radial direction.
    int outward = 0, total = 0;
    for (size_t v = 0; v < m.vertexCount(); ++v) {
        // Height is dropped, so the test asks only whether the normal leans away from the vertical
        // axis. A vertex at (0.12, 1.1, 0.05) has a radial length of 0.13, passes the 0.05 limit
        // and needs a positive dot product.
        const Vec3 radial{m.positions[v].x, 0.0f, m.positions[v].z};
        if (Touches(v, {kSpine}) && glm::length(radial) > 0.05f) {
            ++total;
            if (glm::dot(radial, m.normals[v]) > 0.0f) ++outward;
        }
    }
    // Without this, a mesh with no spine vertices would pass the next line as 0 == 0.
    ASSERT_GT(total, 20);
    EXPECT_EQ(outward, total);
}

TEST_F(Humanoid, SkinningAtTheBindPoseGivesTheBindMesh) {
    body->transform().SetPosition(
        {3.0f, 0.0f, -2.0f});  // the root moving does not matter: skin is root-relative
    body->transform().SetRotation(eng::Euler(0.0f, 40.0f, 0.0f));
    // No bone has turned since the build, so the baked skin has to match the bind mesh to within a
    // tenth of a millimetre.
    const eng::MeshData baked = rig.BakeCurrentPose();
    ASSERT_EQ(baked.vertexCount(), rig.mesh->vertexCount());
    for (size_t v = 0; v < baked.vertexCount(); ++v)
        ASSERT_LT(glm::length(baked.positions[v] - rig.mesh->positions[v]), 1e-4f) << "vertex " << v;
}

TEST_F(Humanoid, BendingTheElbowMovesOnlyArmVertices) {
    // Turns the forearm by a right angle about its own X axis. The hand is its child and is
    // carried along; the upper arm stays.
    rig.Bone(kLeftLowerArm)->SetLocalRotation(eng::Euler(-90.0f, 0.0f, 0.0f));
    const eng::MeshData baked = rig.BakeCurrentPose();
    int moved = 0;
    for (size_t v = 0; v < baked.vertexCount(); ++v) {
        const float d = glm::length(baked.positions[v] - rig.mesh->positions[v]);
        // The threshold separates real motion from rounding. A vertex that moved must depend on
        // the forearm or the hand.
        if (d > 1e-4f) {
            ++moved;
            EXPECT_TRUE(Touches(v, {kLeftLowerArm, kLeftHand})) << "vertex " << v << " moved " << d;
        } else {
            // Only hand vertices are required to move. A forearm vertex close to the elbow's axis
            // may stay within the threshold, which is no error.
            EXPECT_FALSE(Touches(v, {kLeftHand})) << "hand vertex " << v << " stayed";
        }
    }
    EXPECT_GT(moved, 50);
    // The elbow is skinned smoothly: vertices around it share the upper and lower arm, so they follow the
    // bend part of the way (no seam opens between sleeve and forearm), and less far than the hand.
    float jointMove = 0.0f, handMove = 0.0f;
    int joint = 0, hand = 0;
    for (size_t v = 0; v < baked.vertexCount(); ++v) {
        const float d = glm::length(baked.positions[v] - rig.mesh->positions[v]);
        // Weighted to both sides of the elbow, so it follows the bend in part.
        if (Touches(v, {kLeftUpperArm}) && Touches(v, {kLeftLowerArm})) {
            jointMove += d;
            ++joint;
        }
        // Vertices shared with the forearm are left out, which keeps the wrist from lowering the
        // hand's average.
        if (Touches(v, {kLeftHand}) && !Touches(v, {kLeftLowerArm})) {
            handMove += d;
            ++hand;
        }
    }
    // These minimums also keep the divisions below from dividing by zero.
    ASSERT_GT(joint, 10);
    ASSERT_GT(hand, 10);
    EXPECT_GT(jointMove / joint, 0.005f);
    // Compares averages per vertex. If the hand moves 0.30 m on average, the joint has to average
    // more than 0.005 m and less than 0.15 m.
    EXPECT_LT(jointMove / joint, 0.5f * handMove / hand);
}

TEST_F(Humanoid, ProportionsChangeTheFigure) {
    // Fields not set here keep their defaults, so only height and build differ from the fixture's
    // figure.
    HumanoidStyle small;
    small.height = 1.5f;
    small.build = 1.3f;
    auto* other = world().CreateGameObject("other");
    const HumanoidRig r2 = HumanoidBuilder::Build(*other, small);
    EXPECT_NEAR(r2.mesh->bounds.max().y, 1.5f, 0.08f);
    // Width is compared relative to height: a figure merely scaled down would keep the same ratio,
    // so a larger one shows that build took effect.
    EXPECT_GT(r2.mesh->bounds.extents.x / r2.mesh->bounds.extents.y,
              rig.mesh->bounds.extents.x / rig.mesh->bounds.extents.y);
    const auto styles = HumanoidBuilder::LoadStyles(HumanoidBuilder::DefaultStylesPath());
    for (const char* name : {"gunner", "enemy", "hostage"}) EXPECT_TRUE(styles.count(name)) << name;
}

TEST_F(Humanoid, SamplingAClipOntoTheRigFindsBonesByName) {
    const eng::ClipLibrary lib = HumanoidClips::Library();
    // Samples straight onto the object tree, with no animator or controller involved; the curves
    // have to find the bones below body by themselves.
    lib.Find("death_back")->SampleAnimation(*body, 1.1f);
    EXPECT_LT(rig.Bone(kHead)->position().y, 0.4f);
    EXPECT_GT(eng::Angle(rig.Bone(kLeftUpperArm)->localRotation(), eng::kIdentity), 45.0f);
}

TEST_F(Humanoid, AnAnimatorSamplesClipsFromTheRestPoseForStandingUp) {
    // A ragdoll lying anyhow samples the idle pose as its stand-up target: every animated bone must come back
    // to the idle pose, keyed by idle or not, however often it is sampled.
    const eng::ClipLibrary lib = HumanoidClips::Library();
    eng::log::Capture capture;  // no animation system here: one warning that the animator will not play
    auto* animator = body->AddComponent<eng::Animator>();
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u);
    animator->SetController(HumanoidClips::LoadController("enemy", lib));
    animator->SampleClip(*lib.Find("death_back"), 1.1f);
    EXPECT_LT(rig.Bone(kHead)->position().y, 0.4f);
    // Sampled twice because a sample that built on the pose left by the previous one, instead of
    // on the rest pose, would drift further on the second pass.
    for (int i = 0; i < 2; ++i) animator->SampleClip(*lib.Find("idle"), 0.0f);
    EXPECT_GT(rig.Bone(kHead)->position().y, 1.5f);
    EXPECT_NEAR(rig.Bone(kHips)->localPosition().y, 0.95f, 0.02f);
    EXPECT_LT(eng::Angle(rig.Bone(kHips)->localRotation(), eng::kIdentity), 3.0f);
}

TEST(HumanoidClipsData, LoopingClipsEndWhereTheyStart) {
    const eng::ClipLibrary lib = HumanoidClips::Library();
    int loops = 0;
    for (const auto& clip : lib.clips()) {
        // A clip that plays once may end in another pose, as a fall does, so only looping clips
        // are held to this rule.
        if (!clip->loop) continue;
        ++loops;
        for (const auto& c : clip->curves)
            EXPECT_NEAR(c.curve.Evaluate(0.0f), c.curve.Evaluate(clip->length), 1e-3f)
                << clip->name << " " << c.path << " " << eng::AnimPropertyName(c.property);
    }
    // Guards against a library whose loop flags were lost, which would skip each clip and pass.
    EXPECT_GE(loops, 6);
}

TEST(HumanoidClipsData, SavedClipsLoadBackAsTheSameMotion) {
    testing_support::TempDir dir;
    const eng::ClipLibrary generated = HumanoidClips::Library();
    // Both counts are compared with the generated library, so a clip dropped while saving or while
    // loading stops the test here.
    ASSERT_EQ(HumanoidClips::SaveAll(dir.path().string()), static_cast<int>(generated.clips().size()));
    eng::ClipLibrary loaded;
    ASSERT_EQ(loaded.LoadDirectory(dir.path().string()), static_cast<int>(generated.clips().size()));
    for (const auto& clip : generated.clips()) {
        const eng::ClipPtr back = loaded.Find(clip->name);
        ASSERT_NE(back, nullptr) << clip->name;
        EXPECT_EQ(back->loop, clip->loop);
        EXPECT_EQ(back->relativePositions, clip->relativePositions);
        ASSERT_EQ(back->curves.size(), clip->curves.size()) << clip->name;
        // Curves are matched by index, so saving has to keep their order. Each is compared at
        // steps of a seventh of the clip, for 1.4 s every 0.2 s, which also tests the shape
        // between keys.
        for (size_t c = 0; c < clip->curves.size(); ++c)
            for (float t = 0.0f; t <= clip->length; t += clip->length / 7.0f)
                EXPECT_NEAR(back->curves[c].curve.Evaluate(t), clip->curves[c].curve.Evaluate(t), 1e-3f)
                    << clip->name << " " << clip->curves[c].path;
    }
}

// Every controller loads cleanly and offers the states and parameters the game uses.
struct ControllerNeeds {
    // The name handed to LoadController.
    const char* controller;
    // Looked up on layer 0 only; a state that exists just on another layer fails.
    std::vector<const char*> states;
    // Name and type together, since a parameter of the right name but the wrong type is a failure
    // too.
    std::vector<std::pair<const char*, eng::AnimatorParameterType>> parameters;
};

class Controllers : public ::testing::TestWithParam<ControllerNeeds> {};

TEST_P(Controllers, LoadWithoutErrorsAndOfferWhatTheGameUses) {
    const ControllerNeeds& n = GetParam();
    // Opened before the library is loaded, so that messages from the clips count as well as those
    // from the controller.
    eng::log::Capture capture;
    const eng::ClipLibrary lib = HumanoidClips::LibraryWithAssets();
    const auto c = HumanoidClips::LoadController(n.controller, lib);
    ASSERT_NE(c, nullptr);
    // The streamed text is evaluated only when the check fails, and then there is at least one
    // line, so front() is not called on an empty list.
    EXPECT_TRUE(capture.lines().empty()) << capture.lines().front().text;
    for (const char* s : n.states) {
        const int i = c->layers[0].FindState(s);
        // A missing state shows as a negative index, which must not reach the cast and the array
        // access below.
        ASSERT_GE(i, 0) << s;
        const auto& st = c->layers[0].states[static_cast<size_t>(i)];
        EXPECT_TRUE(st.resolved || !st.blendTree.empty()) << s << " plays nothing";
    }
    for (auto [p, type] : n.parameters) {
        const int i = c->FindParameter(p);
        ASSERT_GE(i, 0) << p;
        EXPECT_EQ(c->parameters[static_cast<size_t>(i)].type, type) << p;
    }
}

using T = eng::AnimatorParameterType;
// One case per controller, each loaded against the same full clip library. A state or parameter
// the game starts to use is covered only once it is listed here.
INSTANTIATE_TEST_SUITE_P(
    Game, Controllers,
    ::testing::Values(
        ControllerNeeds{
            "gunner",
            {"idle", "run", "jump", "attack_2", "attack_3", "get", "up", "come_down", "emotion_wave",
             "emotion_cheer", "emotion_shrug", "electric"},
            {{"attack", T::Trigger}, {"attack_id", T::Int}, {"jump", T::Bool}, {"Move", T::Bool}}},
        ControllerNeeds{
            "enemy",
            {"idle", "run", "shoot_idle", "Shoot", "electric", "stand_up_face_up", "stand_up_face_down"},
            {{"Move", T::Bool},
             {"MoveBlend", T::Float},
             {"Shoot", T::Trigger},
             {"Attack mode", T::Bool},
             {"Attack Mode Instant", T::Bool},
             {"Attack Enter ID", T::Int}}},
        ControllerNeeds{"hostage",
                        {"idle", "run", "sit1", "sit2", "Save", "electric"},
                        {{"Move", T::Bool}, {"MoveBlend", T::Float}, {"Save", T::Trigger}}},
        ControllerNeeds{"pigeon",
                        {"idle", "idle_1", "idle_2", "fly"},
                        {{"idle_1", T::Trigger}, {"idle_2", T::Trigger}}}));

class HumanoidAnimated : public Humanoid {
protected:
    HumanoidAnimated() {
        // The module has to be there before the animator is added: an animator that finds no
        // animation system only warns that it will not play.
        engine.AddModule<eng::AnimationSystem>(engine);
        animator = body->AddComponent<eng::Animator>();
    }
    eng::ClipLibrary lib = HumanoidClips::LibraryWithAssets();
    eng::Animator* animator;
};

TEST_F(HumanoidAnimated, GunnerShotVariantReturnsToIdle) {
    animator->SetController(HumanoidClips::LoadController("gunner", lib));
    Frames(10);
    animator->SetTrigger("attack");
    // Trigger and id are both set before the next frame runs, so the transition sees them together
    // and can choose attack_3.
    animator->SetInteger("attack_id", 3);
    Frames(2);
    // After two frames the state may still be blending in, as the next state, or already be the
    // current one. Both count.
    EXPECT_TRUE(animator->GetNextAnimatorStateInfo(0).IsName("attack_3") ||
                animator->GetCurrentAnimatorStateInfo(0).IsName("attack_3"));
    // Raising the pistol moves the right hand up and forward of the hip.
    Frames(12);
    EXPECT_GT(rig.Bone(kRightHand)->position().z, 0.3f);
    // Nothing is set in between, so the return to idle has to come from the controller itself.
    Frames(60);
    EXPECT_TRUE(animator->GetCurrentAnimatorStateInfo(0).IsName("idle"));
}

TEST_F(HumanoidAnimated, RunSwingsArmsAgainstLegs) {
    animator->SetController(HumanoidClips::LoadController("gunner", lib));
    animator->SetBool("Move", true);
    // Gives the blend from idle time to finish, so that the samples come from the run cycle.
    Frames(30);
    // Sample a run cycle: whenever the left thigh is well forward, the left arm is back.
    int checked = 0;
    for (int i = 0; i < 40; ++i) {
        Frames(1);
        // The lower leg's origin is the knee and the upper leg's is the hip joint, so the
        // difference is how far the thigh swings forward. The arm is measured the same way, elbow
        // against shoulder.
        const float legForward =
            rig.Bone(kLeftLowerLeg)->position().z - rig.Bone(kLeftUpperLeg)->position().z;
        const float armForward =
            rig.Bone(kLeftLowerArm)->position().z - rig.Bone(kLeftUpperArm)->position().z;
        // Near the middle of the swing both limbs are almost vertical and their signs mean little,
        // so only clear strides are judged: 0.20 counts, 0.05 is passed over.
        if (legForward > 0.15f) {
            ++checked;
            EXPECT_LT(armForward, 0.0f);
        }
    }
    EXPECT_GT(checked, 3);
}

TEST_F(HumanoidAnimated, DeathEndsLyingAndStandUpEndsStanding) {
    animator->SetController(HumanoidClips::LoadController("enemy", lib));
    Frames(1);
    // Play names the state directly, so no parameter has to be set to reach it.
    animator->Play("death_back");
    Frames(80);
    EXPECT_LT(rig.Bone(kHead)->position().y, 0.4f);
    animator->Play("stand_up_face_up");
    Frames(150);
    EXPECT_GT(rig.Bone(kHead)->position().y, 1.5f);
}

TEST_F(HumanoidAnimated, TheFiguresAvatarLetsTheIKMoveTheRightHandAndTurnTheHead) {
    // The avatar names the bones of each limb and of the look-at chain, which the IK needs to know
    // what to move.
    animator->SetAvatar(HumanoidBuilder::Avatar());
    animator->SetController(HumanoidClips::LoadController("enemy", lib));
    // Goals persist until changed, so they are set once, as the aim handler would every update.
    const Vec3 target = rig.Bone(kRightUpperArm)->position() + Vec3(0.1f, 0.1f, 0.45f);
    animator->SetIKPositionWeight(eng::AvatarIKGoal::RightHand, 1.0f);
    animator->SetIKPosition(eng::AvatarIKGoal::RightHand, target);
    animator->SetLookAtWeight(1.0f, 0.5f, 1.0f, 0.0f, 0.0f);
    animator->SetLookAtPosition(target);
    Frames(3);
    EXPECT_LT(glm::length(rig.Bone(kRightHand)->position() - target), 1e-2f);
    // The head turned to face the target (it is ahead and a little to the side).
    eng::Transform* head = rig.Bone(kHead);
    // A dot product of 0.99 allows the face to be about 8 degrees off the target.
    EXPECT_GT(glm::dot(head->forward(), glm::normalize(target - head->position())), 0.99f);
}

TEST_F(Humanoid, ABodysAnimatorDrivesTheFiguresLimbs) {
    HumanoidBody* figure = nullptr;
    {
        // The controller name is assigned while the batch is open, and the animator is read only
        // after the block has closed it.
        eng::World::CreationBatch batch(world());
        figure = world().CreateGameObject("Figure")->AddComponent<HumanoidBody>();
        figure->controller = "enemy";
    }
    ASSERT_NE(figure->animator(), nullptr);
    EXPECT_EQ(figure->animator()->avatar().lookAt, HumanoidBuilder::Avatar().lookAt);
    EXPECT_EQ(figure->animator()->avatar().limbs, HumanoidBuilder::Avatar().limbs);
}

TEST(HumanoidAvatar, NamesEveryLimbAndTheLookAtChainByTheSkeletonsBones) {
    const eng::AvatarBones& a = HumanoidBuilder::Avatar();
    const std::set<std::string> bones(kAllBones.begin(), kAllBones.end());
    for (const auto& limb : a.limbs)
        for (const std::string& b : limb) EXPECT_TRUE(bones.count(b)) << b;
    for (const std::string& b : a.lookAt) EXPECT_TRUE(bones.count(b)) << b;
    // Limbs are indexed by IK goal and run from root to tip: entry 0 of an arm is the upper arm,
    // entry 2 of a leg is the foot. The look-at chain has the head at index 3.
    EXPECT_EQ(a.limbs[static_cast<size_t>(eng::AvatarIKGoal::LeftFoot)][2], kLeftFoot);
    EXPECT_EQ(a.limbs[static_cast<size_t>(eng::AvatarIKGoal::RightHand)][0], kRightUpperArm);
    EXPECT_EQ(a.lookAt[3], kHead);
}

}  // namespace
