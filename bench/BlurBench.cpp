// The three-box Gaussian blur of an RGBA picture in place: 1024x1024 at sigma 8 on 1, 2, 4 and 8 workers, and
// a size sweep on one worker (256² to 2048²) whose time per pixel stays flat because every box is a running
// sum. Each iteration blurs a fresh copy of the same noise picture (the copy is outside the timing).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>

#include "effects/ParallelGaussianBlur.h"
#include "engine/render/Image.h"

namespace {

eng::Image Noise(int size) {
    eng::Image img(size, size);
    std::mt19937 rng(17);
    for (auto& b : img.rgba) b = static_cast<uint8_t>(rng() & 0xff);
    return img;
}

void Blur(benchmark::State& state, int size, int workers) {
    const eng::Image source = Noise(size);
    eng::Image img;
    for (auto _ : state) {
        state.PauseTiming();
        img = source;
        state.ResumeTiming();
        ParallelGaussianBlur::GaussianBlur(img, 8.0f, workers);
        benchmark::DoNotOptimize(img.rgba.data());
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(size) * size);
    state.counters["time_per_pixel"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * size * size,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_Blur1024Sigma8(benchmark::State& state) {
    Blur(state, 1024, static_cast<int>(state.range(0)));
}
BENCHMARK(BM_Blur1024Sigma8)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BlurSizeSweepOneWorker(benchmark::State& state) {
    Blur(state, static_cast<int>(state.range(0)), 1);
}
BENCHMARK(BM_BlurSizeSweepOneWorker)
    ->Arg(256)
    ->Arg(512)
    ->Arg(1024)
    ->Arg(2048)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
