// Decal painting: one splat painted into a 512 x 512 colour map on the GPU (Mesa's llvmpipe through SDL's
// offscreen driver here), with the four padding draws and without, finished on the GPU each time; and the
// frame time of a small level (floor, walls, crates, lit, 360 x 640) with 200 bullet holes and splats
// painted into it, against the same level without marks.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "core/GameShaders.h"
#include "effects/BulletDecals.h"
#include "effects/DecalsManager.h"
#include "engine/core/Random.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace {

// Paints decals onto lit boxes and times either the painting or the frames that show them. One
// headless window, made on the first call and kept in a static, serves both benchmarks; a failed
// creation is kept too, so later calls also return null. Each benchmark builds its own engine
// through GlEngine, and Init has to succeed before the scene is filled with Block. Untimed ticks
// or paints followed by Finish then clear the set-up work off the GPU before the timed loop
// starts.
eng::Window* DecalsWindow() {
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

// Holds the engine and its renderer for one benchmark run. The options come from a lambda because
// the engine is built in its member initializer, before any constructor body could set them.
struct GlEngine {
    eng::Engine engine{[] {
        eng::EngineOptions eo;
        eo.simulatedClock = true;
        return eo;
    }()};
    // Null until Init has added the module; the destructor relies on that when Init stops at a
    // missing window.
    eng::Renderer* renderer = nullptr;

    // On false the run is already marked as skipped, so the caller has to return without filling
    // the world or entering the timed loop.
    bool Init(benchmark::State& state) {
        eng::Window* window = DecalsWindow();
        if (!window) {
            state.SkipWithError("no offscreen GL context");
            return false;
        }
        // GL calls act on the current context, so this has to come before InitGraphics.
        window->MakeCurrent();
        renderer = &engine.AddModule<eng::Renderer>(engine);
        if (!renderer->InitGraphics()) {
            state.SkipWithError("GL 3.3 unavailable");
            return false;
        }
        renderer->SetDrawableSize(360, 640);
        RegisterGameShaders();
        return true;
    }
    // The destructor body runs before the engine member is destroyed, so the renderer module is
    // still alive here, and the static window still holds the GL context.
    ~GlEngine() {
        if (renderer) renderer->ShutdownGraphics();
    }
};

// Every call makes its own material, so a colour belongs to one block only. The returned renderer
// is what the decals are painted on.
eng::MeshRenderer* Block(eng::World& w, const char* name, eng::Vec3 at, eng::Vec3 scale, eng::Color c) {
    auto* g = w.CreateGameObject(name);
    g->transform().SetPosition(at);
    g->transform().SetLocalScale(scale);
    g->AddComponent<eng::MeshFilter>()->mesh = eng::Mesh::Box();
    auto* r = g->AddComponent<eng::MeshRenderer>();
    auto m = std::make_shared<eng::Material>("Slowshot/Lit");
    m->SetColor(c);
    r->SetSharedMaterial(m);
    return r;
}

void BM_SplatOn512Map(benchmark::State& state) {
    GlEngine gl;
    if (!gl.Init(state)) return;
    eng::World& w = gl.engine.world();
    auto* manager = w.CreateGameObject("Decals")->AddComponent<DecalsManager>();
    // A cube whose half-diagonal is 2: a 512 x 512 map at 256 texels a metre.
    eng::MeshRenderer* wall =
        Block(w, "Wall", {0, 0, 0}, eng::Vec3(4.0f / std::sqrt(3.0f)), {0.8f, 0.8f, 0.8f, 1});
    gl.engine.Tick();
    const bool padding = state.range(0) != 0;
    const eng::ImagePtr splat = BulletDecals::SplatImage();
    // The cube's half side is 2 / sqrt(3), about 1.155, so its -z face lies at z = -1.155 and the
    // point at z = -2 sits about 0.845 in front of it.
    const auto paint = [&] {
        return manager->RenderDecal(*wall, splat, {0.2f, 0.1f, -2.0f}, eng::kIdentity,
                                    {0.5f, 0.02f, 0.05f, 1}, {0.6f, 0.6f}, 4.0f, padding, true, false);
    };
    const eng::ImagePtr map = paint();  // the map, its layout and the program, made once
    // Waits for the first paint, so that its GPU work does not run into the first timed iteration.
    gl.renderer->Finish();
    for (auto _ : state) {
        paint();
        gl.renderer->Finish();
    }
    // Reports 0 when the first paint gave back no map.
    state.counters["side"] = map ? map->width : 0;
}
BENCHMARK(BM_SplatOn512Map)->ArgName("padding")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LevelFrameWithDecals(benchmark::State& state) {
    GlEngine gl;
    if (!gl.Init(state)) return;
    eng::World& w = gl.engine.world();
    auto* camObj = w.CreateGameObject("Main Camera");
    camObj->SetTag("MainCamera");
    camObj->AddComponent<eng::Camera>();
    camObj->transform().SetPosition({0, 5, -6});
    camObj->transform().LookAt(eng::Vec3(0, 1, 8));
    w.CreateGameObject("Sun")->AddComponent<eng::Light>()->transform().SetEulerAngles({50, -30, 0});
    auto* decals = w.CreateGameObject("Decals");
    auto* manager = decals->AddComponent<DecalsManager>();
    manager->texelsPerMeter = 64;  // as the game scene sets it
    auto* marks = decals->AddComponent<BulletDecals>();
    // The order matters: the paint loop below takes the floor as index 0 and the back wall as
    // index 1.
    std::vector<eng::MeshRenderer*> surfaces = {
        Block(w, "Floor", {0, -0.1f, 8}, {20, 0.2f, 24}, {0.72f, 0.7f, 0.64f, 1}),
        Block(w, "Back Wall", {0, 2.5f, 18}, {20, 5, 0.5f}, {0.84f, 0.8f, 0.75f, 1}),
        Block(w, "Left Wall", {-8, 1, 8}, {0.5f, 2, 20}, {0.6f, 0.6f, 0.62f, 1}),
        Block(w, "Right Wall", {8, 1, 8}, {0.5f, 2, 20}, {0.6f, 0.6f, 0.62f, 1})};
    // Four rows of five crates: i = 7 gives column 2 and row 1, so x = 0 and z = 7. A centre at y
    // = 0.6 with a side of 1.2 stands each crate on the floor's top, which is at y = 0.
    for (int i = 0; i < 20; ++i)
        surfaces.push_back(
            Block(w, "Crate",
                  {static_cast<float>(i % 5) * 3.0f - 6.0f, 0.6f, 4.0f + static_cast<float>(i / 5) * 3.0f},
                  eng::Vec3(1.2f), {0.7f, 0.5f, 0.3f, 1}));
    gl.engine.Tick();
    const int decalCount = static_cast<int>(state.range(0));
    // The fixed seed puts the marks at the same places in every run, which keeps the timings
    // comparable.
    eng::Random rng(11);
    for (int i = 0; i < decalCount; ++i) {
        // Holes and splats on the back wall and the floor, at places spread over the view.
        const bool onFloor = i % 2 == 0;
        eng::MeshRenderer* r = onFloor ? surfaces[0] : surfaces[1];
        // The points lie exactly on the painted faces: the floor's top is at -0.1 + 0.1 = 0 and
        // the back wall's near face at 18 - 0.25 = 17.75.
        const eng::Vec3 p = onFloor ? eng::Vec3(rng.Range(-7.0f, 7.0f), 0.0f, rng.Range(1.0f, 17.0f))
                                    : eng::Vec3(rng.Range(-7.0f, 7.0f), rng.Range(0.2f, 4.5f), 17.75f);
        const eng::Vec3 n = onFloor ? eng::Vec3(0, 1, 0) : eng::Vec3(0, 0, -1);
        // Since 2 and 3 share no factor, both surfaces get both kinds: i = 0 is a floor splat, 1 a
        // wall hole, 2 a floor hole and 3 a wall splat. Of 200 marks, 67 are splats.
        const bool splat = i % 3 == 0;
        marks->PaintOn(*r, splat ? BulletDecals::SplatImage() : BulletDecals::HoleImage(), p, n,
                       splat ? marks->bloodColor : marks->holeColor,
                       splat ? marks->splatSize : marks->holeSize, splat);
    }
    // These frames and the Finish after them keep first-use work and the queued painting out of
    // the timing.
    for (int i = 0; i < 3; ++i) gl.engine.Tick();
    gl.renderer->Finish();
    for (auto _ : state) {
        gl.engine.Tick();
        gl.renderer->Finish();
    }
    state.counters["marks"] = static_cast<double>(marks->marks.size());
    state.counters["mapsMB"] = manager->memoryInUsage;
}
BENCHMARK(BM_LevelFrameWithDecals)
    ->ArgName("decals")
    ->Arg(0)
    ->Arg(200)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
