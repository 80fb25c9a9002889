// Components reach their bodies and joints through handles: whichever side goes first, the other finds
// none, never a freed record or a record that took the freed one's place.
#include <gtest/gtest.h>

#include "PhysicsTestSupport.h"
#include "engine/core/Log.h"
#include "engine/physics/SlotPool.h"

namespace {

using physics_test::PhysicsTest;

// Takes bodies, colliders, joints and whole worlds away from the components that refer to them,
// then checks that the components find nothing or fall back on their own values. It starts with
// the slot pool, where an index paired with a generation tells a freed record from its successor.
// The later tests repeat that idea through the engine: connect with a step, remove one side, use
// the other, and where possible attach a new partner. Rays and counters confirm that the physics
// world itself agrees with what the components report.
TEST(PhysicsSlotPoolTest, AFreedSlotIsReusedUnderANewGenerationAndItsOldReferenceFindsNothing) {
    eng::detail::SlotPool<int> pool;
    const eng::detail::SlotRef first = pool.Add();
    *pool.Get(first) = 7;
    // A second live slot, there to show that misuse of the first reference doesn't harm its
    // neighbour.
    const eng::detail::SlotRef other = pool.Add();
    pool.Free(first);
    EXPECT_EQ(pool.Get(first), nullptr);
    pool.Free(first);  // a stale reference frees nothing: `other` stays
    ASSERT_NE(pool.Get(other), nullptr);

    const eng::detail::SlotRef reused = pool.Add();
    // The index alone can't tell the two records apart; the new generation is what makes the old
    // reference miss.
    EXPECT_EQ(reused.index, first.index);
    EXPECT_NE(reused.generation, first.generation);
    ASSERT_NE(pool.Get(reused), nullptr);
    // The old record held 7, so a leftover value would show up here.
    EXPECT_EQ(*pool.Get(reused), 0) << "a reused slot starts with a fresh record";
    EXPECT_EQ(pool.Get(first), nullptr);
    EXPECT_EQ(pool.Get(eng::detail::SlotRef{}), nullptr);
    // Three calls to Add needed two slots, because the last one filled the freed place.
    EXPECT_EQ(pool.slots(), 2u);
}

TEST_F(PhysicsTest, ColliderDestroyedWhileItsBodyLivesLeavesTheBodyAndCanJoinItAgain) {
    StaticBox("Floor", eng::Vec3(0, -0.5f, 0), eng::Vec3(20, 1, 20));
    eng::GameObject* crate = DynamicBox("Crate", eng::Vec3(0, 3, 0), eng::Vec3(1));
    auto* body = crate->GetComponent<eng::Rigidbody>();
    eng::GameObject* handle = world().CreateGameObject("Handle");
    // The child has no Rigidbody, so its sphere becomes part of the crate's body, 2 m to the side.
    handle->transform().SetParent(&crate->transform(), false);
    handle->transform().SetLocalPosition(eng::Vec3(2, 0, 0));
    handle->AddComponent<eng::SphereCollider>()->SetRadius(0.5f);
    Steps(1);
    // Casts down from y = 10 at the child's x, reaching y = -10. It meets the sphere while that
    // exists and the floor once it is gone.
    const auto throughHandle = [&] { return physics.Raycast(eng::Vec3(2, 10, 0), -eng::kUp, 20); };
    ASSERT_TRUE(throughHandle());
    ASSERT_EQ(throughHandle()->rigidbody, body);

    // Destroys the component alone. The child object stays and takes a new collider further down.
    world().Destroy(handle->GetComponent<eng::SphereCollider>());
    // The fall from y = 3 to rest at 0.5 takes about 0.7 s, well within these 1.2 s.
    Steps(60);
    auto hit = throughHandle();
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider->gameObject().name(), "Floor") << "the destroyed shape left the compound";
    hit = physics.Raycast(eng::Vec3(0, 10, 0), -eng::kUp, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->rigidbody, body);
    EXPECT_NEAR(crate->transform().position().y, 0.5f, 0.05f) << "the body kept falling and came to rest";

    // The crate is at rest by now, so joining must also work on a body that isn't moving.
    handle->AddComponent<eng::SphereCollider>()->SetRadius(0.5f);
    Steps(1);
    hit = throughHandle();
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->rigidbody, body) << "a new collider joins the same body";
}

TEST_F(PhysicsTest, RigidbodyDestroyedUnderItsCollidersLeavesThemStaticAndStillEditable) {
    eng::GameObject* crate = DynamicBox("Crate", eng::Vec3(0, 5, 0), eng::Vec3(1));
    eng::GameObject* lid = world().CreateGameObject("Lid");
    lid->transform().SetParent(&crate->transform(), false);
    lid->transform().SetLocalPosition(eng::Vec3(3, 0, 0));
    // The box keeps its default size; the ray below finds its top half a metre above its centre.
    auto* lidBox = lid->AddComponent<eng::BoxCollider>();
    Steps(10);
    world().Destroy(crate->GetComponent<eng::Rigidbody>());
    Steps(1);
    // Read after the step that follows the removal, so motion from before it doesn't count.
    const float y = crate->transform().position().y;
    Steps(30);
    EXPECT_FLOAT_EQ(crate->transform().position().y, y) << "without its body the crate no longer falls";

    auto hit = physics.Raycast(eng::Vec3(3, 10, 0), -eng::kUp, 20);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, lidBox);
    // The lid lost a body it merely shared through its parent, and must not go on reporting the
    // destroyed Rigidbody.
    EXPECT_EQ(hit->rigidbody, nullptr);
    EXPECT_NEAR(hit->point.y, y + 0.5f, 1e-3f);

    // Edits made after the body is gone have to reach the static shapes. The lid's top moves to y
    // - 2 + 0.5 = y - 1.5, and the crate's to y + 1.
    lidBox->SetCenter(eng::Vec3(0, -2, 0));
    crate->GetComponent<eng::BoxCollider>()->SetSize(eng::Vec3(2));
    Steps(1);
    hit = physics.Raycast(eng::Vec3(3, 10, 0), -eng::kUp, 20);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, y - 1.5f, 1e-3f) << "the static lid was rebuilt with its new centre";
    hit = physics.Raycast(eng::Vec3(0, 10, 0), -eng::kUp, 20);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->point.y, y + 1.0f, 1e-3f);
}

TEST_F(PhysicsTest, RigidbodyLeavingThenANewOneTakingItsSlotsIsNotReachedThroughTheOldOne) {
    eng::GameObject* first = DynamicBox("First", eng::Vec3(0, 10, 0), eng::Vec3(1));
    auto* gone = first->GetComponent<eng::Rigidbody>();
    Steps(1);
    // Disabling gives up the body but keeps the component, so `gone` is left with an outdated
    // handle while the second box is added and can take the freed slots.
    gone->SetEnabled(false);
    eng::GameObject* second = DynamicBox("Second", eng::Vec3(5, 10, 0), eng::Vec3(1));
    auto* taker = second->GetComponent<eng::Rigidbody>();
    Steps(1);

    // If these calls went through the old handle, they would throw the second box upwards, spin it
    // or put it to sleep. The checks on `taker` cover each of those.
    gone->SetVelocity(eng::Vec3(0, 50, 0));
    gone->AddForce(eng::Vec3(0, 10, 0), eng::ForceMode::Impulse);
    gone->AddTorque(eng::Vec3(0, 0, 9), eng::ForceMode::VelocityChange);
    gone->Sleep();
    // 50 from SetVelocity plus an impulse of 10 at mass 1 gives 60. No gravity is applied, as no
    // body is being simulated.
    EXPECT_EQ(gone->velocity(), eng::Vec3(0, 60, 0)) << "a body-less Rigidbody keeps its own motion";
    EXPECT_LT(taker->velocity().y, 0.0f);
    EXPECT_EQ(taker->angularVelocity(), eng::Vec3(0));
    EXPECT_FALSE(taker->IsSleeping());
    const float before = second->transform().position().y;
    Steps(1);
    EXPECT_LT(second->transform().position().y, before) << "the new body still falls";

    gone->WakeUp();
    gone->SetEnabled(true);
    Steps(1);
    // The stored 60 loses about 0.2 to gravity in one step, so anything above 50 shows that it was
    // carried over.
    EXPECT_GT(gone->velocity().y, 50.0f) << "the Rigidbody's own motion goes into its new body";
    EXPECT_LT(taker->velocity().y, 0.0f);
}

TEST_F(PhysicsTest, JointLosingItsBodyReadsUnconnectedAndReconnectsWithIt) {
    eng::GameObject* door = DynamicBox("Door", eng::Vec3(0, 2, 0), eng::Vec3(1, 2, 0.1f));
    auto* hinge = door->AddComponent<eng::HingeJoint>();
    hinge->SetAxis(eng::kUp);
    Steps(1);
    // No connected body was set, so the hinge holds the door to the world and still counts as
    // connected.
    ASSERT_TRUE(hinge->connected());

    auto* body = door->GetComponent<eng::Rigidbody>();
    body->SetEnabled(false);
    // Checked before another step runs: the joint has to notice the loss at once, not at the next
    // update.
    EXPECT_FALSE(hinge->connected());
    Steps(1);
    EXPECT_FALSE(hinge->connected());
    // The hinge itself isn't touched. Getting its body back is enough for the next step to connect
    // it again.
    body->SetEnabled(true);
    Steps(1);
    EXPECT_TRUE(hinge->connected());
}

// Asks the world a question from its exit hook, which brings the world's bodies up to date first.
class RaycastOnExit : public eng::Component {
public:
    int exits = 0;
    // The ray's result is ignored. What matters is that the query enters the world again while it
    // is still handing out exits.
    void OnTriggerExit(eng::Collider&) override {
        ++exits;
        eng::PhysicsWorld::Current()->Raycast(eng::Vec3(0, 10, 0), -eng::kUp, 20);
    }
};

TEST_F(PhysicsTest, QueryFromAnExitHookWhileATriggerIsDestroyedOnItsOwnLeavesNoBodyBehind) {
    eng::GameObject* zone = StaticBox("Zone", eng::Vec3(0), eng::Vec3(4), 0, true);
    auto* zoneLog = zone->AddComponent<physics_test::Recorder>();
    eng::GameObject* guest = DynamicSphere("Guest", eng::Vec3(0.5f, 0, 0), 0.2f);
    // Without gravity the guest stays inside the zone, so an exit can come only from the zone
    // being destroyed.
    guest->GetComponent<eng::Rigidbody>()->SetUseGravity(false);
    auto* asker = guest->AddComponent<RaycastOnExit>();
    Steps(5);
    ASSERT_EQ(zoneLog->Sequence(), "Enter Stay+");

    // The trigger's body goes while the exits are delivered (the query rebuilds the structure).
    world().Destroy(zone->GetComponent<eng::Collider>());
    Steps(5);
    // The nested query must not deliver the same exit twice.
    EXPECT_EQ(asker->exits, 1);
    EXPECT_EQ(zoneLog->Sequence(), "Enter Stay+ Exit");
    // Neither a pair nor the trigger's body may survive. A query that rebuilt the zone during its
    // own removal would leave a second body here.
    EXPECT_EQ(physics.stats().pairs, 0);
    EXPECT_EQ(physics.stats().bodies, 1) << "the guest's alone";
    EXPECT_TRUE(physics.CheckSphere(eng::Vec3(0.5f, 0, 0), 0.1f));
}

// Components registered with a world made on its own, as one that goes before them would be.
class WorldTornDownTest : public testing_support::EngineTest {};

TEST_F(WorldTornDownTest, ComponentsOutlivingTheirWorldFindNothingAndLeaveSafely) {
    eng::log::Capture capture;  // the engine has no physics module: each component warns once
    eng::GameObject* frame = world().CreateGameObject("Frame");
    auto* frameBox = frame->AddComponent<eng::BoxCollider>();
    auto* frameBody = frame->AddComponent<eng::Rigidbody>();
    frameBody->SetKinematic(true);
    eng::GameObject* door = world().CreateGameObject("Door");
    door->transform().SetPosition(eng::Vec3(1, 0, 0));
    auto* doorBox = door->AddComponent<eng::BoxCollider>();
    auto* doorBody = door->AddComponent<eng::Rigidbody>();
    auto* hinge = door->AddComponent<eng::HingeJoint>();
    hinge->SetConnectedBody(frameBody);
    // Two colliders, two bodies and one hinge make five.
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 5u);

    // Owned by the test and not by the engine, so it can be destroyed while the components are
    // still alive.
    auto physics = std::make_unique<eng::PhysicsWorld>();
    for (eng::Collider* c : {static_cast<eng::Collider*>(frameBox), static_cast<eng::Collider*>(doorBox)})
        physics->Register(*c);
    physics->Register(*frameBody);
    physics->Register(*doorBody);
    physics->Register(*hinge);
    // The engine doesn't know this world, so the test has to drive its steps by hand.
    physics->PhysicsStep(time().fixedDeltaTime());
    ASSERT_TRUE(hinge->connected());
    doorBody->SetVelocity(eng::Vec3(0, 0, 2));
    physics->PhysicsStep(time().fixedDeltaTime());
    EXPECT_NEAR(doorBody->velocity().z, 0.0f, 1e-3f) << "the body answers: the hinge holds it to the frame";

    // From here on, every handle held by the components refers to a world that no longer exists.
    physics.reset();
    EXPECT_FALSE(hinge->connected());
    // The solver had brought the speed to about 0. Reading the 2 set earlier shows that the value
    // comes from the component, not from a leftover body.
    EXPECT_EQ(doorBody->velocity(), eng::Vec3(0, 0, 2)) << "no body any more: the Rigidbody's own value";
    doorBody->SetVelocity(eng::Vec3(3, 0, 0));
    doorBody->AddForce(eng::Vec3(0, 1, 0), eng::ForceMode::VelocityChange);
    EXPECT_EQ(doorBody->velocity(), eng::Vec3(3, 1, 0));
    EXPECT_EQ(doorBody->position(), door->transform().position());
    EXPECT_FALSE(doorBody->teleportPending());
    // These setters have no result to check. They would normally pass the change on to a body,
    // shape or joint, and here must simply do without one.
    doorBody->SetMass(4.0f);
    doorBody->SetDrag(1.0f);
    doorBox->SetCenter(eng::Vec3(0, 1, 0));
    hinge->SetAnchor(eng::Vec3(0.5f, 0, 0));
    frameBody->MovePosition(eng::Vec3(0, 1, 0));
    EXPECT_EQ(frame->transform().position(), eng::Vec3(0, 1, 0)) << "without a body a move is a teleport";

    // Destruction makes each component leave a world that is already gone. The frame that follows
    // lets it finish before the warnings are counted again.
    world().Destroy(door);
    world().Destroy(frame);
    Frames(1);
    EXPECT_EQ(capture.Count(eng::log::Level::Warning), 5u);
}

}  // namespace
