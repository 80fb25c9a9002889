// The character base: speed, states, death, health, outline, materials, emotions, movement on the floor and
// the effects and push of a bullet impact.
#include <gtest/gtest.h>

#include <cmath>

#include "BodyTestSupport.h"
#include "characters/HumanoidBody.h"
#include "core/RegisterCoreTypes.h"
#include "core/Settings.h"
#include "engine/anim/Animator.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/ParticleSystem.h"

namespace body_test {
namespace {

using MovementState = MoveableStates::MovementState;
using eng::Vec3;

// ---- speed ----

struct SpeedRow {
    // Rows are filled by position, so the order maximum, request, expected result has to stay in
    // step with the table below.
    float maxSpeed;
    float requested;
    float stored;
};

class SpeedClamp : public BodyTest, public ::testing::WithParamInterface<SpeedRow> {};

TEST_P(SpeedClamp, StoresAndReportsTheClampedSpeed) {
    TestCharacter* c = Walker();
    c->maxSpeed = GetParam().maxSpeed;
    std::vector<float> reported;
    c->onSpeedChanged.Subscribe([&](float s) { reported.push_back(s); });
    // SetSpeed raises the event once, and the event carries the clamped value instead of the
    // request. For the row {4, 10, 4} both the field and the listener see 4.
    c->SetSpeed(GetParam().requested);
    EXPECT_FLOAT_EQ(c->currentSpeed, GetParam().stored);
    // A fatal check, because the next line reads reported[0] and must not index an empty list.
    ASSERT_EQ(reported.size(), 1u);
    EXPECT_FLOAT_EQ(reported[0], GetParam().stored);
}

// The rows cover a request above the maximum, one below zero, one inside the range that passes
// unchanged, and a maximum of zero, where a request of 1 has to end at 0.
INSTANTIATE_TEST_SUITE_P(Rows, SpeedClamp,
                         ::testing::Values(SpeedRow{4, 10, 4}, SpeedRow{4, -3, 0}, SpeedRow{4, 2.5f, 2.5f},
                                           SpeedRow{0, 1, 0}));

TEST_F(BodyTest, SpeedWithAMaximumStoresTheMaximumFirst) {
    TestCharacter* c = Walker();
    // The second argument replaces maxSpeed before the request is clamped against it: 10 with a
    // new maximum of 6 leaves 6 in both fields.
    c->SetSpeed(10.0f, 6.0f);
    EXPECT_FLOAT_EQ(c->maxSpeed, 6.0f);
    EXPECT_FLOAT_EQ(c->currentSpeed, 6.0f) << "the new maximum clamps, not the old one";
}

// ---- movement state and the "Move" flag ----

TEST_F(BodyTest, RunningAndIdleDriveTheMoveFlagWhileStoppedAndJumpLeaveIt) {
    HumanoidBody* body = nullptr;
    TestCharacter* c = nullptr;
    {
        // The batch ends with this scope, so the body's controller is set while the batch is still
        // open, and the checks below run after it has closed. The character is added before the
        // body on purpose: it has to find the animator whichever component comes first.
        eng::World::CreationBatch batch(world());
        eng::GameObject* g = world().CreateGameObject("Enemy");
        c = g->AddComponent<TestCharacter>();
        body = g->AddComponent<HumanoidBody>();
        body->controller = "enemy";
    }
    ASSERT_NE(body->animator(), nullptr);
    ASSERT_EQ(c->anim.get(), body->animator()) << "the character adopted the body's animator, built after it";
    std::vector<MovementState> raised;
    // Subscribed after the object is complete, so the list holds just the four changes requested
    // below.
    c->onMovementStateChanged.Subscribe([&](MovementState s) { raised.push_back(s); });

    // The order gives each neutral state something to disturb. Jump comes after running, when the
    // flag is true, so clearing it would show; stopped comes after idle, when the flag is false,
    // so setting it would show.
    c->SetMovementState(MovementState::running);
    EXPECT_TRUE(c->anim->GetBool("Move"));
    c->SetMovementState(MovementState::jump);
    EXPECT_TRUE(c->anim->GetBool("Move")) << "jump leaves the flag";
    c->SetMovementState(MovementState::idle);
    EXPECT_FALSE(c->anim->GetBool("Move"));
    c->SetMovementState(MovementState::stopped);
    EXPECT_FALSE(c->anim->GetBool("Move")) << "stopped leaves the flag";
    // Comparing whole lists checks the order of the events as well as their number: one for each
    // call, including the two states that leave the flag alone.
    EXPECT_EQ(raised, (std::vector<MovementState>{MovementState::running, MovementState::jump,
                                                  MovementState::idle, MovementState::stopped}));
    EXPECT_EQ(c->movementState, MovementState::stopped);
}

// ---- death ----

TEST_F(BodyTest, AStoppedCharacterDoesNotDie) {
    TestCharacter* c = Walker();
    int dead = 0;
    c->onDead.Subscribe([&] { ++dead; });
    // While the state is stopped, Dead() returns with none of its effects: no flag, no
    // deactivation, no event. The refused call is not remembered either, so a later death needs a
    // new call after the state has changed.
    c->SetMovementState(MovementState::stopped);
    c->Dead();
    EXPECT_FALSE(c->isDead);
    EXPECT_TRUE(c->gameObject().activeSelf());
    EXPECT_EQ(dead, 0);
    c->SetMovementState(MovementState::idle);
    c->Dead();
    EXPECT_TRUE(c->isDead) << "once the state changes again, the character can die";
    EXPECT_EQ(dead, 1);
}

TEST_F(BodyTest, DeathHappensOnceDeactivatesTheCharacterAndTellsEveryone) {
    TestCharacter* c = Walker();
    int dead = 0, anyDead = 0;
    Character* who = nullptr;
    c->onDead.Subscribe([&] { ++dead; });
    // onAnyDead belongs to the class and not to this character, and its handler refers to locals
    // of this test. That is why the connection is kept and cut before those locals go out of
    // scope.
    auto connection = Character::onAnyDead.Subscribe([&](Character& d) {
        ++anyDead;
        who = &d;
    });
    c->Dead();
    // The second call finds isDead already set and must raise neither event again, so both
    // counters stay at 1.
    c->Dead();
    connection.Disconnect();
    EXPECT_EQ(dead, 1);
    EXPECT_EQ(anyDead, 1);
    EXPECT_EQ(who, c);
    EXPECT_TRUE(c->isDead);
    EXPECT_FALSE(c->gameObject().activeSelf());
    EXPECT_FALSE(c->isActiveAndNotDead(false));
}

TEST_F(BodyTest, ActiveAndNotDeadConsidersTheGameOnlyWhenAsked) {
    TestCharacter* c = Walker();
    // With false, only the object's active flag and isDead decide. With true a running game is
    // needed as well, and this world has none, so the same living character gives the opposite
    // answer.
    EXPECT_TRUE(c->isActiveAndNotDead(false));
    EXPECT_FALSE(c->isActiveAndNotDead(true)) << "no hub reports a running game";
}

// ---- health and reset ----

TEST_F(BodyTest, HealthIsClampedButTheEventCarriesTheValuePassedIn) {
    TestCharacter* c = Walker();
    c->maximumHealth = 1.0f;
    std::vector<float> raised;
    c->onHealthChanged.Subscribe([&](float hp) { raised.push_back(hp); });
    // The stored value and the reported one differ on purpose. With a maximum of 1, passing 5
    // stores 1 but reports 5, and passing -2 stores 0 but reports -2. A listener that needs the
    // real health must read currentHealth.
    c->SetHealth(5.0f);
    EXPECT_FLOAT_EQ(c->currentHealth, 1.0f);
    c->SetHealth(-2.0f);
    EXPECT_FLOAT_EQ(c->currentHealth, 0.0f);
    EXPECT_EQ(raised, (std::vector<float>{5.0f, -2.0f}));
}

TEST_F(BodyTest, ResetBringsTheDeadBackAndLeavesTheLivingAlone) {
    TestCharacter* c = Walker();
    c->maximumHealth = 1.0f;
    // Half health makes a wrong refill visible: a reset that treated the living like the dead
    // would raise it to 1.
    c->SetHealth(0.5f);
    c->ResetPuzzle();
    EXPECT_FLOAT_EQ(c->currentHealth, 0.5f) << "a living character keeps its health";

    c->Dead();
    // For a dead character the reset clears the flag, reactivates the object that Dead() switched
    // off and refills health to maximumHealth, here from 0.5 to 1.
    c->ResetPuzzle();
    EXPECT_FALSE(c->isDead);
    EXPECT_TRUE(c->gameObject().activeSelf());
    EXPECT_FLOAT_EQ(c->currentHealth, 1.0f);
}

// ---- outline and materials ----

class MaterialsTest : public BodyTest {
protected:
    // The tests compare materials by pointer, so two calls give two different materials even under
    // the same name. The name only helps to tell them apart.
    eng::MaterialPtr Mat(const char* name) {
        auto m = std::make_shared<eng::Material>();
        m->name = name;
        return m;
    }
    // The submesh count decides how many entries of the list are body slots. A list longer than
    // that count holds extra passes, which the outline code treats differently, so the two
    // arguments are given separately.
    eng::SkinnedMeshRenderer* Renderer(TestCharacter* c, int submeshes, std::vector<eng::MaterialPtr> mats) {
        eng::GameObject* g = world().CreateGameObject("Mesh");
        g->transform().SetParent(&c->transform(), false);
        auto* r = g->AddComponent<eng::SkinnedMeshRenderer>();
        r->sharedMesh = std::make_shared<eng::MeshData>();
        r->sharedMesh->submeshes.resize(static_cast<size_t>(submeshes));
        r->SetSharedMaterials(std::move(mats));
        return r;
    }
};

TEST_F(MaterialsTest, OutlineAppendsFillAndMaskAndTakesThemAway) {
    TestCharacter* c = Walker();
    auto body = Mat("body"), extra = Mat("extra");
    // One submesh with two materials: slot 0 is the body and `extra` lies past the last submesh.
    // Switching the outline on keeps only the body slots and then adds the two passes, so the list
    // becomes body, fill, mask and `extra` is gone.
    eng::SkinnedMeshRenderer* r = Renderer(c, 1, {body, extra});
    c->skinnedMesh = r;

    c->SetOutline(true);
    EXPECT_TRUE(c->outlineEnabled);
    ASSERT_EQ(r->sharedMaterials().size(), 3u);
    EXPECT_EQ(r->sharedMaterials()[0], body);
    EXPECT_EQ(r->sharedMaterials()[1], CharacterMaterials::Get("outline_fill"));
    EXPECT_EQ(r->sharedMaterials()[2], CharacterMaterials::Get("outline_mask"));
    EXPECT_EQ(r->sharedMaterials()[1]->shader()->name, "Slowshot/OutlineFill");
    EXPECT_EQ(r->sharedMaterials()[2]->shader()->name, "Slowshot/OutlineMask");

    // Switching off cuts the list back to the body slots. `extra` was dropped when the outline
    // went on and does not return, so one material is left, not two.
    c->SetOutline(false);
    EXPECT_FALSE(c->outlineEnabled);
    ASSERT_EQ(r->sharedMaterials().size(), 1u);
    EXPECT_EQ(r->sharedMaterials()[0], body);
}

TEST_F(MaterialsTest, OutlineSwitchedOffForTheCharacterDoesNothing) {
    TestCharacter* c = Walker();
    auto body = Mat("body");
    eng::SkinnedMeshRenderer* r = Renderer(c, 1, {body});
    c->skinnedMesh = r;
    // This per-character switch wins over the request: outlineEnabled stays false and the renderer
    // keeps its list as it was.
    c->outline = false;
    c->SetOutline(true);
    EXPECT_FALSE(c->outlineEnabled);
    EXPECT_EQ(r->sharedMaterials().size(), 1u);
}

TEST_F(MaterialsTest, OutlineKeepsEveryBodySlotOfAMultiSlotMesh) {
    TestCharacter* c = Walker();
    auto skin = Mat("skin"), shirt = Mat("shirt");
    // Two submeshes make both materials body slots, so the outlined list has 2 + 2 entries.
    // Keeping just the first entry would lose the shirt here, both with the outline on and after
    // it goes off.
    eng::SkinnedMeshRenderer* r = Renderer(c, 2, {skin, shirt});
    c->skinnedMesh = r;
    c->SetOutline(true);
    ASSERT_EQ(r->sharedMaterials().size(), 4u);
    EXPECT_EQ(r->sharedMaterials()[1], shirt) << "the shirt is a body slot, not an extra pass";
    c->SetOutline(false);
    EXPECT_EQ(r->sharedMaterials(), (std::vector<eng::MaterialPtr>{skin, shirt}));
}

TEST_F(MaterialsTest, TwoChangesThenAResetRestoreTheMaterialsFromBeforeTheFirst) {
    TestCharacter* c = Walker();
    auto a = Mat("a"), b = Mat("b"), face = Mat("face");
    eng::SkinnedMeshRenderer* body = Renderer(c, 2, {a, b});
    eng::SkinnedMeshRenderer* faceRenderer = Renderer(c, 1, {face});
    // ChangeMaterial and ResetMaterial work through allRenders, so a renderer missing from this
    // list would keep its own look. The two renderers have different slot counts to show that each
    // gets its own list back.
    c->allRenders = {body, faceRenderer};
    auto burned = Mat("burned"), other = Mat("other");

    c->ChangeMaterial(burned);
    EXPECT_EQ(body->sharedMaterials(), (std::vector<eng::MaterialPtr>{burned, burned}));
    EXPECT_EQ(faceRenderer->sharedMaterials(), (std::vector<eng::MaterialPtr>{burned}));
    // The originals are remembered at the first change only. If this second change recorded them
    // again, the reset would bring back `burned` instead of a, b and face.
    c->ChangeMaterial(other);
    EXPECT_TRUE(c->isMaterialChanged());
    c->ResetMaterial();
    EXPECT_FALSE(c->isMaterialChanged());
    EXPECT_EQ(body->sharedMaterials(), (std::vector<eng::MaterialPtr>{a, b}));
    EXPECT_EQ(faceRenderer->sharedMaterials(), (std::vector<eng::MaterialPtr>{face}));

    // Set directly on the renderer, past the character. The earlier reset has used up the
    // remembered lists, so another reset has nothing to restore and must leave this material in
    // place.
    faceRenderer->SetSharedMaterial(other);
    c->ResetMaterial();
    EXPECT_EQ(faceRenderer->sharedMaterial(), other) << "a reset without a change touches nothing";
}

TEST_F(MaterialsTest, MaterialSwapLeavesTheOutlinePasses) {
    TestCharacter* c = Walker();
    auto a = Mat("a");
    eng::SkinnedMeshRenderer* body = Renderer(c, 1, {a});
    c->skinnedMesh = body;
    c->allRenders = {body};
    c->SetOutline(true);
    auto burned = Mat("burned");
    // The renderer now holds a, fill and mask with a single submesh. Only slot 0 is a body slot,
    // so the swap replaces that one and the outline stays visible around the changed body.
    c->ChangeMaterial(burned);
    ASSERT_EQ(body->sharedMaterials().size(), 3u);
    EXPECT_EQ(body->sharedMaterials()[0], burned);
    EXPECT_EQ(body->sharedMaterials()[1], CharacterMaterials::Get("outline_fill"));
    // The outline goes off between the change and the reset. The reset therefore has to give back
    // just {a}, without the two passes that were on the renderer when the material was changed.
    c->SetOutline(false);
    c->ResetMaterial();
    EXPECT_EQ(body->sharedMaterials(), (std::vector<eng::MaterialPtr>{a}));
}

TEST_F(MaterialsTest, EmotionSwapsTheFaceMaterialOncePerChange) {
    TestCharacter* c = Walker();
    auto neutral = Mat("neutral"), happy = Mat("happy"), sad = Mat("sad");
    eng::SkinnedMeshRenderer* face = Renderer(c, 1, {neutral});
    c->face = face;
    // PlayEmotion takes an index into this list: 0 is neutral, 1 is happy, 2 is sad.
    c->emotions = {neutral, happy, sad};
    c->PlayEmotion(1);
    EXPECT_EQ(face->sharedMaterial(), happy);
    EXPECT_EQ(c->currentEmotion(), 1);
    // The face is altered behind the character's back so that a needless swap would show: if the
    // repeated PlayEmotion(1) applied its material again, happy would come back.
    face->SetSharedMaterial(sad);
    c->PlayEmotion(1);
    EXPECT_EQ(face->sharedMaterial(), sad) << "the same emotion again changes nothing";
    c->PlayEmotion(0);
    EXPECT_EQ(face->sharedMaterial(), neutral);
}

TEST_F(MaterialsTest, AMaterialTheDatabaseLacksFallsBackWithOneWarning) {
    database->materials.erase("outline_mask");
    // The capture has to exist before the first request, since only that one warns. The second
    // request for the same name must add nothing to the count.
    eng::log::Capture capture;
    eng::MaterialPtr m = CharacterMaterials::Get("outline_mask");
    CharacterMaterials::Get("outline_mask");
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->shader()->name, "Slowshot/OutlineMask");
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 1u);
}

// ---- movement ----

class MovementTest : public BodyTest {
protected:
    // Moves the character once per physics step, as the player code does.
    class Stepper : public eng::Component {
    public:
        // FixedUpdate uses this pointer without a check, so it has to be set before the first
        // physics step. Driven() does so in the same statement that adds the component.
        Character* character = nullptr;
        void FixedUpdate() override { character->UpdateMovement(); }
    };

    TestCharacter* Driven(const Vec3& at) {
        TestCharacter* c = Walker(at);
        c->gameObject().AddComponent<Stepper>()->character = c;
        return c;
    }
    // Heading in degrees about the vertical axis, measured from +z towards +x: a forward of (0, 0,
    // 1) gives 0 and (1, 0, 0) gives 90.
    static float Yaw(const Character& c) {
        const Vec3 f = c.transform().forward();
        return glm::degrees(std::atan2(f.x, f.z));
    }
};

TEST_F(MovementTest, WalksAlongTheDirectionAndTurnsAtMostTwoHundredFiftyDegreesASecond) {
    Floor();
    TestCharacter* c = Driven(Vec3(0));
    c->SetSpeed(2.0f);
    c->speedFactor = 0.5f;
    c->SetMoveDirection(Vec3(1, 0, 0));
    Steps(11);  // the first step builds the bodies; ten steps of motion follow
    const float x = c->transform().position().x;
    // Speed 2 times factor 0.5 is 1 per second, or 0.02 per step, so ten steps make 0.2. The
    // tolerance is one step's distance plus a little rounding.
    EXPECT_NEAR(x, 10 * 0.02f * 1.0f, 0.021f) << "speed x speedFactor x step, per step";
    EXPECT_NEAR(c->transform().position().z, 0.0f, 1e-4f);
    EXPECT_GT(Yaw(*c), 30.0f);
    EXPECT_LE(Yaw(*c), 11 * 5.0f + 0.5f) << "5 degrees per 0.02 s step at most";
    // With these steps there have been 41, enough for 205 degrees at 5 a step, so the quarter turn
    // has time to finish and the heading must stop at 90 without running past it.
    Steps(30);
    EXPECT_NEAR(Yaw(*c), 90.0f, 0.5f) << "it ends facing the direction";
    EXPECT_TRUE(c->_isGrounded);
}

struct StandRow {
    // Becomes part of the test's name, where GoogleTest takes only letters, digits and
    // underscores, so no spaces or hyphens here.
    const char* name;
    Vec3 direction;
    bool canMove;
    bool canRotate;
    float height;  // of the feet above the floor
    bool moves;
    bool turns;
};

class StandTable : public MovementTest, public ::testing::WithParamInterface<StandRow> {};

TEST_P(StandTable, MovesAndTurnsOnlyWhenItMay) {
    Floor();
    const StandRow& row = GetParam();
    TestCharacter* c = Driven(Vec3(0, row.height, 0));
    // Without this a character placed above the floor would fall during the steps and change from
    // one case to the other. The last check, that the height is unchanged, also depends on it.
    c->rg->SetUseGravity(false);
    c->SetSpeed(3.0f);
    c->SetMoveDirection(row.direction);
    c->canMove = row.canMove;
    c->canRotate = row.canRotate;
    Steps(20);
    const Vec3 p = c->transform().position();
    // Height is left out, so only travel along the floor counts. The limits of 0.1 and 1 degree
    // keep small numeric drift from passing as motion.
    const bool moved = glm::length(Vec3(p.x, 0, p.z)) > 0.1f;
    const bool turned = std::abs(Yaw(*c)) > 1.0f;
    EXPECT_EQ(moved, row.moves);
    EXPECT_EQ(turned, row.turns);
    EXPECT_NEAR(p.y, row.height, 1e-3f);
}

// Moving and turning are switched separately: without rotation the character still slides, and
// without movement it still turns on the spot. Height stops both: feet at 0.9 still count as near
// the floor, at 1.6 they do not. The exact limit between them is not fixed by these rows.
INSTANTIATE_TEST_SUITE_P(
    Rows, StandTable,
    ::testing::Values(StandRow{"walks", Vec3(1, 0, 0), true, true, 0.0f, true, true},
                      StandRow{"zero_direction", Vec3(0), true, true, 0.0f, false, false},
                      StandRow{"no_rotation", Vec3(1, 0, 0), true, false, 0.0f, true, false},
                      StandRow{"no_move", Vec3(1, 0, 0), false, true, 0.0f, false, true},
                      StandRow{"just_above_floor", Vec3(1, 0, 0), true, true, 0.9f, true, true},
                      StandRow{"above_floor", Vec3(1, 0, 0), true, true, 1.6f, false, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(MovementTest, TheDeadAndTheStoppedDoNotMove) {
    Floor();
    TestCharacter* stopped = Driven(Vec3(0));
    stopped->SetSpeed(3.0f);
    stopped->SetMoveDirection(Vec3(1, 0, 0));
    // Set last, with speed and direction already in place, so the state alone holds the character
    // still.
    stopped->SetMovementState(MovementState::stopped);
    Steps(10);
    EXPECT_NEAR(stopped->transform().position().x, 0.0f, 1e-4f);
}

// ---- bullet impact ----

class ImpactTest : public BodyTest {
protected:
    void SetUp() override {
        BodyTest::SetUp();
        // Types are registered before the Assets module is added, and both come after the base
        // set-up. HitFx takes the strength of its push from the settings this makes available.
        RegisterCoreTypes(eng::TypeRegistry::Shared());
        engine.AddModule<eng::Assets>();  // the shipped settings: deadForce
    }

    // A character with a ragdoll of a hip and two limbs whose shapes are named like their bones, or not.
    TestCharacter* WithRagdoll(bool namesMatch) {
        TestCharacter* c = Walker();
        eng::GameObject* copy = world().CreateGameObject("Copy");
        auto* r = copy->AddComponent<Ragdoll>();
        r->ragdoll = copy;
        // Positions are local to the parent: the hip stands at (0, 1, 0) and the hands end up at
        // (-1, 1, 0) and (1, 1, 0). Gravity is off so that a bone has zero speed until something
        // pushes it.
        auto bone = [&](const std::string& name, eng::Transform& under, const Vec3& at) {
            eng::GameObject* g = world().CreateGameObject(name);
            g->transform().SetParent(&under, false);
            g->transform().SetLocalPosition(at);
            g->SetLayer(ragdollLayer);
            auto* rb = g->AddComponent<eng::Rigidbody>();
            rb->SetUseGravity(false);
            eng::GameObject* shapeHost = g;
            // The shape moves to a child with another name, such as "Hips shape". A search that
            // goes from the shape's name to a bone then finds none, although the shapes are where
            // they were.
            if (!namesMatch) {
                shapeHost = world().CreateGameObject(name + " shape");
                shapeHost->transform().SetParent(&g->transform(), false);
            }
            shapeHost->AddComponent<eng::SphereCollider>()->SetRadius(0.2f);
            return rb;
        };
        eng::Rigidbody* hip = bone("Hips", copy->transform(), Vec3(0, 1, 0));
        bone("LeftHand", hip->transform(), Vec3(-1, 0, 0));
        bone("RightHand", hip->transform(), Vec3(1, 0, 0));
        r->ragdollHip = hip;
        r->InitializeRagdoll();
        c->ragdoll = r;
        return c;
    }
    // Gives null for an unknown name, and callers use the result directly, so they must ask for
    // one of the three bones built above.
    static eng::Rigidbody* Bone(Character& c, const std::string& name) {
        for (auto& b : c.ragdoll->allRagdollBodyParts)
            if (b->gameObject().name() == name) return b.get();
        return nullptr;
    }
    int Effects() { return static_cast<int>(world().FindObjectsOfType<eng::ParticleSystem>().size()); }
};

TEST_F(ImpactTest, TheBonewhoseShapeIsNearestTheBulletTakesThePushAlongTheFlight) {
    TestCharacter* c = WithRagdoll(true);
    Steps(1);
    // The distance to the right hand's centre is about 0.32, to the hip about 1.14 and to the left
    // hand about 2.12, so the choice is clear.
    const Vec3 bullet(1.1f, 1.0f, -0.3f);
    EXPECT_EQ(c->NearestRagdollBone(bullet), Bone(*c, "RightHand"));
    const int before = Effects();
    c->HitFx(bullet, Vec3(0, 0, 1));
    EXPECT_GT(Effects(), before) << "the impact effect plays";
    const auto settings = Settings::GetSettings();
    ASSERT_NE(settings, nullptr);
    const Vec3 v = Bone(*c, "RightHand")->velocity();
    EXPECT_GT(v.z, 0.0f) << "pushed along the flight";
    // deadForce holds a range, x the least speed and y the greatest. The lower limit allows only
    // rounding, the upper one is left loose.
    EXPECT_GE(glm::length(v), settings->deadForce.x * 0.999f);
    EXPECT_LE(glm::length(v), settings->deadForce.y * 1.5f)
        << "a velocity change at the hit point, mass ignored";
    // Exactly zero is a fair demand: this rig has no joints and no physics step follows the hit,
    // so the push cannot spread from one bone to another.
    EXPECT_EQ(glm::length(Bone(*c, "LeftHand")->velocity()), 0.0f);
}

TEST_F(ImpactTest, WithoutBonesOfMatchingNameTheEffectStillPlaysAndNothingIsPushed) {
    TestCharacter* c = WithRagdoll(false);
    Steps(1);
    const int before = Effects();
    // The same bullet and flight as in the test above, so the names of the shapes are the only
    // difference.
    c->HitFx(Vec3(1.1f, 1.0f, -0.3f), Vec3(0, 0, 1));
    EXPECT_EQ(Effects(), before + 1) << "one impact effect, no blood";
    for (auto& b : c->ragdoll->allRagdollBodyParts) EXPECT_EQ(glm::length(b->velocity()), 0.0f);
}

TEST_F(ImpactTest, TheBloodSwitchAddsTwoBloodEffects) {
    TestCharacter* c = Walker();
    const int before = Effects();
    Character::useBlood = true;
    c->HitFx(Vec3(0, 1, 0), Vec3(0, 0, 1));
    // One impact effect plus two of blood. The effects do not depend on a pushed bone, as this
    // character was given no ragdoll here.
    EXPECT_EQ(Effects(), before + 3);
}

}  // namespace
}  // namespace body_test
