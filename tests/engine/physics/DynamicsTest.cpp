// Bodies in motion: fast small spheres against thin walls, ragdoll chains, explosions, interpolation,
// time scale and determinism.
#include <cmath>
#include <cstring>

#include "PhysicsTestSupport.h"

namespace physics_test {
namespace {

using eng::Vec3;

// Runs bodies through short scripted motions and compares the result with what simple mechanics
// predicts, or with a second run of the same script. Most tests follow one path: build objects,
// advance a step so their bodies exist, apply a velocity, force or setting, advance again, then
// read the transforms or the Rigidbody. Steps counts physics steps of 0.02 s while Frames counts
// rendered frames, and the time scale and interpolation tests depend on that difference. The
// replay tests need exact equality, so their scripts are keyed to step counts and never to elapsed
// time.
struct TunnelRow {
    float speed;
    float thickness;
};

// Adds the speed and thickness rows to the ordinary physics fixture, which already brings the test
// base class.
class TunnelTable : public PhysicsTest, public ::testing::WithParamInterface<TunnelRow> {};

TEST_P(TunnelTable, FastSmallSphereNeverPassesAThinWall) {
    const auto [speed, thickness] = GetParam();
    // The wall is centred on x = 0, so the sign of the shot's x tells which side it is on.
    auto* wallLog = StaticBox("Wall", Vec3(0), Vec3(thickness, 4, 4))->AddComponent<Recorder>();
    eng::GameObject* shot = DynamicSphere("Shot", Vec3(-5, 0, 0), 0.05f);
    auto* rb = shot->GetComponent<eng::Rigidbody>();
    rb->SetUseGravity(false);
    // At 1000 m/s one step covers 20 m, a thousand times the 0.02 wall. No step needs to end in an
    // overlap, so the hit has to be found along the path.
    rb->SetCollisionDetectionMode(eng::CollisionDetectionMode::Continuous);
    rb->SetVelocity(Vec3(speed, 0, 0));
    auto* shotLog = shot->AddComponent<Recorder>();
    float furthest = -5.0f;
    // The slowest shot moves 0.2 m a step and needs about 25 steps to reach the wall, so 40 are
    // enough for every row. Stepping singly keeps the largest x, which a rebound would hide from a
    // check of the final position.
    for (int i = 0; i < 40; ++i) {
        Steps(1);
        furthest = std::max(furthest, shot->transform().position().x);
    }
    EXPECT_LT(furthest, 0.0f) << "the sphere's centre never crossed the wall's middle";
    // One Enter each way also rules out a shot that stopped short of the wall or was reported
    // twice.
    EXPECT_EQ(shotLog->Count("Enter", false), 1) << "the hit was reported";
    EXPECT_EQ(wallLog->Count("Enter", false), 1);
}

INSTANTIATE_TEST_SUITE_P(Rows, TunnelTable,
                         ::testing::Values(TunnelRow{10, 0.02f}, TunnelRow{100, 0.02f}, TunnelRow{300, 0.02f},
                                           TunnelRow{1000, 0.02f}, TunnelRow{10, 0.1f}, TunnelRow{100, 0.1f},
                                           TunnelRow{300, 0.1f}, TunnelRow{1000, 0.1f}),
                         [](const auto& p) {
                             // Test names can't contain a decimal point, so the thickness is
                             // written in millimetres: 300 and 0.02 become "speed300_wall20mm".
                             return "speed" + std::to_string(static_cast<int>(p.param.speed)) + "_wall" +
                                    std::to_string(static_cast<int>(p.param.thickness * 1000)) + "mm";
                         });

TEST_F(PhysicsTest, DiscreteModeTunnelsWhereContinuousDoesNot) {
    // The control for the table above: without CCD the same shot goes through.
    StaticBox("Wall", Vec3(0), Vec3(0.02f, 4, 4));
    eng::GameObject* shot = DynamicSphere("Shot", Vec3(-5, 0, 0), 0.05f);
    shot->GetComponent<eng::Rigidbody>()->SetUseGravity(false);
    // 300 m/s is 6 m a step, so the shot goes from x = -5 to about 1 in the first step and is
    // never inside the wall when contacts are looked for.
    shot->GetComponent<eng::Rigidbody>()->SetVelocity(Vec3(300, 0, 0));
    Steps(3);
    EXPECT_GT(shot->transform().position().x, 1.0f);
}

TEST_F(PhysicsTest, CharacterJointChainFallsAndComesToRest) {
    StaticBox("Floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    std::vector<eng::GameObject*> parts;
    for (int i = 0; i < 4; ++i) {
        // The parts lie along x with their centres 0.6 apart, 2 m above the floor.
        eng::GameObject* g = Object("Part" + std::to_string(i), Vec3(0.6f * i, 2.0f, 0), 11);
        auto* cap = g->AddComponent<eng::CapsuleCollider>();
        cap->SetDirection(eng::CapsuleCollider::X);
        cap->SetRadius(0.1f);
        cap->SetHeight(0.5f);
        g->AddComponent<eng::Rigidbody>()->SetMass(2.0f);
        if (i > 0) {
            auto* j = g->AddComponent<eng::CharacterJoint>();
            // The anchor is in the part's own space, halfway to its neighbour: part 1 sits at x =
            // 0.6, so its joint is at 0.3.
            j->SetAnchor(Vec3(-0.3f, 0, 0));
            j->SetAxis(Vec3(1, 0, 0));
            j->swing1Limit = j->swing2Limit = 45.0f;
            // The part itself is pushed into the list at the end of the loop, so back() is still
            // the previous one. Part 0 has nothing to hang on and gets no joint.
            j->SetConnectedBody(parts.back()->GetComponent<eng::Rigidbody>());
        }
        parts.push_back(g);
    }
    // The joints are connected by a physics step, so connected() is read after one has run.
    Steps(1);
    for (int i = 1; i < 4; ++i) EXPECT_TRUE(parts[i]->GetComponent<eng::CharacterJoint>()->connected());
    Steps(250);  // 5 s of simulated time
    for (int i = 0; i < 4; ++i) {
        auto* rb = parts[i]->GetComponent<eng::Rigidbody>();
        const float speed = glm::length(rb->velocity());
        // Either form of rest counts: the engine may have put the body to sleep, or it may be
        // awake with a negligible speed.
        EXPECT_TRUE(rb->IsSleeping() || speed < 0.05f) << "part " << i << " still moving at " << speed;
        EXPECT_LT(parts[i]->transform().position().y, 0.4f) << "part " << i << " lies on the floor";
        EXPECT_GT(parts[i]->transform().position().y, 0.0f) << "part " << i << " did not sink";
    }
    for (int i = 1; i < 4; ++i) {
        const float gap =
            glm::distance(parts[i]->transform().position(), parts[i - 1]->transform().position());
        // The centres are 0.6 apart in a straight chain and can only come closer when it bends. At
        // the 45 degree limit the distance is 2 * 0.3 * cos(22.5) = 0.554, still within the
        // tolerance.
        EXPECT_NEAR(gap, 0.6f, 0.05f) << "joint " << i << " held the parts together";
    }
}

TEST_F(PhysicsTest, HingeJointSwingsOnlyAboutItsAxis) {
    eng::GameObject* door = DynamicBox("Door", Vec3(0.5f, 0, 0), Vec3(1, 2, 0.1f));
    auto* hinge = door->AddComponent<eng::HingeJoint>();
    // The door's centre is at x = 0.5, so this local anchor puts the hinge at the world origin, on
    // the door's edge.
    hinge->SetAnchor(Vec3(-0.5f, 0, 0));
    hinge->SetAxis(Vec3(0, 1, 0));
    hinge->useLimits = true;
    hinge->minLimit = -90;
    hinge->maxLimit = 90;
    auto* rb = door->GetComponent<eng::Rigidbody>();
    rb->SetUseGravity(false);
    // The body and the joint have to exist before the push, or the impulse would not act on a
    // hinged door.
    Steps(1);
    // The push is at the free edge, 1 m from the hinge and square to the door, so it turns the
    // door instead of pulling at the pivot.
    rb->AddForceAtPosition(Vec3(0, 0, 5), Vec3(1, 0, 0), eng::ForceMode::Impulse);
    Steps(50);
    const Vec3 p = door->transform().position();
    // A fixed distance from the origin together with y = 0 leaves just a circle in the horizontal
    // plane, which is the motion about the hinge axis.
    EXPECT_NEAR(glm::distance(p, Vec3(0, 0, 0)), 0.5f, 0.02f) << "the door's centre stays 0.5 from the hinge";
    EXPECT_NEAR(p.y, 0.0f, 0.01f);
    EXPECT_GT(p.z, 0.1f) << "it swung";
}

TEST_F(PhysicsTest, ExplosionPushesBodiesAwayWithFalloffAndSkipsTheFarOnes) {
    std::vector<eng::Rigidbody*> bodies;
    // With a radius of 5 the first three are inside and the last one is outside.
    const float distances[] = {1.0f, 2.0f, 4.0f, 6.0f};
    for (float d : distances) {
        eng::GameObject* g = DynamicBox("Box", Vec3(d, 0, 0), Vec3(0.3f));
        g->GetComponent<eng::Rigidbody>()->SetUseGravity(false);
        bodies.push_back(g->GetComponent<eng::Rigidbody>());
    }
    eng::GameObject* behind = DynamicBox("Behind", Vec3(0, 0, -2), Vec3(0.3f));
    behind->GetComponent<eng::Rigidbody>()->SetUseGravity(false);
    Steps(1);
    // No upwards modifier here, so the push runs straight along x and velocity().x holds all of
    // it.
    for (auto* rb : bodies) rb->AddExplosionForce(10.0f, Vec3(0), 5.0f, 0.0f, eng::ForceMode::Impulse);
    // The modifier of 1 makes the push on this body slant upwards, which the check on v.y looks
    // for.
    behind->GetComponent<eng::Rigidbody>()->AddExplosionForce(10.0f, Vec3(0), 5.0f, 1.0f,
                                                              eng::ForceMode::Impulse);
    Steps(1);
    std::vector<float> speeds;
    for (auto* rb : bodies) speeds.push_back(rb->velocity().x);
    // The expected speeds are 8, 6 and 2. The boxes start far enough apart that they don't meet
    // within the single step.
    EXPECT_NEAR(speeds[0], 10.0f * (1 - 1 / 5.0f), 0.05f) << "linear falloff, mass 1";
    EXPECT_NEAR(speeds[1], 10.0f * (1 - 2 / 5.0f), 0.05f);
    EXPECT_NEAR(speeds[2], 10.0f * (1 - 4 / 5.0f), 0.05f);
    // Exact equality works because this body has no gravity and the explosion must not add even a
    // tiny push.
    EXPECT_EQ(bodies[3]->velocity(), Vec3(0)) << "beyond the radius";
    const Vec3 v = behind->GetComponent<eng::Rigidbody>()->velocity();
    EXPECT_LT(v.z, -1.0f) << "away from the centre";
    EXPECT_GT(v.y, 0.5f) << "the upwards modifier lifts it";
}

TEST_F(PhysicsTest, ForceModesChangeVelocityAsDocumented) {
    auto make = [&](float x) {
        eng::GameObject* g = DynamicSphere("S", Vec3(x, 0, 0), 0.2f);
        auto* rb = g->GetComponent<eng::Rigidbody>();
        rb->SetUseGravity(false);
        // A mass other than 1 is what tells the modes apart; at mass 1 Force would equal
        // Acceleration and Impulse would equal VelocityChange.
        rb->SetMass(2.0f);
        rb->SetAngularDrag(0.0f);
        return rb;
    };
    eng::Rigidbody* force = make(0);
    eng::Rigidbody* accel = make(3);
    eng::Rigidbody* impulse = make(6);
    eng::Rigidbody* change = make(9);
    Steps(1);
    // The spheres stand side by side along x and are pushed along z, so they never collide and
    // spoil each other's speed.
    force->AddForce(Vec3(0, 0, 10), eng::ForceMode::Force);
    accel->AddForce(Vec3(0, 0, 10), eng::ForceMode::Acceleration);
    impulse->AddForce(Vec3(0, 0, 10), eng::ForceMode::Impulse);
    change->AddForce(Vec3(0, 0, 10), eng::ForceMode::VelocityChange);
    Steps(1);
    // Force and Acceleration are multiplied by the step of 0.02 s, giving 0.1 and 0.2. Impulse and
    // VelocityChange are not, giving 5 and 10. Force and Impulse are also divided by the mass.
    EXPECT_NEAR(force->velocity().z, 10.0f / 2.0f * 0.02f, 1e-4f);
    EXPECT_NEAR(accel->velocity().z, 10.0f * 0.02f, 1e-4f);
    EXPECT_NEAR(impulse->velocity().z, 10.0f / 2.0f, 1e-4f);
    EXPECT_NEAR(change->velocity().z, 10.0f, 1e-4f);
    // No force is added before this step. One that lingered would raise the speed to 0.2.
    Steps(1);
    EXPECT_NEAR(force->velocity().z, 0.1f, 1e-4f) << "a force acts for one step only";
}

TEST_F(PhysicsTest, TimeScaleZeroFreezesBodiesAndOneResumesThem) {
    eng::GameObject* box = DynamicBox("Box", Vec3(0, 10, 0), Vec3(0.5f));
    Steps(10);
    const Vec3 before = box->transform().position();
    const uint64_t steps = physics.stats().steps;
    time().SetTimeScale(0.0f);
    // Counted in frames, because at time scale 0 no physics step comes due.
    Frames(60);
    EXPECT_EQ(physics.stats().steps, steps);
    // The position must match exactly: with no step taken, nothing may write a new pose.
    EXPECT_EQ(box->transform().position(), before);
    time().SetTimeScale(1.0f);
    Steps(5);
    EXPECT_LT(box->transform().position().y, before.y);
}

TEST_F(PhysicsTest, InterpolatedBodyMovesEveryFrameBetweenSteps) {
    eng::GameObject* ball = DynamicSphere("Ball", Vec3(0), 0.2f);
    auto* rb = ball->GetComponent<eng::Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetVelocity(Vec3(3, 0, 0));
    // The ball's transform is drawn between two simulated poses, while rb->position() gives the
    // latest one. The lag is at most one step of travel, 3 * 0.02 = 0.06 m.
    rb->SetInterpolation(eng::RigidbodyInterpolation::Interpolate);
    // An identical body without interpolation, 5 m aside, serves as the control.
    eng::GameObject* plain = DynamicSphere("Plain", Vec3(0, 0, 5), 0.2f);
    plain->GetComponent<eng::Rigidbody>()->SetUseGravity(false);
    plain->GetComponent<eng::Rigidbody>()->SetVelocity(Vec3(3, 0, 0));
    Frames(3);
    float last = ball->transform().position().x;
    int plainRepeats = 0;
    float plainLast = plain->transform().position().x;
    for (int i = 0; i < 30; ++i) {
        Frames(1);
        const float x = ball->transform().position().x;
        EXPECT_GT(x, last) << "frame " << i;
        EXPECT_LE(x, rb->position().x + 1e-5f) << "never ahead of the simulation";
        EXPECT_GE(x, rb->position().x - 3.0f * 0.02f - 1e-5f) << "at most one step behind";
        last = x;
        // Comparing floats for equality is right here: in a frame without a step the plain body's
        // transform isn't written at all.
        plainRepeats += plain->transform().position().x == plainLast ? 1 : 0;
        plainLast = plain->transform().position().x;
    }
    EXPECT_GT(plainRepeats, 0) << "without interpolation some frames have no step and show no motion";
}

TEST_F(PhysicsTest, TransformWritesTeleportDynamicBodiesAndScaleRebuildsShapes) {
    StaticBox("Floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    eng::GameObject* box = DynamicBox("Box", Vec3(0, 0.25f, 0), Vec3(0.5f));
    Steps(20);
    // A write to the transform, not to the Rigidbody. The next step must take it over as the
    // body's new pose instead of overwriting it with the old one.
    box->transform().SetPosition(Vec3(5, 3, 0));
    Steps(1);
    EXPECT_NEAR(box->transform().position().x, 5.0f, 1e-3f);
    // One step of falling from y = 3 costs a few millimetres. A box still near 0.25 would mean
    // that the write was lost.
    EXPECT_GT(box->transform().position().y, 2.9f);
    Steps(100);
    EXPECT_NEAR(box->transform().position().y, 0.25f, 0.03f);
    // The 0.5 m box becomes 2 m wide while its centre is still at 0.25, so it begins 0.75 m deep
    // in the floor. The steps that follow let the solver push it out.
    box->transform().SetLocalScale(Vec3(4));
    Steps(100);
    EXPECT_NEAR(box->transform().position().y, 1.0f, 0.05f) << "a 2 m box rests 1 m up";
    // The resting height could come right by other means, so a ray also finds the rebuilt top face
    // at y = 2.
    auto hit = physics.Raycast(Vec3(5, 10, 0), eng::kDown, 20);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, 2.0f, 0.05f);
}

// A scripted scene: a stack and a row of boxes, knocked by an impulse; returns every position.
std::vector<float> RunScriptedScene(float timeScale) {
    eng::EngineOptions o;
    // With a simulated clock and a fixed seed, the run doesn't depend on how fast the machine is.
    o.simulatedClock = true;
    o.seed = 3;
    eng::Engine engine(o);
    auto& physics = engine.AddModule<eng::PhysicsWorld>();
    engine.time().SetTimeScale(timeScale);
    eng::World& w = engine.world();
    auto floor = w.CreateGameObject("Floor");
    floor->transform().SetPosition(Vec3(0, -0.5f, 0));
    floor->AddComponent<eng::BoxCollider>()->SetSize(Vec3(30, 1, 30));
    std::vector<eng::GameObject*> boxes;
    for (int i = 0; i < 12; ++i) {
        auto g = w.CreateGameObject("Box");
        // Three layers of four boxes, starting a little clear of the floor and of each other. For
        // i = 6 the position is x = 1.1, y = 0.78, z = 0, turned by 42 degrees.
        g->transform().SetPosition(Vec3((i % 4) * 0.55f, 0.26f + (i / 4) * 0.52f, (i % 3) * 0.05f));
        g->transform().SetRotation(eng::Euler(0, i * 7.0f, 0));
        g->AddComponent<eng::BoxCollider>()->SetSize(Vec3(0.5f));
        g->AddComponent<eng::Rigidbody>();
        boxes.push_back(g);
    }
    while (physics.stats().steps < 30) engine.Tick();
    // The loops around this watch the step counter, not the frames. In slow motion more ticks
    // pass, but the impulse still comes at the same point of the simulation.
    boxes[0]->GetComponent<eng::Rigidbody>()->AddForce(Vec3(8, 2, 1), eng::ForceMode::Impulse);
    while (physics.stats().steps < 200) engine.Tick();
    std::vector<float> out;
    for (auto* g : boxes) {
        const Vec3 p = g->transform().position();
        const eng::Quat q = g->transform().rotation();
        out.insert(out.end(), {p.x, p.y, p.z, q.x, q.y, q.z, q.w});
    }
    return out;
}

TEST(PhysicsDeterminismTest, SameScriptInFreshEnginesGivesIdenticalPositions) {
    const auto a = RunScriptedScene(1.0f);
    const auto b = RunScriptedScene(1.0f);
    ASSERT_EQ(a.size(), b.size());
    // Comparing bytes is stricter than a tolerance: a difference in the last bit of one float
    // fails. The size check above keeps the comparison inside both buffers.
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
    const auto slow = RunScriptedScene(0.25f);
    EXPECT_EQ(std::memcmp(a.data(), slow.data(), a.size() * sizeof(float)), 0)
        << "slow motion changes how often steps come, not what they do";
    bool moved = false;
    for (size_t i = 0; i < 7; ++i) moved |= std::fabs(a[i]) > 0.5f;
    EXPECT_TRUE(moved) << "the impulse really moved the first box";
}

TEST_F(PhysicsTest, SceneUnloadRebuildsTheWorldAndKeepsSurvivingBodies) {
    StaticBox("Floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
    eng::GameObject* box = DynamicBox("Box", Vec3(0, 2, 0), Vec3(0.5f));
    auto* log = box->AddComponent<Recorder>();
    Steps(60);
    ASSERT_EQ(log->Sequence(false), "Enter Stay+");
    const int bodies = physics.stats().bodies;
    // Calls the physics module directly, so the scene's objects stay alive and only the simulated
    // world is discarded.
    physics.SceneUnloading(1);
    // The count stays at zero until the next step, which builds bodies again from the components
    // that are still there.
    EXPECT_EQ(physics.stats().bodies, 0);
    Steps(5);
    EXPECT_EQ(physics.stats().bodies, bodies);
    EXPECT_NEAR(box->transform().position().y, 0.25f, 0.03f) << "still resting";
    // The old pairs vanish without an Exit. The rebuilt box then touches the floor as a new pair,
    // hence the second Enter.
    EXPECT_EQ(log->Sequence(false), "Enter Stay+ Enter Stay+") << "a fresh world starts with fresh pairs";
}

}  // namespace
}  // namespace physics_test

namespace physics_test {
namespace {

// Knocks the first box of the level at its 30th step.
class Knocker : public eng::Component {
public:
    // Kept in the component, so a reloaded level starts counting from zero and the knock falls on
    // the same step of the level.
    int steps = 0;
    void FixedUpdate() override {
        // Equality, not >=, so the impulse is given once.
        if (++steps == 30)
            GetComponent<eng::Rigidbody>()->AddForce(eng::Vec3(6, 3, 1), eng::ForceMode::Impulse);
    }
};

void BuildLevel(eng::World& w) {
    auto* floor = w.CreateGameObject("Floor");
    floor->transform().SetPosition(eng::Vec3(0, -0.5f, 0));
    floor->AddComponent<eng::BoxCollider>()->SetSize(eng::Vec3(30, 1, 30));
    for (int i = 0; i < 8; ++i) {
        auto* g = w.CreateGameObject("Box" + std::to_string(i));
        // Two columns of four boxes: i = 5 goes to x = 0.55, y = 1.3. Box0 is at the bottom of the
        // first column, so the knock disturbs those above it.
        g->transform().SetPosition(eng::Vec3((i % 2) * 0.55f, 0.26f + (i / 2) * 0.52f, 0));
        g->AddComponent<eng::BoxCollider>()->SetSize(eng::Vec3(0.5f));
        g->AddComponent<eng::Rigidbody>();
        if (i == 0) g->AddComponent<Knocker>();
    }
}

// Looks the boxes up by name because a reload replaces the objects, and pointers from the first
// run would dangle.
std::vector<float> LevelPose(eng::World& w) {
    std::vector<float> out;
    for (int i = 0; i < 8; ++i) {
        const eng::GameObject* g = w.Find("Box" + std::to_string(i));
        EXPECT_NE(g, nullptr);
        // ASSERT can't be used in a function that returns a value. The short result makes the
        // caller's check for 24 floats fail instead.
        if (!g) return out;
        const eng::Vec3 p = g->transform().position();
        out.insert(out.end(), {p.x, p.y, p.z});
    }
    return out;
}

TEST_F(PhysicsTest, ReloadedLevelReplaysExactlyTheSame) {
    auto builder = std::make_shared<eng::FunctionSceneBuilder>();
    builder->Add("Level", BuildLevel);
    // The builder must be in place before LoadScene(0), since index 0 refers to the level it
    // registers.
    engine.scenes().SetBuilder(builder);
    engine.scenes().LoadScene(0);
    Frames(1);  // the level is created at the end of this frame
    Steps(150);
    const auto first = LevelPose(world());
    engine.scenes().ReloadActiveScene();
    // The reload, like the first load, is carried out within a frame, so both runs are measured
    // from the same point.
    Frames(1);
    Steps(150);
    const auto second = LevelPose(world());
    // Eight boxes with three coordinates each. Without this check two empty results would compare
    // as equal.
    ASSERT_EQ(first.size(), 24u);
    ASSERT_EQ(second.size(), 24u);
    EXPECT_EQ(first, second) << "a restarted level runs in a fresh Bullet world";
    // Box0 starts at x = 0. If the knock never happened, two undisturbed stacks could match
    // without testing much.
    EXPECT_GT(first[0], 0.2f) << "the knock moved the first box";
}

}  // namespace
}  // namespace physics_test
