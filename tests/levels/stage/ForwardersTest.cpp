// The trigger and contact forwarders: every notification kind reaches the receivers wired in its list (with
// the other body's collider) and then the code listeners.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "levels/ColliderEvent.h"
#include "levels/OnCollisionHandler.h"
#include "levels/OnTriggerHandler.h"
#include "support/EngineTest.h"

namespace {

// A receiver wired by name: remembers whose collider it was handed.
class Recorder : public eng::Component {
public:
    // The pointers serve only to compare identity and are not dereferenced.
    std::vector<const eng::Collider*> heard;
    void Hear(eng::Collider& other) { heard.push_back(&other); }
};

// Each kind of notification has its own recorder, so one sent to the wrong list shows up as an
// entry in the wrong place. Tests wire the recorders by name through CallOn and then let physics
// raise the notifications.
class Forwarders : public testing_support::EngineTest {
protected:
    Recorder* enter = nullptr;
    Recorder* stay = nullptr;
    Recorder* exit = nullptr;

    void SetUp() override {
        engine.AddModule<eng::PhysicsWorld>();
        // The calls carry only a string, so the method has to be registered under exactly this
        // name before a handler can reach it.
        ColliderReceivers::Register("Recorder.Hear", &Recorder::Hear);
        enter = world().CreateGameObject("On enter")->AddComponent<Recorder>();
        stay = world().CreateGameObject("On stay")->AddComponent<Recorder>();
        exit = world().CreateGameObject("On exit")->AddComponent<Recorder>();
    }
    static ColliderCall CallOn(Recorder* r) { return ColliderCall{&r->gameObject(), "Recorder.Hear"}; }
    // Tests compare this count with the full size of the list. If both agree, no other collider
    // was handed over.
    static int CountOf(const Recorder* r, const eng::Collider* c) {
        int n = 0;
        for (const eng::Collider* h : r->heard) n += (h == c) ? 1 : 0;
        return n;
    }
};

TEST_F(Forwarders, ATriggerVolumeForwardsEnterStayAndExitOfABodyPassingThrough) {
    eng::GameObject* volume = world().CreateGameObject("Volume");
    volume->transform().SetPosition({0.0f, 0.0f, 5.0f});
    auto* box = volume->AddComponent<eng::BoxCollider>();
    // With its centre at z = 5 and a depth of 2 the volume spans z = 4 to 6. A sphere of radius
    // 0.4 overlaps it from about 3.6 to 6.4, which is 11 of the 41 positions visited, well above
    // the three stays asked for.
    box->SetSize({4.0f, 4.0f, 2.0f});
    box->SetTrigger(true);
    auto* handler = volume->AddComponent<OnTriggerHandler>();
    handler->onTriggerEnter.calls = {CallOn(enter)};
    handler->onTriggerStay.calls = {CallOn(stay)};
    handler->onTriggerExit.calls = {CallOn(exit)};
    int listenedEnter = 0;
    handler->onTriggerEnter.listeners.Subscribe([&](eng::Collider&) { ++listenedEnter; });

    eng::GameObject* runner = world().CreateGameObject("Runner");
    auto* body = runner->AddComponent<eng::Rigidbody>();
    body->SetKinematic(true);
    auto* sphere = runner->AddComponent<eng::SphereCollider>();
    sphere->SetRadius(0.4f);
    for (float z = 0.0f; z <= 10.0f; z += 0.25f) {
        // A kinematic body is not moved by forces, so the test drives it, with one frame after
        // each move to let physics see every position.
        body->MovePosition({0.0f, 0.0f, z});
        Frames(1);
    }
    EXPECT_EQ(CountOf(enter, sphere), 1);
    EXPECT_EQ(enter->heard.size(), 1u);
    EXPECT_GT(CountOf(stay, sphere), 3) << "every step inside the volume";
    EXPECT_EQ(stay->heard.size(), static_cast<size_t>(CountOf(stay, sphere)));
    EXPECT_EQ(CountOf(exit, sphere), 1);
    EXPECT_EQ(exit->heard.size(), 1u);
    EXPECT_EQ(listenedEnter, 1) << "code listeners hear the same entry";
}

TEST_F(Forwarders, AContactForwardsEnterStayAndExitWithTheOtherBodysCollider) {
    eng::GameObject* ground = world().CreateGameObject("Ground");
    ground->transform().SetPosition({0.0f, -0.5f, 0.0f});
    ground->AddComponent<eng::BoxCollider>()->SetSize({10.0f, 1.0f, 10.0f});
    auto* handler = ground->AddComponent<OnCollisionHandler>();
    handler->onCollisionEnter.calls = {CallOn(enter)};
    handler->onCollisionStay.calls = {CallOn(stay)};
    handler->onCollisionExit.calls = {CallOn(exit)};
    std::vector<const eng::Collider*> listened;
    // A code listener receives the whole collision, whereas a wired receiver gets only the
    // collider; both must name the same body.
    handler->onCollisionEnter.listeners.Subscribe(
        [&](const eng::Collision& c) { listened.push_back(c.collider); });

    eng::GameObject* crate = world().CreateGameObject("Crate");
    crate->transform().SetPosition({0.0f, 1.5f, 0.0f});
    auto* body = crate->AddComponent<eng::Rigidbody>();
    auto* cube = crate->AddComponent<eng::BoxCollider>();
    cube->SetSize(eng::Vec3{1.0f});
    // The ground's top is at y = 0 and the crate's underside starts at y = 1, so it falls one
    // unit. The loop stops at the first contact, and the limit turns a missing contact into a
    // failed assertion instead of an endless wait.
    for (int i = 0; i < 90 && enter->heard.empty(); ++i) Frames(1);
    ASSERT_EQ(enter->heard.size(), 1u) << "the crate lands";
    EXPECT_EQ(enter->heard[0], cube);
    EXPECT_EQ(listened, (std::vector<const eng::Collider*>{cube}));
    Frames(20);
    EXPECT_GT(CountOf(stay, cube), 3) << "resting on the ground";
    EXPECT_TRUE(exit->heard.empty());

    // The jump ends the contact at once. Five frames are too few to fall back from this height, so
    // the single entry counted below stays the only one.
    body->SetPosition({0.0f, 20.0f, 0.0f});  // lifted off
    Frames(5);
    EXPECT_EQ(CountOf(exit, cube), 1);
    EXPECT_EQ(enter->heard.size(), 1u);
}

}  // namespace
