// Trigger enter/stay/exit: the pairing and its delivery to the components of both objects.
#include <algorithm>

#include "PhysicsTestSupport.h"

namespace physics_test {
namespace {

using eng::Vec3;

struct TriggerRow {
    const char* name;
    bool sphereTrigger;  // the trigger is a sphere of radius 1 (else a 2 m box), at the origin
    Vec3 start;          // the mover: a sphere of radius 0.1 without gravity
    Vec3 velocity;
    int steps;
    const char* expected;  // the trigger's hooks, Stay runs folded
};

class TriggerTable : public PhysicsTest, public ::testing::WithParamInterface<TriggerRow> {};

TEST_P(TriggerTable, GivesTheExpectedSequenceOnBothSides) {
    const TriggerRow& row = GetParam();
    eng::GameObject* zone = Object("Zone", Vec3(0.0f));
    if (row.sphereTrigger)
        zone->AddComponent<eng::SphereCollider>()->SetRadius(1.0f);
    else
        zone->AddComponent<eng::BoxCollider>()->SetSize(Vec3(2.0f));
    // Looked up through the base class, so one line serves whichever shape was added above.
    zone->GetComponent<eng::Collider>()->SetTrigger(true);
    auto* zoneLog = zone->AddComponent<Recorder>();

    eng::GameObject* mover = DynamicSphere("Mover", row.start, 0.1f);
    auto* rb = mover->GetComponent<eng::Rigidbody>();
    // Without gravity the mover keeps to a straight line, and the rows with zero velocity stay
    // exactly where they start.
    rb->SetUseGravity(false);
    rb->SetVelocity(row.velocity);
    auto* moverLog = mover->AddComponent<Recorder>();

    Steps(row.steps);
    EXPECT_EQ(zoneLog->Sequence(), row.expected);
    // A trigger pair is reported to both objects, so the mover must log the same sequence although
    // its own collider is not a trigger.
    EXPECT_EQ(moverLog->Sequence(), row.expected);
    for (auto& e : zoneLog->log) EXPECT_EQ(e.other, "Mover");
    for (auto& e : moverLog->log) EXPECT_EQ(e.other, "Zone");
}

// The near misses are chosen by distance. At (0.85, 0.85) the mover's centre is 1.20 from the
// origin, beyond the radii's sum of 1.1, although the bounding boxes overlap from 0.75 to 1.
// PassingOutsideTheSphere keeps that same 1.20 from the axis for its whole path.
// JustOutsideTheBoxFace starts at 1.1005 - 0.1 = 1.0005, half a millimetre off the face at 1.
INSTANTIATE_TEST_SUITE_P(
    Rows, TriggerTable,
    ::testing::Values(
        TriggerRow{"StraightPassThrough", false, Vec3(-3, 0, 0), Vec3(5, 0, 0), 90, "Enter Stay+ Exit"},
        TriggerRow{"FastPassThrough", false, Vec3(-3, 0, 0), Vec3(40, 0, 0), 20, "Enter Stay+ Exit"},
        TriggerRow{"SphereAabbCornerIsNotInside", true, Vec3(0.85f, 0.85f, 0), Vec3(0), 30, ""},
        TriggerRow{"JustOutsideTheBoxFace", false, Vec3(1.1005f, 0, 0), Vec3(0), 30, ""},
        TriggerRow{"RestingInsideStays", true, Vec3(0.2f, 0, 0), Vec3(0), 30, "Enter Stay+"},
        TriggerRow{"PassingOutsideTheSphere", true, Vec3(-3, 0.85f, 0.85f), Vec3(5, 0, 0), 90, ""},
        TriggerRow{"ThroughTheSphere", true, Vec3(-3, 0.5f, 0), Vec3(5, 0, 0), 90, "Enter Stay+ Exit"}),
    [](const auto& p) { return std::string(p.param.name); });

// A kinematic body pushed by MovePosition every step, as bullets and walkers move.
class Pusher : public eng::Component {
public:
    explicit Pusher(eng::Vec3 step) : step_(step) {}
    void FixedUpdate() override {
        auto* rb = GetComponent<eng::Rigidbody>();
        // Each target starts from the current transform, so the body only advances if the
        // transform follows the previous move. A zero step still calls MovePosition, with the
        // place where the body already is.
        rb->MovePosition(transform().position() + step_);
    }

private:
    eng::Vec3 step_;
};

struct KinematicRow {
    const char* name;
    int layer;
    Vec3 start;
    Vec3 step;  // per physics step
    int steps;
    const char* expected;
};

class KinematicTriggerTable : public PhysicsTest, public ::testing::WithParamInterface<KinematicRow> {};

TEST_P(KinematicTriggerTable, AKinematicBodyInAStaticTriggerEntersStaysAndLeaves) {
    const KinematicRow& row = GetParam();
    // Only the zone listens here. It is a 4 m box, so the mover of radius 0.1 overlaps it while
    // its x lies between -2.1 and 2.1.
    auto* zoneLog = StaticBox("Zone", Vec3(0), Vec3(4), 0, true)->AddComponent<Recorder>();
    eng::GameObject* mover = Object("Mover", row.start, row.layer);
    mover->AddComponent<eng::SphereCollider>()->SetRadius(0.1f);
    auto* rb = mover->AddComponent<eng::Rigidbody>();
    rb->SetKinematic(true);
    rb->SetUseGravity(false);
    mover->AddComponent<Pusher>(row.step);
    Steps(row.steps);
    EXPECT_EQ(zoneLog->Sequence(), row.expected);
}

// Forty pushes of 0.2 carry the mover 8 m, from -3 to 5, well past the far side at 2.1. Layer 10
// against the zone's layer 0 shows that the pairing does not need equal layers. StillInside never
// changes place, so Stay has to keep coming for a body at rest.
INSTANTIATE_TEST_SUITE_P(Rows, KinematicTriggerTable,
                         ::testing::Values(KinematicRow{"PassesThrough", 0, Vec3(-3, 0, 0), Vec3(0.2f, 0, 0),
                                                        40, "Enter Stay+ Exit"},
                                           KinematicRow{"PassesThroughOnAnotherLayer", 10, Vec3(-3, 0, 0),
                                                        Vec3(0.2f, 0, 0), 40, "Enter Stay+ Exit"},
                                           KinematicRow{"StillInside", 10, Vec3(0.5f, 0, 0), Vec3(0), 20,
                                                        "Enter Stay+"}),
                         [](const auto& p) { return std::string(p.param.name); });

// Destroys its own object the first time it enters a trigger. Counts into the test's variable, which
// outlives the component.
class SelfDestroyer : public eng::Component {
public:
    explicit SelfDestroyer(int* calls) : calls_(calls) {}
    void OnTriggerEnter(eng::Collider&) override {
        // All three hooks raise the same counter, so a Stay or Exit that arrives after the
        // destruction shows up as a total above 1.
        ++*calls_;
        // The object is only marked here and goes at the end of the frame, so the handler still
        // returns into a live component.
        world().Destroy(&gameObject());
    }
    void OnTriggerStay(eng::Collider&) override { ++*calls_; }
    void OnTriggerExit(eng::Collider&) override { ++*calls_; }

private:
    int* calls_;
};

// Writes "Kind:Other" for every trigger hook into the test's list, which outlives the component.
class HookLog : public eng::Component {
public:
    explicit HookLog(std::vector<std::string>* out) : out_(out) {}
    void OnTriggerEnter(eng::Collider& o) override { out_->push_back("Enter:" + o.gameObject().name()); }
    void OnTriggerStay(eng::Collider& o) override { out_->push_back("Stay:" + o.gameObject().name()); }
    void OnTriggerExit(eng::Collider& o) override { out_->push_back("Exit:" + o.gameObject().name()); }

private:
    std::vector<std::string>* out_;
};

TEST_F(PhysicsTest, ObjectDestroyedInItsOwnEnterHandlerGetsNothingMoreAndTheTriggerOneExit) {
    auto* zoneLog = StaticBox("Zone", Vec3(0), Vec3(2), 0, true)->AddComponent<Recorder>();
    eng::GameObject* mover = DynamicSphere("Mover", Vec3(-2, 0, 0), 0.2f);
    mover->GetComponent<eng::Rigidbody>()->SetUseGravity(false);
    mover->GetComponent<eng::Rigidbody>()->SetVelocity(Vec3(5, 0, 0));
    int destroyerCalls = 0;
    std::vector<std::string> later;
    // A weak reference turns false once the component is gone, which lets the test ask about it
    // without touching a dead object.
    eng::WeakRef<SelfDestroyer> destroyer = mover->AddComponent<SelfDestroyer>(&destroyerCalls);
    // Added after the destroyer on purpose: its turn for the same Enter comes when the object is
    // already marked.
    mover->AddComponent<HookLog>(&later);

    // Step until the enter happens, then check within that same frame.
    for (int i = 0; i < 60 && zoneLog->log.empty(); ++i) engine.Tick();
    // The loop stops on the tick that logged the Enter and no other tick runs before this check,
    // so the Exit must have come within that same tick.
    ASSERT_EQ(zoneLog->Sequence(), "Enter Exit") << "the survivor hears the destroyed object leave at once";
    EXPECT_EQ(destroyerCalls, 1);
    EXPECT_FALSE(destroyer) << "the object went at the end of the frame";
    // The component after the destroyer on the same object got nothing: its object was already marked.
    EXPECT_TRUE(later.empty());
    // More steps would bring out a second Exit if the pair had been left behind.
    Steps(20);
    EXPECT_EQ(zoneLog->Sequence(), "Enter Exit");
    EXPECT_EQ(physics.stats().pairs, 0);
}

TEST_F(PhysicsTest, TwoShapeBodyEntersOnceAndItsChildObjectHearsToo) {
    auto* zoneLog = StaticBox("Zone", Vec3(0), Vec3(2), 0, true)->AddComponent<Recorder>();
    eng::GameObject* body = Object("Body", Vec3(-3, 0, 0));
    body->AddComponent<eng::BoxCollider>()->SetSize(Vec3(0.3f));
    eng::GameObject* part = world().CreateGameObject("Part", &body->transform());
    // The sphere rides ahead of the box: its front edge is at 0.4 + 0.15 = 0.55 from the body, the
    // box's at 0.15. The sphere therefore enters first and the box leaves last, and the zone must
    // join the two overlaps into one visit with a single Enter and a single Exit.
    part->transform().SetLocalPosition(Vec3(0.4f, 0, 0));
    part->AddComponent<eng::SphereCollider>()->SetRadius(0.15f);
    auto* rb = body->AddComponent<eng::Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetVelocity(Vec3(5, 0, 0));
    auto* bodyLog = body->AddComponent<Recorder>();
    auto* partLog = part->AddComponent<Recorder>();

    Steps(90);
    EXPECT_EQ(zoneLog->Sequence(), "Enter Stay+ Exit");
    EXPECT_EQ(zoneLog->Count("Enter", true), 1);
    EXPECT_EQ(zoneLog->Count("Exit", true), 1);
    EXPECT_EQ(bodyLog->Sequence(), "Enter Stay+ Exit")
        << "the object owning the body hears its part's events";
    EXPECT_EQ(bodyLog->Count("Enter", true), 1);
    // The part has no Rigidbody of its own, yet it hears the Enter that its body takes part in.
    EXPECT_EQ(partLog->Count("Enter", true), 1);
    // Both pieces moved with the body.
    EXPECT_NEAR(part->transform().position().x - body->transform().position().x, 0.4f, 1e-4f);
}

class KinematicMover : public eng::Component {
public:
    eng::Vec3 from{-3, 0, 0}, to{3, 0, 0};
    int step = 0, total = 60;
    void FixedUpdate() override {
        // Step runs from 0 to 60, which makes 61 moves of 0.1 m: the first targets from itself,
        // the last lands exactly on to. After that no move is asked for and the body stays there.
        if (step > total) return;
        const float t = static_cast<float>(step++) / static_cast<float>(total);
        GetComponent<eng::Rigidbody>()->MovePosition(from + (to - from) * t);
    }
};

TEST_F(PhysicsTest, KinematicBoxMovedByMovePositionDrivesATrigger) {
    auto* zoneLog = StaticBox("Zone", Vec3(0), Vec3(1), 0, true)->AddComponent<Recorder>();
    eng::GameObject* box = StaticBox("Carrier", Vec3(-3, 0, 0), Vec3(0.5f));
    // The Rigidbody turns the static box into a kinematic body, one that follows MovePosition and
    // not forces.
    box->AddComponent<eng::Rigidbody>()->SetKinematic(true);
    box->AddComponent<KinematicMover>();
    Steps(30);
    EXPECT_EQ(zoneLog->Sequence(), "Enter Stay+");
    // The thirtieth move uses step 29, so x is -3 + 6 * 29 / 60 = -0.1; the tolerance of 0.11
    // allows for that one step. The carrier and zone overlap while x is within 0.75 of the centre,
    // so it is still inside.
    EXPECT_NEAR(box->transform().position().x, 0.0f, 0.11f) << "the transform follows the kinematic move";
    // Seventy steps in total are more than the 61 moves, so the box has left the zone and stopped
    // at 3.
    Steps(40);
    EXPECT_EQ(zoneLog->Sequence(), "Enter Stay+ Exit");
    EXPECT_NEAR(box->transform().position().x, 3.0f, 1e-4f);
}

TEST_F(PhysicsTest, DeactivatingAnObjectInsideATriggerGivesOneExitAndReactivatingOneEnter) {
    auto* zoneLog = StaticBox("Zone", Vec3(0), Vec3(2), 0, true)->AddComponent<Recorder>();
    eng::GameObject* guest = DynamicSphere("Guest", Vec3(0), 0.2f);
    guest->GetComponent<eng::Rigidbody>()->SetUseGravity(false);
    // Five steps leave room for the Enter and at least one Stay, so each phase shows its full
    // pattern in the log.
    Steps(5);
    ASSERT_EQ(zoneLog->Sequence(), "Enter Stay+");
    guest->SetActive(false);
    Steps(5);
    EXPECT_EQ(zoneLog->Sequence(), "Enter Stay+ Exit");
    EXPECT_EQ(zoneLog->Count("Exit", true), 1);
    guest->SetActive(true);
    Steps(5);
    EXPECT_EQ(zoneLog->Sequence(), "Enter Stay+ Exit Enter Stay+");
    // Only the collider is switched off; the object and its body stay active, and the zone must
    // still get an Exit.
    guest->GetComponent<eng::Collider>()->SetEnabled(false);
    Steps(5);
    EXPECT_EQ(zoneLog->Sequence(), "Enter Stay+ Exit Enter Stay+ Exit") << "a disabled collider leaves too";
    EXPECT_EQ(physics.stats().pairs, 0);
}

TEST_F(PhysicsTest, DestroyingOnlyTheColliderOfAGuestGivesTheTriggerOneExit) {
    auto* zoneLog = StaticBox("Zone", Vec3(0), Vec3(4), 0, true)->AddComponent<Recorder>();
    // The guest's object and body stay; only its collider goes.
    eng::GameObject* guest = DynamicSphere("Guest", Vec3(-0.5f, 0, 0), 0.2f);
    guest->GetComponent<eng::Rigidbody>()->SetUseGravity(false);
    Steps(5);
    ASSERT_EQ(zoneLog->Sequence(), "Enter Stay+");
    // Destroys the component and not its object, so the pair has to end because the shape went,
    // with the body still in the world.
    world().Destroy(guest->GetComponent<eng::Collider>());
    Steps(5);
    EXPECT_EQ(zoneLog->Sequence(), "Enter Stay+ Exit");
    EXPECT_EQ(physics.stats().pairs, 0);
    EXPECT_TRUE(guest->alive());
}

// The shot that destroys itself and what it hits, from inside its own hook.
class Shot : public eng::Component {
public:
    explicit Shot(int* hits) : hits_(hits) {}
    void FixedUpdate() override {
        auto* rb = GetComponent<eng::Rigidbody>();
        rb->MovePosition(rb->position() + eng::Vec3(0.3f, 0, 0));
    }
    void OnTriggerEnter(eng::Collider& other) override {
        // The shot also enters the zone, and without this test it would destroy that and itself
        // before it reached the target.
        if (other.gameObject().name() != "Target") return;
        ++*hits_;
        // Both objects are marked from inside the hook while the other events of the step are
        // still being handed out, so delivery has to skip them and still tell the zone that they
        // left.
        world().Destroy(&other.gameObject());
        world().Destroy(&gameObject());
    }

private:
    int* hits_;
};

TEST_F(PhysicsTest, ShotDestroyingItselfAndItsTargetInItsHookLeavesEveryoneElseConsistent) {
    // The zone spans x from -3 to 3, so the target at 1 and the shot at -2 are both within it from
    // the start.
    auto* zoneLog = StaticBox("Zone", Vec3(0), Vec3(6, 2, 2), 0, true)->AddComponent<Recorder>();
    eng::GameObject* target = DynamicBox("Target", Vec3(1, 0, 0), Vec3(0.5f));
    target->GetComponent<eng::Rigidbody>()->SetUseGravity(false);
    std::vector<std::string> targetHooks;
    target->AddComponent<HookLog>(&targetHooks);
    eng::GameObject* shot = Object("Shot", Vec3(-2, 0, 0));
    auto* sphere = shot->AddComponent<eng::SphereCollider>();
    sphere->SetRadius(0.1f);
    // The shot is a trigger like the zone, so the two Enters counted below also need a pair of two
    // triggers to be reported.
    sphere->SetTrigger(true);
    shot->AddComponent<eng::Rigidbody>()->SetKinematic(true);
    int hits = 0;
    eng::WeakRef<Shot> shotRef = shot->AddComponent<Shot>(&hits);
    eng::WeakRef<eng::GameObject> targetRef = target;

    // The shot moves 0.3 m each step and touches the target's face at 0.75 once its x passes 0.65:
    // nine moves from -2 give 0.7. The limit of 60 ticks ends the loop if the hit never comes.
    for (int i = 0; i < 60 && shotRef; ++i) engine.Tick();
    EXPECT_FALSE(shotRef);
    EXPECT_FALSE(targetRef);
    EXPECT_EQ(hits, 1);
    // The zone saw both arrive (the target at once, the shot later) and both leave exactly once.
    EXPECT_EQ(zoneLog->Count("Enter", true), 2);
    EXPECT_EQ(zoneLog->Count("Exit", true), 2);
    // This has to stop the test when it fails, because front and back on an empty vector are
    // undefined.
    ASSERT_FALSE(targetHooks.empty());
    EXPECT_EQ(targetHooks.front(), "Enter:Zone");
    EXPECT_EQ(targetHooks.back(), "Enter:Shot") << "the target heard the shot arrive, then nothing more";
    EXPECT_EQ(std::count(targetHooks.begin(), targetHooks.end(), "Enter:Shot"), 1);
    // Searching backwards from position 0 can only match at the very start, so this asks whether
    // the entry begins with "Exit".
    for (const auto& h : targetHooks) EXPECT_EQ(h.rfind("Exit", 0), std::string::npos) << h;
    Steps(10);
    EXPECT_EQ(zoneLog->Count("Exit", true), 2);
    EXPECT_EQ(physics.stats().pairs, 0);
}

TEST_F(PhysicsTest, TriggerRidingOnABodyReportsOthersButNotItsOwnBody) {
    eng::GameObject* carrier = DynamicBox("Carrier", Vec3(-3, 0, 0), Vec3(0.4f));
    auto* rb = carrier->GetComponent<eng::Rigidbody>();
    rb->SetUseGravity(false);
    rb->SetVelocity(Vec3(5, 0, 0));
    // The sensor has no Rigidbody, so it belongs to the carrier's body. Its sphere encloses the
    // whole cross-section of the carrier, and would report it constantly if shapes of one body
    // were paired with each other.
    eng::GameObject* sensor = world().CreateGameObject("Sensor", &carrier->transform());
    auto* s = sensor->AddComponent<eng::SphereCollider>();
    s->SetRadius(0.5f);
    s->SetTrigger(true);
    auto* sensorLog = sensor->AddComponent<Recorder>();
    auto* carrierLog = carrier->AddComponent<Recorder>();
    // The post covers z from 0.4 to 0.6. The sensor reaches 0.5 and overlaps it, while the
    // carrier's box ends at 0.2.
    StaticBox("Post", Vec3(0, 0, 0.5f), Vec3(0.2f));  // beside the path: only the sensor reaches it
    Steps(90);
    EXPECT_EQ(sensorLog->Sequence(), "Enter Stay+ Exit");
    for (auto& e : sensorLog->log) EXPECT_EQ(e.other, "Post");
    EXPECT_EQ(carrierLog->Sequence(), "Enter Stay+ Exit") << "the carrier hears its trigger's events";
    // Passing false selects the contact entries, which are logged apart from the trigger ones.
    EXPECT_EQ(carrierLog->Sequence(false), "") << "the carrier itself never touched the post";
}

}  // namespace
}  // namespace physics_test
