// The voxel figure on the CPU: frame time of voxel targets animated by their animators, followed by their
// voxels (one skinned sample per 0.15 real seconds, one local-position write per voxel per frame), at about
// 2 000 voxels in all; without rendering (the game's own cost) and drawn through Mesa's llvmpipe at
// 360 x 640 (each voxel is a cube of its own: one draw call per voxel).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "core/GameShaders.h"
#include "effects/VoxelMeshGenerator.h"
#include "effects/VoxelSkinnedReader.h"
#include "effects/VoxelTarget.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace {

eng::Window* VoxelWindow() {
    static std::unique_ptr<eng::Window> window = [] {
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        eng::WindowOptions o;
        o.headless = true;
        o.width = 360;
        o.height = 640;
        return eng::Window::Create(o);
    }();
    return window.get();
}

// Figures side by side until they hold at least `voxels` voxels; returns how many they hold.
size_t BuildFigures(eng::Engine& engine, size_t voxels) {
    eng::World& w = engine.world();
    auto* cam = w.CreateGameObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<eng::Camera>();
    cam->transform().SetPosition({0, 1.5f, -5});
    cam->transform().LookAt(eng::Vec3(0, 1, 0));
    w.CreateGameObject("Sun")->AddComponent<eng::Light>()->transform().SetEulerAngles({50, -30, 0});
    size_t total = 0;
    std::vector<VoxelTarget*> targets;
    for (int i = 0; total < voxels && i < 32; ++i) {
        eng::GameObject* g = nullptr;
        {
            eng::World::CreationBatch batch(w);  // fields set before the target builds itself
            g = w.CreateGameObject("Figure");
            g->transform().SetPosition({static_cast<float>(i) * 1.0f - 1.0f, 0, 0});
            g->transform().SetEulerAngles({0, 180, 0});
            auto* t = g->AddComponent<VoxelTarget>();
            t->mergeFactor = 0.0f;  // one voxel per distinct vertex: the densest figure
            t->voxelSize = 0.03f;
        }
        engine.Tick();
        total += g->GetComponent<VoxelMeshGenerator>()->voxels.size();
    }
    return total;
}

void BM_VoxelFiguresAnimated(benchmark::State& state) {
    const bool draw = state.range(0) != 0;
    eng::EngineOptions eo;
    eo.simulatedClock = true;
    eng::Engine engine(eo);
    eng::Renderer* renderer = nullptr;
    if (draw) {
        eng::Window* window = VoxelWindow();
        if (!window) {
            state.SkipWithError("no offscreen GL context");
            return;
        }
        window->MakeCurrent();
        renderer = &engine.AddModule<eng::Renderer>(engine);
        if (!renderer->InitGraphics()) {
            state.SkipWithError("GL 3.3 unavailable");
            return;
        }
        renderer->SetDrawableSize(360, 640);
        RegisterGameShaders();
    }
    engine.AddModule<eng::PhysicsWorld>();
    engine.AddModule<eng::AnimationSystem>(engine);
    const size_t voxels = BuildFigures(engine, 2000);
    for (int i = 0; i < 10; ++i) engine.Tick();
    if (renderer) renderer->Finish();
    for (auto _ : state) {
        engine.Tick();
        if (renderer) renderer->Finish();
    }
    state.counters["voxels"] = static_cast<double>(voxels);
    int samples = 0;
    for (auto* r : engine.world().FindObjectsOfType<VoxelSkinnedReader>()) samples += r->samples;
    state.counters["samples"] = samples;
    if (renderer) {
        state.counters["draws"] = renderer->stats().drawCalls;
        renderer->ShutdownGraphics();
    }
}
BENCHMARK(BM_VoxelFiguresAnimated)
    ->ArgName("draw")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
