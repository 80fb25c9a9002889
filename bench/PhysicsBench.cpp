// One physics step of a level-sized world through the engine, against the same world in plain Bullet.
//
// The level: a closed 40 x 40 m arena (floor, ceiling, four walls) with 134 static pillars, 40 dynamic
// spheres that bounce around it for ever (no gravity, no friction, full bounce, never asleep) and 20 static
// trigger boxes on their paths, each with a component that counts its hooks, as do the spheres. So every
// step has contacts and trigger pairs entering, staying and leaving.
//   PhysicsStep_Engine     one engine frame of exactly one 0.02 s step: transform sync, Bullet's step,
//                          write-back of 40 transforms, the pair diff and the hook calls.
//   PhysicsStep_RawBullet  the same bodies in a bare btDiscreteDynamicsWorld, one stepSimulation.
//   Raycast_10000          10 000 rays through PhysicsWorld::Raycast in the engine's level.
// The engine's step should stay within 1.3x of the raw one.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/Random.h"
#include "engine/physics/BulletBaseline.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace {

using eng::BaselineBody;
using eng::Vec3;

std::vector<BaselineBody> Level() {
    eng::Random& rng = eng::Random::Shared();
    rng.Seed(1234);
    std::vector<BaselineBody> out;
    auto wall = [&](Vec3 pos, Vec3 size) {
        BaselineBody b;
        b.position = pos;
        b.size = size;
        b.friction = 0.0f;
        b.bounciness = 1.0f;
        out.push_back(b);
    };
    wall(Vec3(0, -0.5f, 0), Vec3(40, 1, 40));
    wall(Vec3(0, 6.5f, 0), Vec3(40, 1, 40));
    wall(Vec3(-20.5f, 3, 0), Vec3(1, 6, 40));
    wall(Vec3(20.5f, 3, 0), Vec3(1, 6, 40));
    wall(Vec3(0, 3, -20.5f), Vec3(40, 6, 1));
    wall(Vec3(0, 3, 20.5f), Vec3(40, 6, 1));
    for (int i = 0; i < 134; ++i) {
        const float x = -17.0f + static_cast<float>(i % 12) * 3.1f;
        const float z = -17.0f + static_cast<float>(i / 12) * 3.1f;
        const float h = 1.0f + static_cast<float>(i % 3);
        wall(Vec3(x, 0.5f * h, z), Vec3(0.6f, h, 0.6f));
    }
    for (int i = 0; i < 20; ++i) {
        BaselineBody t;
        t.trigger = true;
        t.position =
            Vec3(-15.0f + static_cast<float>(i % 5) * 7.5f, 1.5f, -12.0f + static_cast<float>(i / 5) * 8.0f);
        t.size = Vec3(2.0f, 3.0f, 2.0f);
        out.push_back(t);
    }
    for (int i = 0; i < 40; ++i) {
        BaselineBody s;
        s.shape = BaselineBody::Shape::Sphere;
        s.size = Vec3(0.3f);
        s.dynamic = true;
        s.gravity = false;
        s.friction = 0.0f;
        s.bounciness = 1.0f;
        s.position = Vec3(-16.0f + static_cast<float>(i % 8) * 4.3f, 1.0f + static_cast<float>(i % 4),
                          -15.0f + static_cast<float>(i / 8) * 6.5f);
        const Vec3 r(rng.Range(-1.0f, 1.0f), rng.Range(-0.3f, 0.3f), rng.Range(-1.0f, 1.0f));
        const Vec3 dir = glm::normalize(r + Vec3(0.01f));
        s.velocity = dir * 6.0f;
        out.push_back(s);
    }
    return out;
}

class HookCounter : public eng::Component {
public:
    int count = 0;
    void OnTriggerEnter(eng::Collider&) override { ++count; }
    void OnTriggerStay(eng::Collider&) override { ++count; }
    void OnTriggerExit(eng::Collider&) override { ++count; }
    void OnCollisionEnter(const eng::Collision&) override { ++count; }
    void OnCollisionStay(const eng::Collision&) override { ++count; }
    void OnCollisionExit(const eng::Collision&) override { ++count; }
};

struct EngineLevel {
    eng::Engine engine{[] {
        eng::EngineOptions o;
        o.simulatedClock = true;
        o.simulatedFrameStep = 0.02;  // one physics step a frame
        return o;
    }()};
    eng::PhysicsWorld& physics = engine.AddModule<eng::PhysicsWorld>();
    std::vector<HookCounter*> counters;

    EngineLevel() {
        for (const BaselineBody& b : Level()) {
            eng::GameObject* g = engine.world().CreateGameObject("Piece");
            g->transform().SetPosition(b.position);
            eng::Collider* c = nullptr;
            if (b.shape == BaselineBody::Shape::Box) {
                auto* box = g->AddComponent<eng::BoxCollider>();
                box->SetSize(b.size);
                c = box;
            } else {
                auto* s = g->AddComponent<eng::SphereCollider>();
                s->SetRadius(b.size.x);
                c = s;
            }
            c->SetTrigger(b.trigger);
            c->SetMaterial(eng::PhysicMaterial{b.friction, b.bounciness});
            if (b.dynamic) {
                auto* rb = g->AddComponent<eng::Rigidbody>();
                rb->SetUseGravity(b.gravity);
                rb->SetDrag(0.0f);
                rb->SetAngularDrag(0.0f);
                rb->SetSleepThreshold(0.0f);
                rb->SetVelocity(b.velocity);
            }
            if (b.dynamic || b.trigger) counters.push_back(g->AddComponent<HookCounter>());
        }
        engine.Tick();  // the first frame has no time in it: it builds the bodies
    }
};

void PhysicsStep_Engine(benchmark::State& state) {
    EngineLevel level;
    for (int i = 0; i < 50; ++i) level.engine.Tick();  // warm up past the first contacts
    const uint64_t before = level.physics.stats().steps;
    for (auto _ : state) level.engine.Tick();
    const auto stats = level.physics.stats();
    if (stats.steps - before != static_cast<uint64_t>(state.iterations()))
        state.SkipWithError("a frame did not take exactly one physics step");
    int hooks = 0;
    for (auto* c : level.counters) hooks += c->count;
    state.counters["bodies"] = stats.bodies;
    state.counters["pairs"] = stats.pairs;
    state.counters["hooks/step"] = static_cast<double>(hooks) / static_cast<double>(stats.steps);
}
BENCHMARK(PhysicsStep_Engine)->Unit(benchmark::kMicrosecond);

void PhysicsStep_RawBullet(benchmark::State& state) {
    eng::BulletBaseline world(Level(), eng::PhysicsSettings{});
    for (int i = 0; i < 51; ++i) world.Step(0.02f);
    for (auto _ : state) world.Step(0.02f);
    state.counters["bodies"] = world.objectCount();
    state.counters["pairs"] = world.touchingManifolds();
}
BENCHMARK(PhysicsStep_RawBullet)->Unit(benchmark::kMicrosecond);

void Raycast_10000(benchmark::State& state) {
    EngineLevel level;
    for (int i = 0; i < 50; ++i) level.engine.Tick();
    eng::Random& rng = eng::Random::Shared();
    rng.Seed(99);
    std::vector<std::pair<Vec3, Vec3>> rays;
    for (int i = 0; i < 10000; ++i) {
        const Vec3 o(rng.Range(-19.0f, 19.0f), rng.Range(0.2f, 5.8f), rng.Range(-19.0f, 19.0f));
        const Vec3 d(rng.Range(-1.0f, 1.0f), rng.Range(-0.5f, 0.5f), rng.Range(-1.0f, 1.0f));
        rays.emplace_back(o, d + Vec3(0.001f));
    }
    int hits = 0;
    for (auto _ : state) {
        hits = 0;
        for (auto& [o, d] : rays) hits += level.physics.Raycast(o, d, 30.0f) ? 1 : 0;
        benchmark::DoNotOptimize(hits);
    }
    state.counters["hit%"] = hits / 100.0;
    state.counters["per_ray"] = benchmark::Counter(static_cast<double>(state.iterations()) * 10000.0,
                                                   benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(Raycast_10000)->Unit(benchmark::kMillisecond);

}  // namespace
