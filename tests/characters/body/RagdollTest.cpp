// The ragdoll: swapping the animated body for its physical copy at death and back on reset, the copy
// taking the living pose, and a body that falls and comes to rest like one.
#include <gtest/gtest.h>

#include <algorithm>

#include "BodyTestSupport.h"
#include "characters/HumanoidBody.h"
#include "characters/HumanoidBones.h"
#include "core/RegisterCoreTypes.h"
#include "engine/anim/Animator.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"

namespace body_test {
namespace {

using eng::Quat;
using eng::Vec3;

// ---- a hand-made rig: an animated skeleton and a copy of it ----

class HandRigTest : public BodyTest {
protected:
    eng::GameObject* owner = nullptr;
    eng::GameObject* visual = nullptr;
    eng::GameObject* copy = nullptr;
    Ragdoll* ragdoll = nullptr;
    // Kept in build order: 0 is Hips, 1 is Spine, 2 is Leg. The ragdoll sorts its own list, so
    // these indices must not be used on it.
    std::vector<eng::Transform*> animated;

    eng::Transform* Node(const std::string& name, eng::Transform* under, const Vec3& at) {
        eng::GameObject* g = world().CreateGameObject(name);
        g->transform().SetParent(under, false);
        g->transform().SetLocalPosition(at);
        return &g->transform();
    }
    eng::Rigidbody* Bone(const std::string& name, eng::Transform* under, const Vec3& at) {
        eng::Transform* t = Node(name, under, at);
        t->gameObject().SetLayer(ragdollLayer);
        t->gameObject().AddComponent<eng::SphereCollider>()->SetRadius(0.1f);
        auto* rb = t->gameObject().AddComponent<eng::Rigidbody>();
        // Bones start as a hidden copy should: held by their transforms and free of gravity.
        // EnableRagdoll has to release them and DisableRagdoll to hold them again, which the tests
        // read from isKinematic().
        rb->SetKinematic(true);
        rb->SetUseGravity(false);
        return rb;
    }

    // Animated: Visual/Hips/{Spine, Leg}. Copy: Copy/Hips/{Spine, Leg} and, with `extraBone`, Hips/Tail.
    void Build(bool extraBone) {
        owner = world().CreateGameObject("Owner");
        // Away from the origin so that local and world positions differ. A copy that lost its
        // world pose on leaving this parent would show up at x = 0 instead of 2.
        owner->transform().SetPosition(Vec3(2, 0, 0));
        visual = &Node("Visual", &owner->transform(), Vec3(0))->gameObject();
        eng::Transform* hips = Node("Hips", &visual->transform(), Vec3(0, 1, 0));
        animated = {hips, Node("Spine", hips, Vec3(0, 0.3f, 0)), Node("Leg", hips, Vec3(0.1f, -0.5f, 0))};

        copy = &Node("Copy", &owner->transform(), Vec3(0))->gameObject();
        ragdoll = copy->AddComponent<Ragdoll>();
        eng::Rigidbody* copyHips = Bone("Hips", &copy->transform(), Vec3(0, 1, 0));
        // Built out of name order on purpose: the lists pair up by sorted names, not by creation.
        Bone("Spine", &copyHips->transform(), Vec3(0, 0.3f, 0));
        if (extraBone) Bone("Tail", &copyHips->transform(), Vec3(0, 0, -0.3f));
        Bone("Leg", &copyHips->transform(), Vec3(0.1f, -0.5f, 0));
        // Hidden before InitializeRagdoll runs, so the initialisation has to find the bones of an
        // inactive object.
        copy->SetActive(false);

        // ragdollParent is where the copy returns when the ragdoll is disabled, and `character` is
        // the object hidden while the copy shows.
        ragdoll->ragdollParent = &owner->transform();
        ragdoll->character = visual;
        ragdoll->ragdoll = copy;
        ragdoll->originalHip = hips;
        ragdoll->ragdollHip = copyHips;
        // Only the animated list is filled by hand, in the order Hips, Spine, Leg.
        // InitializeRagdoll gathers the copy's bodies itself and sorts both lists, so it has to
        // come after this loop.
        for (eng::Transform* t : animated) ragdoll->allCharacterBodyParts.emplace_back(t);
        ragdoll->InitializeRagdoll();
    }
    eng::Transform* CopyBone(const std::string& name) const {
        for (auto& b : ragdoll->allRagdollBodyParts)
            if (b->gameObject().name() == name) return &b->transform();
        return nullptr;
    }
    static std::vector<std::string> Names(const std::vector<eng::WeakRef<eng::Rigidbody>>& list) {
        std::vector<std::string> out;
        for (auto& b : list) out.push_back(b->gameObject().name());
        return out;
    }
};

TEST_F(HandRigTest, InitialisationSortsBothListsByName) {
    Build(false);
    EXPECT_EQ(Names(ragdoll->allRagdollBodyParts), (std::vector<std::string>{"Hips", "Leg", "Spine"}));
    ASSERT_EQ(ragdoll->allCharacterBodyParts.size(), 3u);
    // Equal names at equal indices are what the pose copy relies on. If only one list were sorted,
    // Leg would take the pose of Spine.
    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ(ragdoll->allCharacterBodyParts[i]->gameObject().name(),
                  ragdoll->allRagdollBodyParts[i]->gameObject().name());
}

TEST_F(HandRigTest, EnablingShowsTheCopyInTheLivingPoseAndDisablingPutsItBack) {
    Build(false);
    // One bone is changed in rotation and another in position, so a copy that carried over only
    // one of the two would fail.
    animated[1]->SetLocalRotation(eng::Euler(Vec3(0, 0, 40)));  // the living body leans
    animated[2]->SetLocalPosition(Vec3(0.2f, -0.4f, 0.1f));

    ragdoll->EnableRagdoll();
    EXPECT_TRUE(ragdoll->ragdollEnabled);
    EXPECT_EQ(copy->transform().parent(), nullptr) << "the copy hangs from the scene root";
    EXPECT_NEAR(copy->transform().position().x, 2.0f, 1e-5f) << "keeping its world pose";
    EXPECT_TRUE(copy->activeSelf());
    EXPECT_FALSE(visual->activeSelf());
    EXPECT_LT(glm::distance(CopyBone("Leg")->localPosition(), Vec3(0.2f, -0.4f, 0.1f)), 1e-5f);
    // A quaternion and its negative are the same rotation, hence the absolute value. The dot
    // product is the cosine of half the angle between them, so 0.99999 allows about half a degree.
    EXPECT_GT(std::abs(glm::dot(CopyBone("Spine")->localRotation(), animated[1]->localRotation())), 0.99999f);
    for (auto& b : ragdoll->allRagdollBodyParts) EXPECT_FALSE(b->isKinematic());

    // A second enable changes nothing, not even the pose.
    animated[2]->SetLocalPosition(Vec3(0, -0.5f, 0));
    ragdoll->EnableRagdoll();
    EXPECT_LT(glm::distance(CopyBone("Leg")->localPosition(), Vec3(0.2f, -0.4f, 0.1f)), 1e-5f);

    ragdoll->DisableRagdoll();
    EXPECT_FALSE(ragdoll->ragdollEnabled);
    EXPECT_EQ(copy->transform().parent(), &owner->transform());
    EXPECT_FALSE(copy->activeSelf());
    EXPECT_TRUE(visual->activeSelf());
    for (auto& b : ragdoll->allRagdollBodyParts) EXPECT_TRUE(b->isKinematic());
    // The pose goes one way only, from the animated skeleton to the copy. The value set while the
    // ragdoll was on is still there, so disabling wrote nothing back.
    EXPECT_EQ(animated[2]->localPosition(), Vec3(0, -0.5f, 0)) << "the animated skeleton was never touched";

    ragdoll->DisableRagdoll();
    EXPECT_FALSE(copy->activeSelf()) << "a second disable changes nothing";
    EXPECT_TRUE(visual->activeSelf());
}

TEST_F(HandRigTest, ACopyWithMoreBonesCopiesOnlyTheFirstInNameOrder) {
    Build(true);
    // Sorted copy: Hips, Leg, Spine, Tail; animated: Hips, Leg, Spine. Tail keeps its own pose.
    CopyBone("Tail")->SetLocalPosition(Vec3(0, 0, -0.7f));
    // Changes Spine, the last bone with a partner: it must still be copied, while Tail, at index 3
    // of the copy's list, has none in the list of three and must be left out. Tail does not shift
    // the other pairs because its name sorts after theirs.
    animated[1]->SetLocalPosition(Vec3(0, 0.35f, 0));
    ragdoll->EnableRagdoll();
    EXPECT_LT(glm::distance(CopyBone("Spine")->localPosition(), Vec3(0, 0.35f, 0)), 1e-5f);
    EXPECT_LT(glm::distance(CopyBone("Tail")->localPosition(), Vec3(0, 0, -0.7f)), 1e-5f);
}

TEST_F(HandRigTest, ColouringTintsMaterialsZeroAndTwoOfTheCopy) {
    Build(false);
    auto* r = copy->AddComponent<eng::SkinnedMeshRenderer>();
    // Three materials, so that index 2 exists and index 1 lies between the two tinted ones.
    r->SetSharedMaterials({std::make_shared<eng::Material>(), std::make_shared<eng::Material>(),
                           std::make_shared<eng::Material>()});
    // Held from before the tint, to compare the shared material with the renderer's own ones
    // afterwards.
    const eng::MaterialPtr shared0 = r->sharedMaterials()[0];
    // Red has no green, while an untouched material has green 1. The green channel alone therefore
    // tells which materials were tinted.
    ragdoll->ColorMesh(eng::Color(1, 0, 0, 1));
    const auto mats = r->materials();
    EXPECT_EQ(mats[0]->color().g, 0.0f);
    EXPECT_EQ(mats[1]->color().g, 1.0f) << "material 1 is left alone";
    EXPECT_EQ(mats[2]->color().g, 0.0f);
    EXPECT_EQ(shared0->color().g, 1.0f) << "the shared asset is not tinted";
}

// ---- the humanoid body with its physical copy ----

class HumanoidRagdollTest : public BodyTest {
protected:
    TestCharacter* Enemy(const Vec3& at) {
        TestCharacter* c = nullptr;
        // The batch stays open until the function returns, so all the body's fields are set before
        // it closes. Callers get a character whose body is built and wired.
        eng::World::CreationBatch batch(world());
        eng::GameObject* g = world().CreateGameObject("Enemy");
        g->transform().SetPosition(at);
        c = g->AddComponent<TestCharacter>();
        auto* body = g->AddComponent<HumanoidBody>();
        body->style = "enemy";
        body->controller = "enemy";
        body->ragdoll = true;
        body->ragdollLayer = "Ragdoll";
        return c;
    }
    // The speed of the fastest bone, or 0 when the list is empty.
    static float MaxSpeed(const Ragdoll& r) {
        float v = 0.0f;
        for (auto& b : r.allRagdollBodyParts) v = std::max(v, glm::length(b->velocity()));
        return v;
    }
};

TEST_F(HumanoidRagdollTest, TheCharacterAdoptsTheBodyAndItsWiredRagdoll) {
    TestCharacter* c = Enemy(Vec3(0));
    auto* body = c->gameObject().GetComponent<HumanoidBody>();
    ASSERT_TRUE(body->built());
    EXPECT_EQ(c->skinnedMesh.get(), body->bodyRenderer());
    EXPECT_EQ(c->face.get(), body->faceRenderer());
    EXPECT_EQ(c->anim.get(), body->animator());
    // Both renderers, body and face, belong in this list, since material changes on the character
    // go through it.
    ASSERT_EQ(c->allRenders.size(), 2u);
    ASSERT_TRUE(c->ragdoll);
    Ragdoll& r = *c->ragdoll;
    EXPECT_EQ(&r.gameObject(), body->ragdollRoot()) << "the Ragdoll sits on the copy's root";
    EXPECT_EQ(r.ragdollHip.get(), body->ragdollHip());
    EXPECT_EQ(r.originalHip.get(), body->Bone(humanoid::kHips));
    // The sizes are fatal checks because the loop indexes both lists up to 11 without looking
    // again.
    ASSERT_EQ(r.allRagdollBodyParts.size(), 11u);
    ASSERT_EQ(r.allCharacterBodyParts.size(), 11u);
    for (size_t i = 0; i < 11; ++i) {
        EXPECT_EQ(r.allRagdollBodyParts[i]->gameObject().name(),
                  r.allCharacterBodyParts[i]->gameObject().name());
        // Each side is checked against its own root: the character's parts lie under the
        // HumanoidBody and the copy's under the Ragdoll, so neither list has picked up bones from
        // the other skeleton.
        EXPECT_NE(r.allCharacterBodyParts[i]->gameObject().GetComponentInParent<HumanoidBody>(), nullptr);
        EXPECT_EQ(r.allRagdollBodyParts[i]->GetComponentInParent<Ragdoll>(), &r)
            << "every bone finds its Ragdoll by walking up";
        EXPECT_EQ(r.allRagdollBodyParts[i]->gameObject().layer(), ragdollLayer);
        EXPECT_NE(r.allRagdollBodyParts[i]->GetComponent<eng::Collider>(), nullptr)
            << "the shape sits on the bone and carries its name";
    }
    EXPECT_TRUE(c->electricityCondition.skelet) << "an x-ray double serves as the shock's skeleton";

    Steps(2);
    EXPECT_FALSE(body->ragdollRoot()->activeSelf()) << "the copy hides itself after the first physics step";
    // The copy is hidden by its active flag alone. Its renderer stays enabled, so activating the
    // object at death is enough to show it.
    EXPECT_TRUE(body->ragdollRoot()->GetComponent<eng::SkinnedMeshRenderer>()->enabled());
}

TEST_F(HumanoidRagdollTest, DeathCopiesTheAnimatedPoseAndResetRestoresTheAnimatedBody) {
    Floor();
    TestCharacter* c = Enemy(Vec3(0));
    Steps(10);
    Ragdoll& r = *c->ragdoll;
    auto* body = c->gameObject().GetComponent<HumanoidBody>();

    // The second round repeats the death on the same objects and shows that a reset leaves nothing
    // behind that would spoil the next pose copy.
    for (int round = 0; round < 2; ++round) {
        // Record the living pose, then die: the copy must stand exactly there before physics moves it.
        std::vector<std::pair<Vec3, Quat>> living;
        // Recorded by index from the animated list and compared below by the same index in the
        // copy's list, which works because both are sorted by name.
        for (auto& t : r.allCharacterBodyParts) living.emplace_back(t->position(), t->rotation());
        c->Dead();
        ASSERT_TRUE(r.ragdollEnabled);
        EXPECT_FALSE(body->visual()->activeInHierarchy());
        // No physics step runs between the death and these checks, so the copy has had no chance
        // to fall and must match closely: 0.0001 in position and, with 0.9999, about 1.6 degrees
        // in rotation.
        for (size_t i = 0; i < living.size(); ++i) {
            EXPECT_LT(glm::distance(r.allRagdollBodyParts[i]->transform().position(), living[i].first), 1e-4f)
                << "round " << round << ", bone " << r.allRagdollBodyParts[i]->gameObject().name();
            EXPECT_GT(std::abs(glm::dot(r.allRagdollBodyParts[i]->transform().rotation(), living[i].second)),
                      0.9999f);
        }
        Steps(60);  // the body falls over
        c->ResetPuzzle();
        EXPECT_FALSE(c->isDead);
        EXPECT_FALSE(r.ragdollEnabled);
        EXPECT_TRUE(body->visual()->activeInHierarchy()) << "the animated body is back";
        EXPECT_FALSE(body->ragdollRoot()->activeSelf());
        EXPECT_EQ(body->ragdollRoot()->transform().parent(), &c->transform());
        // A wide tolerance, because the animation moves the bones between the recording and this
        // check. It still catches a skeleton left lying where the copy fell.
        for (size_t i = 0; i < living.size(); ++i)
            EXPECT_LT(glm::distance(r.allCharacterBodyParts[i]->position(), living[i].first), 0.25f)
                << "the animated skeleton stands where it stood (it only breathes)";
        // Lets the animated body run on for a moment, so the next round records a pose from after
        // the reset.
        Steps(5);
    }
}

// A walker dies, comes back with the reset, walks elsewhere (a replay puts it back at its snapshot) and dies
// again: the copy must take the living pose where the character stands now, not where the first body lay.
TEST_F(HumanoidRagdollTest, ASecondDeathElsewhereStartsFromTheLivingPoseThere) {
    Floor();
    TestCharacter* c = Enemy(Vec3(0));
    Steps(10);
    Ragdoll& r = *c->ragdoll;
    c->Dead();
    Steps(150);  // 3 s: the first body lies asleep
    // The first body must be asleep before the reset, since the case of interest is a copy that
    // leaves sleep to stand up in another place.
    ASSERT_TRUE(r.bodyAsleep());
    c->ResetPuzzle();
    // Changes heading as well as position, so a copy that followed the move but kept the old
    // facing would fail the rotation check.
    c->transform().SetPositionAndRotation(Vec3(4.0f, 0.0f, -3.0f), eng::Euler(Vec3(0.0f, 90.0f, 0.0f)));
    Steps(5);
    std::vector<std::pair<Vec3, Quat>> living;
    for (auto& t : r.allCharacterBodyParts) living.emplace_back(t->position(), t->rotation());
    c->Dead();
    for (size_t i = 0; i < living.size(); ++i) {
        EXPECT_LT(glm::distance(r.allRagdollBodyParts[i]->transform().position(), living[i].first), 1e-3f)
            << "bone " << r.allRagdollBodyParts[i]->gameObject().name();
        EXPECT_GT(std::abs(glm::dot(r.allRagdollBodyParts[i]->transform().rotation(), living[i].second)),
                  0.9999f);
    }
    Steps(3);
    // Three steps of free fall give only about 0.6 of speed, so 5 leaves ample room. A bone left
    // behind at the old place would be dragged back by its joint far faster than that.
    for (auto& b : r.allRagdollBodyParts)
        EXPECT_LT(glm::length(b->velocity()), 5.0f)
            << b->gameObject().name() << " was flung by the second death";
    // Read after just three steps, while the body is still almost upright. The hip then has 2 s to
    // sink by at least 0.4.
    const float standing = r.ragdollHip->transform().position().y;
    Steps(100);
    EXPECT_LT(r.ragdollHip->transform().position().y, standing - 0.4f) << "the second body falls too";
}

TEST_F(HumanoidRagdollTest, ADeadBodyFallsWithoutPoppingAndComesToRest) {
    Floor();
    TestCharacter* c = Enemy(Vec3(0));
    Steps(10);
    Ragdoll& r = *c->ragdoll;
    auto* hips = r.ragdollHip.get();
    // The first and last bones in name order, measured while the copy still has its standing
    // shape. The same two are measured again at the end, so a torn joint between them would show
    // as a changed distance.
    const float restLength = glm::distance(r.allRagdollBodyParts[0]->transform().position(),
                                           r.allRagdollBodyParts.back()->transform().position());
    c->Dead();
    float worst = 0.0f;
    // One step at a time, to catch the highest speed on the way. A single look after 15 steps
    // would miss a short spike. Free fall reaches about 3 in these 0.3 s, so a limit of 5 passes a
    // normal fall.
    for (int i = 0; i < 15; ++i) {
        Steps(1);
        worst = std::max(worst, MaxSpeed(r));
    }
    EXPECT_LT(worst, 5.0f) << "no bone is shot away by overlapping shapes in the first 0.3 s";

    Steps(200);  // 4 s more
    for (auto& b : r.allRagdollBodyParts) {
        const float v = glm::length(b->velocity());
        // Either sign of rest will do: a bone may be asleep, or still awake but almost motionless.
        EXPECT_TRUE(b->IsSleeping() || v < 0.05f) << b->gameObject().name() << " still moves at " << v;
        // The floor is at height 0, and a small overlap at the contact is allowed.
        EXPECT_GT(b->transform().position().y, -0.05f) << b->gameObject().name() << " sank into the floor";
    }
    EXPECT_LT(hips->transform().position().y, 0.45f) << "the body lies on the floor";
    const float length = glm::distance(r.allRagdollBodyParts[0]->transform().position(),
                                       r.allRagdollBodyParts.back()->transform().position());
    EXPECT_NEAR(length, restLength, 0.15f) << "the joints held the body together";
}

// A body that has come to rest takes the damping of a body at rest and then sleeps; a shove wakes it with the
// damping of a falling body, and it settles again. A reset and a new death start from the falling damping.
TEST_F(HumanoidRagdollTest, ABodyAtRestSleepsAndAShoveWakesItToFallAgain) {
    Floor();
    TestCharacter* c = Enemy(Vec3(0));
    Steps(10);
    Ragdoll& r = *c->ragdoll;
    std::vector<float> built;
    // Each bone's own damping, taken before the death because the ragdoll changes it when the body
    // comes to rest. The later checks compare bone by bone against these values.
    for (auto& b : r.allRagdollBodyParts) built.push_back(b->angularDrag());
    c->Dead();
    Steps(5);
    EXPECT_FALSE(r.bodyAtRest()) << "a falling body keeps its own damping";
    for (size_t i = 0; i < built.size(); ++i)
        EXPECT_FLOAT_EQ(r.allRagdollBodyParts[i]->angularDrag(), built[i]);
    Steps(150);  // 3 s
    ASSERT_TRUE(r.bodyAtRest());
    EXPECT_TRUE(r.bodyAsleep());
    for (auto& b : r.allRagdollBodyParts) {
        // At least the resting value, not exactly that value, so a bone built with stronger
        // damping also passes.
        EXPECT_GE(b->angularDrag(), Ragdoll::kRestAngularDrag);
        EXPECT_TRUE(b->IsSleeping()) << b->gameObject().name();
    }

    eng::Rigidbody* hip = r.ragdollHip.get();
    const Vec3 before = hip->position();
    for (auto& b : r.allRagdollBodyParts)  // an explosion's throw
        b->AddForce(Vec3(0.0f, 3.0f, 5.0f), eng::ForceMode::VelocityChange);
    // The ragdoll notices the motion while physics runs, so the flags and the damping are read
    // only after a couple of steps.
    Steps(2);
    EXPECT_FALSE(r.bodyAtRest()) << "the shove woke the body";
    EXPECT_FALSE(r.bodyAsleep());
    for (size_t i = 0; i < built.size(); ++i)
        EXPECT_FLOAT_EQ(r.allRagdollBodyParts[i]->angularDrag(), built[i]);
    Steps(150);
    // A rise of 3 gives about 0.6 s in the air, and 5 along z then covers about 3. Half of that is
    // asked for, which leaves room for contact and friction.
    EXPECT_GT(glm::distance(hip->position(), before), 1.5f) << "the body was thrown with its falling damping";
    EXPECT_TRUE(r.bodyAsleep()) << "and settled again";

    // The reset meets a body at rest, so it has to clear that state and give back the original
    // damping. Otherwise the next death would start with the stiff damping of a body lying still.
    c->ResetPuzzle();
    EXPECT_FALSE(r.bodyAtRest());
    for (size_t i = 0; i < built.size(); ++i)
        EXPECT_FLOAT_EQ(r.allRagdollBodyParts[i]->angularDrag(), built[i]);
}

TEST_F(HumanoidRagdollTest, ABulletPushOnALimbMovesThatLimb) {
    Floor();
    TestCharacter* c = Enemy(Vec3(0));
    Steps(10);
    eng::Transform* head = c->gameObject().GetComponent<HumanoidBody>()->Bone(humanoid::kHead);
    // Slightly above the head and 0.3 before it on the flight line, as the bullet travels along
    // +z. The point is taken from the animated head before the death, and the copy then stands in
    // that same pose.
    const Vec3 at = head->position() + Vec3(0, 0.1f, -0.3f);
    c->Dead();
    eng::Rigidbody* nearest = c->NearestRagdollBone(at);
    ASSERT_NE(nearest, nullptr);
    EXPECT_EQ(nearest->gameObject().name(), humanoid::kHead);
    RegisterCoreTypes(eng::TypeRegistry::Shared());
    engine.AddModule<eng::Assets>();  // the shipped settings: deadForce
    eng::log::Capture quiet;          // no effects in this world's Database
    c->HitFx(at, Vec3(0.0f, 0.0f, 1.0f));
    // One step lets the joints pass the push on, so the comparison below is between the head and
    // bones that are already being dragged along.
    Steps(1);
    Ragdoll& r = *c->ragdoll;
    // Starts at 0, so bones moving backwards count as not moving. The head must be faster than the
    // fastest of the others along the flight.
    float others = 0.0f;
    for (auto& b : r.allRagdollBodyParts)
        if (b.get() != nearest) others = std::max(others, b->velocity().z);
    EXPECT_GT(nearest->velocity().z, 1.0f) << "the head is thrown along the flight";
    EXPECT_GT(nearest->velocity().z, others) << "the pushed limb moves fastest; the joints drag the rest";
}

}  // namespace
}  // namespace body_test
