// Template instantiation: a 200-object tree (a few components each, values and references to set) created
// and destroyed per iteration, as the object pool and the level loader do.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/assets/Template.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"

namespace {

struct BenchHealth : eng::Component {
    int health = 1;
    float armour = 0.0f;
    std::string label;
};

// Adds a vector, a reference and a list to the plain values of BenchHealth, so instantiation is
// also measured on fields that take more than copying a number.
struct BenchMover : eng::Component {
    eng::Vec3 velocity{0.0f};
    eng::WeakRef<eng::Transform> anchor;
    std::vector<int> waypoints;
    void Update() override {}
};

// Builds the tree as a root with branches of up to 19 leaves. The root and nine full branches make
// 1 + 9 * 20 = 181 objects; the tenth branch and its 18 leaves bring the total to exactly 200.
eng::Json TwoHundredObjects() {
    using eng::Json;
    // The index varies the values between objects: 7 gives health 3 and the label "unit 7".
    auto components = [](int i) {
        return Json::array({Json{{"type", "BenchHealth"},
                                 {"health", i % 5 + 1},
                                 {"armour", 0.5},
                                 {"label", "unit " + std::to_string(i)}},
                            Json{{"type", "BenchMover"},
                                 {"velocity", {i, 0, 1}},
                                 {"anchor", {{"ref", ""}}},
                                 {"waypoints", {1, 2, 3}}}});
    };
    Json root{{"name", "Root"}, {"components", components(0)}, {"children", Json::array()}};
    int count = 1;
    for (int b = 0; count < 200; ++b) {
        Json branch{{"name", "Branch " + std::to_string(b)},
                    {"position", {b, 0, 0}},
                    {"components", components(count)},
                    {"children", Json::array()}};
        ++count;
        // The count is checked for each leaf as well as each branch, so the last branch is cut
        // short rather than overshooting.
        for (int l = 0; l < 19 && count < 200; ++l, ++count)
            branch["children"].push_back(Json{{"name", "Leaf " + std::to_string(l)},
                                              {"position", {0, l, 0}},
                                              {"components", components(count)}});
        root["children"].push_back(std::move(branch));
    }
    return root;
}

// The component types are registered before compiling because the JSON refers to them and their
// fields by name. Compilation stays outside the timed loop, so only instantiation and destruction
// are measured.
void BM_Instantiate_200ObjectTemplate(benchmark::State& state) {
    auto& registry = eng::TypeRegistry::Shared();
    registry.Component<BenchHealth>("BenchHealth")
        .Field("health", &BenchHealth::health)
        .Field("armour", &BenchHealth::armour)
        .Field("label", &BenchHealth::label);
    registry.Component<BenchMover>("BenchMover")
        .Field("velocity", &BenchMover::velocity)
        .Field("anchor", &BenchMover::anchor)
        .Field("waypoints", &BenchMover::waypoints);
    eng::EngineOptions o;
    o.simulatedClock = true;
    eng::Engine engine(o);
    eng::ParseContext ctx("bench/two_hundred.json", registry);
    auto tpl = eng::Template::Compile("bench/two_hundred", TwoHundredObjects(), ctx, nullptr);
    // The rate below assumes 200 objects, so a template of another size, or one with errors, skips
    // the benchmark instead of reporting a wrong figure.
    if (!tpl || !ctx.errors().empty() || tpl->objectCount() != 200) {
        state.SkipWithError("the benchmark template did not compile cleanly");
        return;
    }
    eng::World& world = engine.world();
    for (auto _ : state) {
        eng::GameObject* root = tpl->Instantiate(world);
        benchmark::DoNotOptimize(root);
        // Destruction is timed too, and flushing in the same iteration keeps dead trees from
        // piling up over the run.
        world.DestroyImmediate(root);
        world.FlushDestroyed();
    }
    // Gives a rate in objects rather than trees: 1000 iterations count as 200,000 items.
    state.SetItemsProcessed(state.iterations() * 200);
    state.counters["objects"] = 200;
}
BENCHMARK(BM_Instantiate_200ObjectTemplate)->Unit(benchmark::kMicrosecond);

}  // namespace
