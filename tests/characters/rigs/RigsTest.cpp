// The body rigs under the characters: the electric shock (its timing on game time, one shock at a time, a
// reset that cancels the death), the animated ragdoll (limp, the floor countdown, the 0.5 s blend back),
// the IK weights (real time) and the wear binder (bones by name, one line per bone it cannot map).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/AnimatedRagdoll.h"
#include "characters/ElectricityCharacterCondition.h"
#include "characters/Equipmentizer.h"
#include "characters/IKHandler.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/render/MeshRenderer.h"
#include "tests/characters/body/BodyTestSupport.h"

namespace {

using body_test::TestCharacter;
using eng::Vec3;

class RigTest : public body_test::BodyTest {
protected:
    // Converts game time to the real time the rig advances by: at a time scale of 0.5, 1.1 game
    // seconds take 2.2 real ones. The scale is read once per call, so set it beforehand, and it
    // must not be zero.
    void GameSeconds(double seconds) { RealSeconds(seconds / time().timeScale()); }

    // A standing character with one body renderer and an x-ray skeleton object, as the templates build one.
    TestCharacter* Shockable() {
        Floor();
        TestCharacter* c = Walker();
        auto* body =
            world().CreateGameObject("Body", &c->transform())->AddComponent<eng::SkinnedMeshRenderer>();
        original = std::make_shared<eng::Material>("Slowshot/Lit");
        body->SetSharedMaterials({original});
        c->allRenders = {body};
        eng::GameObject* skeleton = world().CreateGameObject("XRay", &c->transform());
        // Starts hidden, so if a test later sees it active, the shock has switched it on.
        skeleton->SetActive(false);
        c->electricityCondition.skelet = skeleton;
        Frames(1);
        return c;
    }
    // Kept so that tests can compare pointers: a different material in the slot means burnt, this
    // very one means restored.
    eng::MaterialPtr original;
};

class ElectricDeathTest : public RigTest, public testing::WithParamInterface<bool> {};

TEST_P(ElectricDeathTest, TheShockLastsOnePointTwoGameSecondsThenKillsOnlyWhenAsked) {
    const bool kill = GetParam();
    TestCharacter* c = Shockable();
    int shocks = 0, deaths = 0;
    c->electricityCondition.onElectricHit.Subscribe([&] { ++shocks; });
    c->onDead.Subscribe([&] { ++deaths; });
    // At half speed the 1.2 game seconds last 2.4 real seconds, so a shock running on real time
    // would end too early and fail the checks below.
    time().SetTimeScale(0.5f);  // slow motion stretches the shock

    c->electricityCondition.ElectricHit(kill);
    // No frame has run yet: the event, the burnt material and isDone all have to be in place when
    // ElectricHit returns. isDone thus marks the start of the shock, not its end.
    EXPECT_EQ(shocks, 1);
    auto* body = c->allRenders[0].get();
    EXPECT_NE(body->sharedMaterials()[0], original) << "the body is burnt";
    EXPECT_TRUE(c->electricityCondition.isDone);

    // The skeleton flashes: seen in some frames and not in others.
    int shown = 0, hidden = 0;
    // Thirty frames of 1/60 s are half a real second, or 0.25 game seconds, well inside the shock.
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        (c->electricityCondition.skelet->activeSelf() ? shown : hidden)++;
    }
    EXPECT_GT(shown, 0);
    EXPECT_GT(hidden, 0);

    // Takes off the 0.25 game seconds already spent in the loop, leaving 0.85, so the shock is now
    // 1.1 s old. The next wait brings it to 1.25 s, just past its end.
    GameSeconds(1.1 - 30.0 / 60.0 * 0.5);
    EXPECT_EQ(deaths, 0) << "still shocking after 1.1 s of game time";
    EXPECT_FALSE(c->isDead);
    GameSeconds(0.15);
    EXPECT_EQ(deaths, kill ? 1 : 0);
    EXPECT_EQ(c->isDead, kill);
    EXPECT_FALSE(c->electricityCondition.skelet->activeSelf())
        << "the skeleton is hidden when the shock ends";
    // One look could fall into a dark moment of a skeleton that still flashes, so twelve frames in
    // a row are watched.
    const bool flashing = [&] {
        for (int i = 0; i < 12; ++i) {
            Frames(1);
            if (c->electricityCondition.skelet->activeSelf()) return true;
        }
        return false;
    }();
    EXPECT_FALSE(flashing);
}

INSTANTIATE_TEST_SUITE_P(Kill, ElectricDeathTest, testing::Bool(),
                         [](const auto& param) { return param.param ? "Kills" : "Spares"; });

TEST_F(RigTest, ASecondShockDuringTheFirstDoesNothingWhateverItsKillFlag) {
    TestCharacter* c = Shockable();
    int shocks = 0;
    c->electricityCondition.onElectricHit.Subscribe([&] { ++shocks; });
    c->electricityCondition.ElectricHit(false);
    GameSeconds(0.5);
    c->electricityCondition.ElectricHit(true);
    EXPECT_EQ(shocks, 1);
    // Now 2.0 s after the first hit. That is past the first shock's end at 1.2 s and past 1.7 s,
    // when a shock started by the second hit would have killed.
    GameSeconds(1.5);
    EXPECT_FALSE(c->isDead) << "the second hit's kill flag was ignored";
}

TEST_F(RigTest, AResetDuringTheShockCancelsTheDeathAndGivesTheBodyBack) {
    TestCharacter* c = Shockable();
    c->electricityCondition.ElectricHit(true);
    // Halfway through the shock, with the death still pending.
    GameSeconds(0.6);
    c->electricityCondition.Reset();
    EXPECT_FALSE(c->electricityCondition.isDone);
    EXPECT_EQ(c->allRenders[0]->sharedMaterials()[0], original);
    EXPECT_FALSE(c->isMaterialChanged());
    // Runs to 2.1 s after the hit, beyond the 1.2 s mark at which the cancelled shock would have
    // killed.
    GameSeconds(1.5);
    EXPECT_FALSE(c->isDead);
    EXPECT_FALSE(c->electricityCondition.skelet->activeSelf());
    // Ready again: a new shock runs its full course.
    c->electricityCondition.ElectricHit(true);
    GameSeconds(1.3);
    EXPECT_TRUE(c->isDead);
}

// A small limp-able skeleton: hips with a spine above, both with bodies and shapes, standing on the floor.
class AnimatedRagdollTest : public RigTest {
protected:
    AnimatedRagdoll* rig = nullptr;
    eng::Rigidbody* hips = nullptr;
    eng::Rigidbody* spine = nullptr;

    // Puts the hips 0.9 m above the given point and the spine 0.4 m above the hips. The spine is a
    // child of the hips, so they have to be made first.
    void Build(const Vec3& at) {
        eng::GameObject* root = world().CreateGameObject("Body");
        root->transform().SetPosition(at);
        auto bone = [&](const char* name, eng::Transform* parent, const Vec3& local) {
            eng::GameObject* g = world().CreateGameObject(name, parent);
            g->transform().SetLocalPosition(local);
            g->SetLayer(ragdollLayer);
            g->AddComponent<eng::SphereCollider>()->SetRadius(0.15f);
            auto* rb = g->AddComponent<eng::Rigidbody>();
            rb->SetMass(5.0f);
            return rb;
        };
        hips = bone("Hips", &root->transform(), Vec3(0, 0.9f, 0));
        spine = bone("Spine", &hips->transform(), Vec3(0, 0.4f, 0));
        rig = root->AddComponent<AnimatedRagdoll>();
        // Hips and bone list are filled in before the first frame runs, so the ragdoll has its
        // bones by then.
        rig->ragdollHips = hips;
        rig->ragdollBones = {hips, spine};
        Frames(1);
    }
};

TEST_F(AnimatedRagdollTest, ALimpBodyOnTheFloorStandsUpAfterTheDelayAndBlendsForHalfASecond) {
    Floor();
    Build(Vec3(0));
    EXPECT_TRUE(hips->isKinematic()) << "animated until it goes limp";
    int enabled = 0, disabled = 0;
    rig->onRagdollEnabled.Subscribe([&] { ++enabled; });
    rig->onRagdollDisabled.Subscribe([&] { ++disabled; });

    rig->EnableRagdoll();
    EXPECT_EQ(enabled, 1);
    EXPECT_TRUE(rig->ragdollEnabled);
    EXPECT_FALSE(hips->isKinematic());
    // Going limp loads the countdown with the full delay.
    EXPECT_FLOAT_EQ(rig->standTime, rig->autoEnableDelay);

    eng::log::Capture capture;
    GameSeconds(0.9);
    EXPECT_FALSE(rig->isAnimationBlending) << "the hips have not lain for the whole second yet";
    // Stops at the first frame that blends, so the waits below are measured from the start of the
    // blend to within a frame. Twelve frames are the limit if it never starts.
    for (int i = 0; i < 12 && !rig->isAnimationBlending; ++i) Frames(1);  // the second runs out
    ASSERT_TRUE(rig->isAnimationBlending);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Info, "play"));
    EXPECT_EQ(disabled, 0);
    // 0.45 s is short of the half second; the 0.1 s after it makes 0.55 s and passes it.
    GameSeconds(0.45);
    EXPECT_EQ(disabled, 0) << "the blend lasts half a second";
    GameSeconds(0.1);
    EXPECT_EQ(disabled, 1);
    EXPECT_FALSE(rig->ragdollEnabled);
    EXPECT_FALSE(rig->isAnimationBlending);
    EXPECT_TRUE(hips->isKinematic());
    EXPECT_TRUE(spine->isKinematic());
}

TEST_F(AnimatedRagdollTest, GoingLimpAgainDuringTheBlendStopsItAndRestartsTheCountdown) {
    Floor();
    Build(Vec3(0));
    rig->EnableRagdoll();
    eng::log::Capture quiet;
    // The delay of one second plus a part of the half-second blend, so the next call lands in the
    // middle of it.
    GameSeconds(1.2);
    ASSERT_TRUE(rig->isAnimationBlending);
    int enabled = 0;
    // Subscribed only now, so the event from the first EnableRagdoll is not counted.
    rig->onRagdollEnabled.Subscribe([&] { ++enabled; });
    rig->EnableRagdoll();
    EXPECT_FALSE(rig->isAnimationBlending);
    EXPECT_FLOAT_EQ(rig->standTime, rig->autoEnableDelay);
    EXPECT_EQ(enabled, 0) << "it was still limp: no second event";
}

TEST_F(AnimatedRagdollTest, ABodyThatNeverReachesTheFloorNeverStandsUp) {
    Floor(Vec3(0, -50.0f, 0));  // far below: the hips keep falling past every check
    Build(Vec3(0));
    rig->EnableRagdoll();
    // Twice the stand-up delay. Under normal gravity a body falls about 20 m in that time, so it
    // is still far above the floor at -50.
    GameSeconds(2.0);
    EXPECT_FALSE(rig->isAnimationBlending);
    EXPECT_FLOAT_EQ(rig->standTime, rig->autoEnableDelay) << "the countdown holds while off the floor";
    EXPECT_TRUE(rig->ragdollEnabled);
}

TEST_F(RigTest, IkWeightsEaseToTheirTargetOnRealTimeAndANewTweenReplacesTheOld) {
    auto* ik = world().CreateGameObject("Aim")->AddComponent<IKHandler>();
    // On game time, 0.1 real seconds would be just 0.02 s of the 0.2 s tween, a tenth of the way.
    // The band from 0.2 to 0.8 below rules that out.
    time().SetTimeScale(0.2f);
    ik->SetBodyWeight(1.0f, 0.2f);
    ik->SetHeadWeight(0.5f, 0.2f);
    RealSeconds(0.1);
    EXPECT_GT(ik->bodyWeight(), 0.2f);
    EXPECT_LT(ik->bodyWeight(), 0.8f);
    RealSeconds(0.15);
    EXPECT_FLOAT_EQ(ik->bodyWeight(), 1.0f) << "slow motion does not stretch the aim";
    EXPECT_FLOAT_EQ(ik->headWeight(), 0.5f);

    ik->SetHandWeight(1.0f, 1.0f);
    RealSeconds(0.2);
    ik->SetHandWeight(0.0f, 0.1f);  // the first tween is killed, not left to fight the second
    // Ends 1.2 s after the first tween began, later than its full second, so if it had survived it
    // would have left the weight at 1.
    RealSeconds(1.0);
    EXPECT_FLOAT_EQ(ik->rightHandWeight(), 0.0f);
    ik->ResetAllWeight(0.1f);
    RealSeconds(0.2);
    EXPECT_FLOAT_EQ(ik->bodyWeight(), 0.0f);
    EXPECT_FLOAT_EQ(ik->headWeight(), 0.0f);
}

TEST_F(RigTest, EquipBindsTheWearToTheTargetsBonesByNameAndReportsEachMissingBone) {
    // Creates one object per name under the given parent and returns them in the same order. The
    // references are weak; the objects stay in the world.
    auto bones = [&](eng::Transform& under, const std::vector<std::string>& names) {
        std::vector<eng::WeakRef<eng::Transform>> out;
        for (const std::string& n : names)
            out.emplace_back(&world().CreateGameObject(n, &under)->transform());
        return out;
    };
    eng::GameObject* model = world().CreateGameObject("Model");
    auto* target = model->AddComponent<eng::SkinnedMeshRenderer>();
    target->bones = bones(model->transform(), {"Hips", "Head", "Head"});  // a later bone of a name wins

    eng::GameObject* wear = world().CreateGameObject("Hat");
    auto* own = wear->AddComponent<eng::SkinnedMeshRenderer>();
    // The order differs from the target's and Ear has no match, so copying by index would give a
    // wrong result: expected are the target's entry 2, null and entry 0.
    own->bones = bones(wear->transform(), {"Head", "Ear", "Hips"});
    eng::Transform* rootBefore = model->transform().GetChild(0);
    own->rootBone = rootBefore;
    auto* equip = wear->AddComponent<Equipmentizer>();

    eng::log::Capture capture;
    equip->Equip(target);
    // A bone without a match keeps its slot as null. Skin weights refer to bones by index, so
    // dropping the entry would shift those after it.
    ASSERT_EQ(own->bones.size(), 3u);
    EXPECT_EQ(own->bones[0].get(), target->bones[2].get());
    EXPECT_EQ(own->bones[1].get(), nullptr);
    EXPECT_EQ(own->bones[2].get(), target->bones[0].get());
    EXPECT_EQ(own->rootBone.get(), rootBefore) << "the root bone is left alone";
    // Exactly one line: neither the mapped bones nor the doubled Head are reported.
    ASSERT_EQ(capture.lines().size(), 1u);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "Unable to map bone \"Ear\" to target skeleton."));
}

}  // namespace
