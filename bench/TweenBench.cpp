// Tweens updated per frame: 1000 running float and Vec3 tweens (half on custom setters, half transform
// moves).
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/scene/Engine.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/tween/TweenManager.h"

namespace {

void BM_Tweens_1000_Update(benchmark::State& state) {
    eng::EngineOptions o;
    o.simulatedClock = true;
    eng::Engine engine(o);
    auto& tweens = engine.AddModule<eng::TweenManager>();
    tweens.SetCapacity(1000, 100);
    // The getters and setters capture this vector by reference, so it has to stay in scope for all
    // the Update calls below.
    std::vector<float> floats(500, 0.0f);
    for (int i = 0; i < 500; ++i)
        eng::Tween::To([&floats, i] { return floats[i]; }, [&floats, i](float v) { floats[i] = v; }, 1.0f,
                       2.0f)
            .SetEase(eng::Ease::InOutSine)
            .SetLoops(-1, eng::LoopType::Yoyo);
    for (int i = 0; i < 500; ++i) {
        eng::Transform& t = engine.world().CreateGameObject("node")->transform();
        // Endless loops, as for the floats above, keep the number of running tweens constant
        // however many iterations are timed.
        eng::DoMove(t, {1.0f, 2.0f, 3.0f}, 1.5f).SetLoops(-1, eng::LoopType::Yoyo);
    }
    tweens.Update(1.0f / 60.0f, 1.0f / 60.0f);  // every tween starts
    for (auto _ : state) tweens.Update(1.0f / 60.0f, 1.0f / 60.0f);
    state.counters["tweens"] = static_cast<double>(tweens.activeCount());
    // The flags turn 1000 tweens per iteration into time divided by (1000 × iterations). An update
    // of 50 µs gives 5e-8 s, shown as 50n, which is 50 ns per tween.
    state.counters["ns/tween"] = benchmark::Counter(
        1000.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    benchmark::DoNotOptimize(floats.data());
}
BENCHMARK(BM_Tweens_1000_Update)->Unit(benchmark::kNanosecond);

}  // namespace
