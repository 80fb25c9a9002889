// Frame time of a 200-object lit scene with a shadow map at 1280x720 on whatever GL the machine has (Mesa's
// llvmpipe through SDL's offscreen driver here), with the renderer's periodic glFlush off and every N draw
// calls. Each iteration is one engine frame, finished on the GPU (glFinish), so the figure is the real cost.
// BM_SkinnedCharacters draws animated figures (every bone moving every frame) posed on the GPU or, with a
// copy of the lit shader that has no skinned variant, on the CPU.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "core/GameShaders.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/render/Shader.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"

namespace {

// Builds lit scenes in a fresh engine for each run and times whole frames, each waited for on the
// GPU. The headless window is made on the first call and kept in a static, so every run shares its
// GL context, and a failed creation makes them all skip. A run makes the context current, starts
// the renderer, fills the world, draws three untimed frames and calls Finish before timing.
// BuildScene supplies the static props, while FigureMesh supplies the skinned mesh whose bone
// chain BM_SkinnedCharacters rebuilds from transforms and bends before every tick.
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

// The ground and 199 props make up the 200 objects. The props share three meshes and eight
// materials, and because 3 and 8 have no common factor, all 24 pairings occur.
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
    // Red rises while green falls: i = 0 gives (0.3, 0.8) and i = 7 gives (0.86, 0.38), so all
    // eight colours differ.
    for (int i = 0; i < 8; ++i) {
        auto m = std::make_shared<eng::Material>("Slowshot/Lit");
        m->SetColor(eng::Color{0.3f + 0.08f * i, 0.8f - 0.06f * i, 0.5f, 1});
        mats.push_back(m);
    }
    // Rows of 20 along x: i = 45 is column 5 of row 2, so x = -7 and z = -1.6. The tenth row is
    // one prop short.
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
    // Has to come before InitGraphics, whose GL calls need a current context.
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
    // Only valid after BuildScene, which makes the world's single light; the result is used
    // without a null check.
    engine.world().FindObjectOfType<eng::Light>()->shadows = state.range(1) != 0;
    for (int i = 0; i < 3; ++i) engine.Tick();  // compile shaders, upload meshes
    renderer.Finish();
    for (auto _ : state) {
        engine.Tick();
        renderer.Finish();
    }
    state.counters["draws"] = renderer.stats().drawCalls;
    // Runs while the engine and the static window's context still exist; the engine goes away at
    // the end of this scope.
    renderer.ShutdownGraphics();
}

// Six runs: four flush settings with shadows, then two without, where 0 and 32 show the effect of
// flushing when no shadow map is drawn.
BENCHMARK(BM_LitShadowedScene200)
    ->ArgNames({"flushEvery", "shadows"})
    ->ArgsProduct({{0, 25, 50, 100}, {1}})
    ->Args({0, 0})
    ->Args({32, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A figure of `kBones` bones in a chain up a capsule, each vertex on the two bones nearest its height.
constexpr int kBones = 12;

// Works on its own copy of the capsule, so the mesh that Capsule returned keeps its data. Bone b
// rests at y = -0.9 + 1.8 * b / 11, and the transforms made in BM_SkinnedCharacters have to follow
// the same spacing.
eng::MeshPtr FigureMesh() {
    auto mesh = std::make_shared<eng::MeshData>(*eng::Mesh::Capsule(0.3f, 1.8f, 24, 16));
    mesh->boneWeights.resize(mesh->positions.size());
    for (size_t i = 0; i < mesh->positions.size(); ++i) {
        // Maps the height from -0.9..0.9 to a bone position from 0 to 11. The clamp absorbs
        // rounding at the poles, so the index below can't go negative.
        const float t = std::clamp((mesh->positions[i].y + 0.9f) / 1.8f, 0.0f, 1.0f) * (kBones - 1);
        // Stops at 10 so that b + 1 is still a bone. At the top t = 11, which gives b = 10 and f =
        // 1, and the whole weight falls on bone 11.
        const int b = std::min(static_cast<int>(t), kBones - 2);
        const float f = t - static_cast<float>(b);
        mesh->boneWeights[i].bone = {static_cast<uint16_t>(b), static_cast<uint16_t>(b + 1), 0, 0};
        // The two weights add up to 1. At y = 0, t is 5.5, so bones 5 and 6 get one half each.
        mesh->boneWeights[i].weight = {1.0f - f, f, 0.0f, 0.0f};
    }
    // Each bind pose undoes its bone's rest position, taking mesh space into bone space: bone 0
    // rests at y = -0.9 and shifts by +0.9, bone 11 rests at 0.9 and shifts by -0.9.
    for (int b = 0; b < kBones; ++b)
        mesh->bindPoses.push_back(
            glm::translate(eng::Mat4(1.0f), eng::Vec3(0, 0.9f - 1.8f * b / (kBones - 1), 0)));
    mesh->MarkChanged();
    return mesh;
}

void BM_SkinnedCharacters(benchmark::State& state) {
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
    eng::World& w = engine.world();
    RegisterGameShaders();
    // Find needs the shaders registered just above. This is a copy by value, so the new name and
    // the cleared flag leave the game's own shader as it was.
    eng::Shader cpuPosed = *eng::Shader::Find("Slowshot/Lit");
    cpuPosed.name = "Bench/LitWithoutSkinnedVariant";
    cpuPosed.gpuSkinning = false;
    eng::Shader::Register(cpuPosed);
    const bool gpu = state.range(1) != 0;
    auto* cam = w.CreateGameObject("Main Camera");
    cam->AddComponent<eng::Camera>();
    cam->transform().SetPosition({0, 8, -16});
    cam->transform().LookAt(eng::Vec3(0, 0, 4));
    w.CreateGameObject("Sun")->AddComponent<eng::Light>()->transform().SetEulerAngles({50, -30, 0});
    auto* g = w.CreateGameObject("Ground");
    g->AddComponent<eng::MeshFilter>()->mesh = eng::Mesh::Plane({60, 60});
    g->AddComponent<eng::MeshRenderer>()->SetSharedMaterial(std::make_shared<eng::Material>("Slowshot/Lit"));
    const eng::MeshPtr mesh = FigureMesh();
    // Only the figures change shader; the ground keeps the game's lit one in both cases. All
    // figures share this one material and one mesh.
    auto material = std::make_shared<eng::Material>(gpu ? "Slowshot/Lit" : "Bench/LitWithoutSkinnedVariant");
    std::vector<eng::Transform*> bones;
    const int count = static_cast<int>(state.range(0));
    // Rows of ten: i = 23 stands at x = -2.4 and z = 4. With the root at y = 0.9, the capsule's
    // lowest point touches the ground.
    for (int i = 0; i < count; ++i) {
        auto* root = w.CreateGameObject("Figure");
        root->transform().SetPosition(
            {static_cast<float>(i % 10) * 1.6f - 7.2f, 0.9f, static_cast<float>(i / 10) * 2.0f});
        auto* smr = root->AddComponent<eng::SkinnedMeshRenderer>();
        smr->sharedMesh = mesh;
        smr->SetSharedMaterial(material);
        eng::Transform* parent = &root->transform();
        for (int b = 0; b < kBones; ++b) {
            auto* bone = w.CreateGameObject("Bone", parent);
            // Bone 0 sits 0.9 below the root and each later one 1.8 / 11 above its parent, so bone
            // 11 ends at 0.9. This has to agree with the bind poses, or the mesh would be
            // distorted even at rest.
            bone->transform().SetLocalPosition({0, b == 0 ? -0.9f : 1.8f / (kBones - 1), 0});
            // The position in this list is the index that the mesh's bone weights refer to, so
            // bones have to be added from the bottom up.
            smr->bones.push_back(&bone->transform());
            bones.push_back(&bone->transform());
            parent = &bone->transform();
        }
    }
    int frame = 0;
    // Sets only the rotation, so the bone spacing holds. Angles stay within 8 either way, and
    // neighbouring bones are 0.1 apart in phase; the turns add up along the chain, which makes the
    // figure sway in a wave.
    auto pose = [&] {
        ++frame;
        for (size_t i = 0; i < bones.size(); ++i)
            bones[i]->SetLocalEulerAngles({0, 0, 8.0f * std::sin(0.1f * static_cast<float>(frame + i))});
    };
    for (int i = 0; i < 3; ++i) {
        pose();
        engine.Tick();  // compile shaders, upload meshes
    }
    renderer.Finish();
    for (auto _ : state) {
        // Posing is part of the timed work on both paths; with 80 figures it sets 960 transforms a
        // frame.
        pose();
        engine.Tick();
        renderer.Finish();
    }
    state.counters["draws"] = renderer.stats().drawCalls;
    state.counters["uploads"] = renderer.stats().meshUploads;
    renderer.ShutdownGraphics();
}

BENCHMARK(BM_SkinnedCharacters)
    ->ArgNames({"figures", "gpu"})
    ->ArgsProduct({{10, 40, 80}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
