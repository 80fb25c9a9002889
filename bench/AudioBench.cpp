// Audio: making the whole sound bank (start-up cost), the two music tracks alone, and the voice pool's
// play/steal bookkeeping per sound.
#include <benchmark/benchmark.h>

#include <vector>

#include "core/SoundRecipes.h"
#include "engine/assets/Assets.h"
#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/SoundBank.h"

namespace {

// Every sound of the game made again, on one thread (what SoundBank::Preload spreads over up to four):
// registering each anew drops the clip made before.
void BM_SoundBank_AllRecipesOneThread(benchmark::State& state) {
    eng::Assets assets;
    for (auto _ : state) {
        eng::SoundBank::Clear();
        game_sounds::Register(&assets, game_sounds::kPatches);
        for (const std::string& name : eng::SoundBank::Names())
            benchmark::DoNotOptimize(eng::SoundBank::Get(name));
    }
}
BENCHMARK(BM_SoundBank_AllRecipesOneThread)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_SoundBank_Music(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(game_sounds::IdleMusic("idle"));
        benchmark::DoNotOptimize(game_sounds::GameMusic("game"));
    }
}
BENCHMARK(BM_SoundBank_Music)->Unit(benchmark::kMillisecond)->Iterations(3);

// A full 32-voice pool: every Play steals the oldest voice of equal priority.
void BM_NullDevice_PlayWithStealing(benchmark::State& state) {
    eng::NullAudioDevice device(32);
    auto clip = eng::AudioClip::FromFloat("b", 1, 1000, std::vector<float>(1000, 0.1f));
    for (int i = 0; i < 32; ++i) device.Play(clip, {});
    for (auto _ : state) benchmark::DoNotOptimize(device.Play(clip, {}));
}
BENCHMARK(BM_NullDevice_PlayWithStealing);

}  // namespace
