/*
 * Gives every physics test an engine with a PhysicsWorld module, one-call builders for static and
 * dynamic objects, and a component that logs the hooks it receives. A test builds its objects,
 * attaches a Recorder where it wants to listen, calls Steps to tick the engine, and then reads the
 * log back through Sequence or Count. Recorder and Steps share the step counter in the physics
 * stats: one stamps entries with it, the other uses it to decide when to stop.
 */
#pragma once
// Small helpers for the physics tests: an engine with a PhysicsWorld, shape-making shortcuts and a
// component that records the trigger and contact hooks it receives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "support/EngineTest.h"

namespace physics_test {

// Records every trigger/contact hook as "Enter:<other object>" etc., with the step it came in.
class Recorder : public eng::Component {
public:
    // Add fills this by position, so the field order here has to match its push_back.
    struct Entry {
        std::string kind;  // "Enter", "Stay", "Exit"
        bool trigger;
        std::string other;  // the other collider's object
        uint64_t step;
        eng::Collision collision;  // contacts only
    };
    std::vector<Entry> log;

    void OnTriggerEnter(eng::Collider& o) override { Add("Enter", true, o); }
    void OnTriggerStay(eng::Collider& o) override { Add("Stay", true, o); }
    void OnTriggerExit(eng::Collider& o) override { Add("Exit", true, o); }
    void OnCollisionEnter(const eng::Collision& c) override { Add("Enter", false, *c.collider, &c); }
    void OnCollisionStay(const eng::Collision& c) override { Add("Stay", false, *c.collider, &c); }
    void OnCollisionExit(const eng::Collision& c) override { Add("Exit", false, *c.collider, &c); }

    // The kinds in order with runs of Stay folded into "Stay+": "Enter Stay+ Exit".
    std::string Sequence(bool triggers = true) const {
        std::string out;
        std::string last;
        // Entries of the other sort are skipped before last is updated, so a contact between two
        // trigger Stays does not split their run. Only Stay folds: two Enters in a row stay
        // visible as "Enter Enter". The other object is not compared, so Stays from two different
        // guests merge into one "Stay+".
        for (const Entry& e : log) {
            if (e.trigger != triggers) continue;
            const std::string k = e.kind == "Stay" ? "Stay+" : e.kind;
            if (k == "Stay+" && last == "Stay+") continue;
            if (!out.empty()) out += ' ';
            out += k;
            last = k;
        }
        return out;
    }
    int Count(const std::string& kind, bool trigger) const {
        int n = 0;
        for (const Entry& e : log) n += (e.kind == kind && e.trigger == trigger) ? 1 : 0;
        return n;
    }

private:
    void Add(const char* kind, bool trigger, eng::Collider& other, const eng::Collision* c = nullptr) {
        auto* pw = eng::PhysicsWorld::Current();
        // The name is kept as a string, so the entry can still be read after the other object has
        // been destroyed.
        log.push_back({kind, trigger, other.gameObject().name(), pw ? pw->stats().steps : 0,
                       c ? *c : eng::Collision{}});
    }
};

class PhysicsTest : public testing_support::EngineTest {
protected:
    eng::PhysicsWorld& physics = engine.AddModule<eng::PhysicsWorld>();

    eng::GameObject* Object(const std::string& name, const eng::Vec3& pos, int layer = 0) {
        eng::GameObject* g = world().CreateGameObject(name);
        g->transform().SetPosition(pos);
        g->SetLayer(layer);
        return g;
    }
    // Static because no Rigidbody is added; a test that adds one afterwards turns the box into a
    // moving body.
    eng::GameObject* StaticBox(const std::string& name, const eng::Vec3& pos, const eng::Vec3& size,
                               int layer = 0, bool trigger = false) {
        eng::GameObject* g = Object(name, pos, layer);
        auto* b = g->AddComponent<eng::BoxCollider>();
        b->SetSize(size);
        b->SetTrigger(trigger);
        return g;
    }
    eng::GameObject* DynamicSphere(const std::string& name, const eng::Vec3& pos, float radius,
                                   int layer = 0) {
        eng::GameObject* g = Object(name, pos, layer);
        g->AddComponent<eng::SphereCollider>()->SetRadius(radius);
        g->AddComponent<eng::Rigidbody>();
        return g;
    }
    eng::GameObject* DynamicBox(const std::string& name, const eng::Vec3& pos, const eng::Vec3& size,
                                int layer = 0) {
        eng::GameObject* g = Object(name, pos, layer);
        g->AddComponent<eng::BoxCollider>()->SetSize(size);
        g->AddComponent<eng::Rigidbody>();
        return g;
    }
    // Runs frames until `n` more physics steps have happened.
    void Steps(int n) {
        const uint64_t target = physics.stats().steps + static_cast<uint64_t>(n);
        // One tick need not equal one step, so the loop watches the counter and the guard only
        // stops it hanging: Steps(1) gives up after 12 ticks. The check below wants equality, so
        // overshooting the target fails as well.
        for (int guard = 0; physics.stats().steps < target && guard < n * 4 + 8; ++guard) engine.Tick();
        ASSERT_EQ(physics.stats().steps, target) << "the engine stopped stepping physics";
    }
};

}  // namespace physics_test
