// Frame time of a 200-object lit scene with a shadow map at 1280x720 on whatever GL the machine has (Mesa's
// llvmpipe through SDL's offscreen driver here), with the renderer's periodic glFlush off and every N draw
// calls. Each iteration is one engine frame, finished on the GPU (glFinish), so the figure is the real cost.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "core/GameShaders.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace {

eng::Window* SharedWindow() {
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

void BuildScene(eng::World& w) {
    RegisterGameShaders();  // the game's lit look, as the game draws it
    auto* cam = w.CreateGameObject("Main Camera");
    cam->SetTag("MainCamera");
    cam->AddComponent<eng::Camera>();
    cam->transform().SetPosition({0, 12, -22});
    cam->transform().LookAt(eng::Vec3(0, 0, 4));
    w.CreateGameObject("Sun")->AddComponent<eng::Light>()->transform().SetEulerAngles({50, -30, 0});
    auto ground = std::make_shared<eng::Material>("Slowshot/Lit");
    auto* g = w.CreateGameObject("Ground");
    g->AddComponent<eng::MeshFilter>()->mesh = eng::Mesh::Plane({60, 60});
    g->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(ground);
    const eng::MeshPtr meshes[3] = {eng::Mesh::Box(), eng::Mesh::Sphere(0.5f, 12, 8),
                                    eng::Mesh::Cylinder(0.4f, 1.0f, 12)};
    std::vector<eng::MaterialPtr> mats;
    for (int i = 0; i < 8; ++i) {
        auto m = std::make_shared<eng::Material>("Slowshot/Lit");
        m->SetColor(eng::Color{0.3f + 0.08f * i, 0.8f - 0.06f * i, 0.5f, 1});
        mats.push_back(m);
    }
    for (int i = 0; i < 199; ++i) {
        auto* o = w.CreateGameObject("Prop");
        o->transform().SetPosition(
            {static_cast<float>(i % 20) * 1.6f - 15.0f, 0.5f, static_cast<float>(i / 20) * 2.2f - 6.0f});
        o->AddComponent<eng::MeshFilter>()->mesh = meshes[i % 3];
        o->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(mats[static_cast<size_t>(i) % mats.size()]);
    }
}

void BM_LitShadowedScene200(benchmark::State& state) {
    eng::Window* window = SharedWindow();
    if (!window) {
        state.SkipWithError("no offscreen GL context");
        return;
    }
    window->MakeCurrent();
    eng::EngineOptions eo;
    eo.simulatedClock = true;
    eng::Engine engine(eo);
    auto& renderer = engine.AddModule<eng::Renderer>(engine);
    if (!renderer.InitGraphics()) {
        state.SkipWithError("GL 3.3 unavailable");
        return;
    }
    renderer.SetDrawableSize(1280, 720);
    renderer.flushEveryDrawCalls = static_cast<int>(state.range(0));
    BuildScene(engine.world());
    engine.world().FindObjectOfType<eng::Light>()->shadows = state.range(1) != 0;
    for (int i = 0; i < 3; ++i) engine.Tick();  // compile shaders, upload meshes
    renderer.Finish();
    for (auto _ : state) {
        engine.Tick();
        renderer.Finish();
    }
    state.counters["draws"] = renderer.stats().drawCalls;
    renderer.ShutdownGraphics();
}

BENCHMARK(BM_LitShadowedScene200)
    ->ArgNames({"flushEvery", "shadows"})
    ->ArgsProduct({{0, 25, 50, 100}, {1}})
    ->Args({0, 0})
    ->Args({32, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
