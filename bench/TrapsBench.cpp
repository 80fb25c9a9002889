// The heaviest moment of a level: an area just after a chain of three blasts, with 200 loose pieces and
// shards in flight (120 crate and barrel pieces, 80 glass shards) and the bones of three thrown ragdolls
// (11 each), inside a room of floor, walls and a walled pen. The bodies sit on the game's own layers from
// assets/settings/physics.json: pieces and shards on "Effects" (they hit the floor, the walls and bodies,
// not each other), bones on "Ragdoll", the room on "Floor" and "Wall".
//   BlastAftermath_PhysicsStep_Engine     one engine frame of exactly one 0.02 s step, as the game runs it:
//                                         transform sync, Bullet's step, write-back, pair diff, hooks.
//   BlastAftermath_PhysicsStep_RawBullet  the same bodies, the same layers, in a bare Bullet world.
//   BlastAftermath_Frame1280x720          one engine frame with the pieces drawn (lit, shadowed) at 1280x720
//                                         on whatever GL the machine has (llvmpipe here), finished on the
//                                         GPU: against the 16.7 ms of a 60 Hz frame.
// Each run of 60 steps (1.2 s of flight) starts again from the moment of the blasts, so the pieces are
// always in motion, never at rest. The bones are loose boxes here, without their joints, on both sides
// (the plain Bullet world has no joints). The engine's step should stay within 1.3x of the raw one.
// The pieces themselves are made once with their area (they are the prop's children, given a body when it
// breaks): nothing here is created per frame.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/GameShaders.h"
#include "engine/core/Random.h"
#include "engine/physics/BulletBaseline.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSettings.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"

namespace {

using eng::BaselineBody;
using eng::Vec3;

constexpr int kRunSteps = 60;
constexpr int kPieces = 120, kShards = 80, kRagdolls = 3, kBones = 11;

eng::PhysicsSettings GameSettings() {
    eng::PhysicsSettings s = eng::PhysicsSettings::LoadFromFile(eng::PhysicsSettings::DefaultPath());
    s.ApplyLayerNames();
    return s;
}

int Layer(const char* name) {
    const int l = eng::Layers::NameToLayer(name);
    return l >= 0 ? l : 0;
}

// The room and what flies in it, the moment the third blast has gone off.
std::vector<BaselineBody> Aftermath() {
    eng::Random& rng = eng::Random::Shared();
    rng.Seed(2027);
    std::vector<BaselineBody> out;
    auto fixed = [&](Vec3 pos, Vec3 size, const char* layer) {
        BaselineBody b;
        b.position = pos;
        b.size = size;
        b.layer = Layer(layer);
        out.push_back(b);
    };
    fixed(Vec3(0, -0.1f, -3), Vec3(16, 0.2f, 19), "Floor");
    fixed(Vec3(-1.5f, 2.5f, 6.5f), Vec3(13, 5, 0.5f), "Wall");
    fixed(Vec3(-8, 2.5f, -3), Vec3(0.5f, 5, 19), "Wall");
    fixed(Vec3(8, 2.5f, -3), Vec3(0.5f, 5, 19), "Wall");
    fixed(Vec3(-2.75f, 2, 1.5f), Vec3(4, 4, 0.5f), "Wall");  // the pen the blasts reached into
    fixed(Vec3(-4.5f, 2, 3.25f), Vec3(0.5f, 4, 3.5f), "Wall");
    fixed(Vec3(-1, 2, 3.25f), Vec3(0.5f, 4, 3.5f), "Wall");
    const Vec3 blasts[3] = {Vec3(2.8f, 0.5f, -3.0f), Vec3(0.0f, 0.5f, -1.0f), Vec3(-2.5f, 0.5f, 0.7f)};
    auto flying = [&](const Vec3& centre, Vec3 size, float mass, const char* layer) {
        BaselineBody b;
        b.dynamic = true;
        b.size = size;
        b.mass = mass;
        b.layer = Layer(layer);
        const Vec3 off(rng.Range(-1.0f, 1.0f), rng.Range(0.1f, 1.0f), rng.Range(-1.0f, 1.0f));
        b.position = centre + off * 0.8f;
        b.velocity = glm::normalize(off + Vec3(0, 0.5f, 0)) * rng.Range(3.0f, 10.0f);
        out.push_back(b);
    };
    for (int i = 0; i < kPieces; ++i) flying(blasts[i % 3], Vec3(0.48f), 1.0f, "Effects");
    for (int i = 0; i < kShards; ++i) flying(blasts[i % 3], Vec3(0.62f, 0.62f, 0.03f), 0.1f, "Effects");
    for (int r = 0; r < kRagdolls; ++r)
        for (int b = 0; b < kBones; ++b)
            flying(blasts[r] + Vec3(0, 0.6f, 0), Vec3(0.22f, 0.4f, 0.22f), 6.0f, "Ragdoll");
    return out;
}

struct EngineAftermath {
    eng::Engine engine{[] {
        eng::EngineOptions o;
        o.simulatedClock = true;
        o.simulatedFrameStep = 0.02;  // one physics step a frame
        return o;
    }()};
    eng::PhysicsWorld& physics = engine.AddModule<eng::PhysicsWorld>(GameSettings());
    uint64_t firstStep = 0;  // the steps taken while the bodies were built

    explicit EngineAftermath(bool draw = false) {
        const eng::MeshPtr box = eng::Mesh::Box();
        std::shared_ptr<eng::Material> wood, glass, stone;
        if (draw) {
            wood = std::make_shared<eng::Material>("Slowshot/Lit");
            wood->SetColor(eng::Color{0.71f, 0.54f, 0.31f, 1});
            glass = std::make_shared<eng::Material>("Slowshot/Lit");
            glass->SetColor(eng::Color{0.75f, 0.89f, 0.94f, 0.6f});
            stone = std::make_shared<eng::Material>("Slowshot/Lit");
            stone->SetColor(eng::Color{0.6f, 0.58f, 0.55f, 1});
        }
        for (const BaselineBody& b : Aftermath()) {
            eng::GameObject* g = engine.world().CreateGameObject("Piece");
            g->SetLayer(b.layer);
            g->transform().SetPosition(b.position);
            g->AddComponent<eng::BoxCollider>()->SetSize(b.size);
            if (b.dynamic) {
                auto* rb = g->AddComponent<eng::Rigidbody>();
                rb->SetMass(b.mass);
                rb->SetVelocity(b.velocity);
            }
            if (draw) {
                // A unit cube scaled to the body, in a child so the collider keeps its own size.
                eng::GameObject* look = engine.world().CreateGameObject("Look", &g->transform());
                look->transform().SetLocalScale(b.size);
                look->AddComponent<eng::MeshFilter>()->mesh = box;
                look->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(
                    !b.dynamic ? stone : (b.size.z < 0.05f ? glass : wood));
            }
        }
        engine.Tick();  // the first frame has no time in it: it builds the bodies
        firstStep = physics.stats().steps;
    }
    uint64_t stepsTaken() const { return physics.stats().steps - firstStep; }
};

void BlastAftermath_PhysicsStep_Engine(benchmark::State& state) {
    std::unique_ptr<EngineAftermath> level;
    int steps = kRunSteps;
    uint64_t taken = 0;
    for (auto _ : state) {
        if (steps == kRunSteps) {
            state.PauseTiming();
            if (level) taken += level->stepsTaken();
            level = std::make_unique<EngineAftermath>();
            steps = 0;
            state.ResumeTiming();
        }
        level->engine.Tick();
        ++steps;
    }
    if (level) taken += level->stepsTaken();
    if (taken != static_cast<uint64_t>(state.iterations()))
        state.SkipWithError("a frame did not take exactly one physics step");
    if (level) {
        state.counters["bodies"] = level->physics.stats().bodies;
        state.counters["pairs"] = level->physics.stats().pairs;
    }
}
BENCHMARK(BlastAftermath_PhysicsStep_Engine)->Unit(benchmark::kMicrosecond);

void BlastAftermath_PhysicsStep_RawBullet(benchmark::State& state) {
    const eng::PhysicsSettings settings = GameSettings();
    const std::vector<BaselineBody> bodies = Aftermath();
    std::unique_ptr<eng::BulletBaseline> world;
    int steps = kRunSteps;
    for (auto _ : state) {
        if (steps == kRunSteps) {
            state.PauseTiming();
            world = std::make_unique<eng::BulletBaseline>(bodies, settings);
            steps = 0;
            state.ResumeTiming();
        }
        world->Step(0.02f);
        ++steps;
    }
    if (world) {
        state.counters["bodies"] = world->objectCount();
        state.counters["pairs"] = world->touchingManifolds();
    }
}
BENCHMARK(BlastAftermath_PhysicsStep_RawBullet)->Unit(benchmark::kMicrosecond);

eng::Window* AftermathWindow() {
    static std::unique_ptr<eng::Window> window = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        eng::WindowOptions o;
        o.headless = true;
        o.width = 1280;
        o.height = 720;
        return eng::Window::Create(o);
    }();
    return window.get();
}

void BlastAftermath_Frame1280x720(benchmark::State& state) {
    eng::Window* window = AftermathWindow();
    if (!window) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    window->MakeCurrent();
    RegisterGameShaders();  // the game's lit look, as the game draws it
    std::unique_ptr<EngineAftermath> level;
    eng::Renderer* renderer = nullptr;
    int steps = kRunSteps;
    auto build = [&] {
        if (renderer) renderer->ShutdownGraphics();
        level = std::make_unique<EngineAftermath>(true);
        renderer = &level->engine.AddModule<eng::Renderer>(level->engine);
        if (!renderer->InitGraphics()) return false;
        renderer->SetDrawableSize(1280, 720);
        eng::World& w = level->engine.world();
        auto* cam = w.CreateGameObject("Main Camera");
        cam->SetTag("MainCamera");
        cam->AddComponent<eng::Camera>();
        cam->transform().SetPosition({0, 6, -12});
        cam->transform().LookAt(Vec3(0, 0.5f, 1));
        w.CreateGameObject("Sun")->AddComponent<eng::Light>()->transform().SetEulerAngles({50, -30, 0});
        for (int i = 0; i < 3; ++i) level->engine.Tick();  // compile shaders, upload meshes
        renderer->Finish();
        return true;
    };
    for (auto _ : state) {
        if (steps == kRunSteps) {
            state.PauseTiming();
            const bool ok = build();
            steps = 0;
            state.ResumeTiming();
            if (!ok) {
                state.SkipWithError("GL 3.3 unavailable");
                break;
            }
        }
        level->engine.Tick();
        renderer->Finish();
        ++steps;
    }
    if (renderer) {
        state.counters["draws"] = renderer->stats().drawCalls;
        renderer->ShutdownGraphics();
    }
}
BENCHMARK(BlastAftermath_Frame1280x720)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
