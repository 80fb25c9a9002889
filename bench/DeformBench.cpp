// Denting a shipped sand patch (8 x 8 units, 57 x 57 vertices): one dent of the finger's size walking across
// the patch per iteration, with its filler (the patch recycles its oldest filler once it holds its most, as
// it does after the first seconds of carving), and a dent that reaches no vertex (the walk alone). Each dent
// walks every vertex, rewrites the positions, recomputes the normals and bounds and places a filler.
#include <benchmark/benchmark.h>

#include <memory>

#include "core/Database.h"
#include "core/RegisterCoreTypes.h"
#include "engine/assets/Assets.h"
#include "engine/assets/RegisterEngineTypes.h"
#include "engine/assets/Template.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/World.h"
#include "levels/RegisterLevelsTypes.h"
#include "levels/RegisterStageTypes.h"
#include "traps/DeformManager.h"
#include "traps/PlaneDeformer.h"
#include "traps/RegisterTrapTypes.h"

namespace {

struct Beach {
    eng::TypeRegistry registry;
    std::unique_ptr<eng::Engine> engine;
    PlaneDeformer* plane = nullptr;

    Beach() {
        eng::EngineOptions o;
        o.simulatedClock = true;
        engine = std::make_unique<eng::Engine>(o);
        eng::Layers::SetName(2, "Ignore Raycast");
        eng::Layers::SetName(12, "Floor");
        eng::Layers::SetName(13, "Wall");
        eng::Layers::SetName(18, "Trigger");
        eng::RegisterEngineTypes(registry);
        RegisterCoreTypes(registry);
        RegisterLevelsTypes(registry);
        RegisterStageTypes(registry);
        RegisterTrapTypes(registry);
        engine->AddModule<eng::PhysicsWorld>();
        auto& assets = engine->AddModule<eng::Assets>(SLOWSHOT_ASSETS_DIR, registry);
        auto* db = engine->world().CreateGameObject("Database")->AddComponent<Database>();
        db->prefabs["deformFiller"] = eng::AssetRef<eng::Template>(
            "traps/deform_filler", assets.Load<eng::Template>("traps/deform_filler"));
        Database::instance = db;
        eng::GameObject* g = assets.Instantiate("traps/sand_patch");
        plane = g ? g->GetComponent<PlaneDeformer>() : nullptr;
        engine->Tick();
    }
    ~Beach() {
        Database::instance = nullptr;
        eng::Layers::ResetToDefaults();
    }
};

// Dents at points 0.35 apart along rows of the patch, back and forth.
eng::Vec3 Walk(int i) {
    const int row = (i / 20) % 20, col = i % 20;
    return {-3.5f + 0.35f * static_cast<float>(col), 0.0f, -3.5f + 0.35f * static_cast<float>(row)};
}

void BM_Dent_SandPatch(benchmark::State& state) {
    Beach beach;
    if (!beach.plane) {
        state.SkipWithError("no sand patch");
        return;
    }
    const auto* filler = DeformManager::FillerTemplate();
    // Warm up: the mesh's copy and every filler the patch will hold.
    for (int i = 0; i < beach.plane->maxFillers + 1; ++i) beach.plane->Deform(Walk(i), filler, 0.3f, 0.01f);
    int i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(beach.plane->Deform(Walk(i++), filler, 0.3f, 0.01f));
    }
    state.counters["vertices"] = static_cast<double>(beach.plane->mesh()->vertexCount());
    state.counters["fillers"] = static_cast<double>(beach.plane->fillers.size());
}
BENCHMARK(BM_Dent_SandPatch)->Unit(benchmark::kMicrosecond);

void BM_Dent_SandPatchNothingInReach(benchmark::State& state) {
    Beach beach;
    if (!beach.plane) {
        state.SkipWithError("no sand patch");
        return;
    }
    beach.plane->Deform({0.0f, 0.0f, 0.0f}, nullptr, 0.3f, 0.01f);
    for (auto _ : state) {
        benchmark::DoNotOptimize(beach.plane->Deform({0.0f, 5.0f, 0.0f}, nullptr, 0.3f, 0.01f));
    }
}
BENCHMARK(BM_Dent_SandPatchNothingInReach)->Unit(benchmark::kMicrosecond);

}  // namespace
