// Routines resumed per frame: 10 000 routines that wait a frame, then loop.
#include <benchmark/benchmark.h>

#include "engine/scene/Engine.h"

namespace {

class Looper : public eng::Component {
public:
    // Shared by all 10 000 routines, since they are started on one component: a frame that resumes
    // each of them once adds 10 000.
    int ticks = 0;
    eng::Routine Loop() {
        for (;;) {
            ++ticks;
            co_await eng::NextFrame();
        }
    }
};

void BM_Routines_10000_ResumePerFrame(benchmark::State& state) {
    eng::EngineOptions o;
    o.simulatedClock = true;
    eng::Engine engine(o);
    auto* looper = engine.world().CreateGameObject("looper")->AddComponent<Looper>();
    for (int i = 0; i < 10000; ++i) looper->StartRoutine(looper->Loop());
    // One untimed frame first, so that the timed loop measures routines already under way rather
    // than their start.
    engine.Tick();
    for (auto _ : state) engine.Tick();
    state.counters["resumes/frame"] = 10000;
    benchmark::DoNotOptimize(looper->ticks);
}
BENCHMARK(BM_Routines_10000_ResumePerFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
