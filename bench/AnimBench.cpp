// Animation evaluation: 50 humanoids with animators, cross-fading between their states, one Animate() update
// of the animation system per iteration (sampling, blending, writing bones, IK pass).
#include <benchmark/benchmark.h>

#include "characters/HumanoidBuilder.h"
#include "characters/HumanoidClips.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/anim/Animator.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

namespace {

void BM_Animate_50Characters(benchmark::State& state) {
    eng::EngineOptions o;
    o.simulatedClock = true;
    eng::Engine engine(o);
    auto& system = engine.AddModule<eng::AnimationSystem>(engine);
    const eng::ClipLibrary clips = HumanoidClips::Library();
    const eng::ControllerPtr controllers[] = {HumanoidClips::LoadController("enemy", clips),
                                              HumanoidClips::LoadController("hostage", clips),
                                              HumanoidClips::LoadController("gunner", clips)};
    std::vector<eng::Animator*> animators;
    for (int i = 0; i < 50; ++i) {
        auto* g = engine.world().CreateGameObject("character " + std::to_string(i));
        g->transform().SetPosition(
            {static_cast<float>(i % 10) * 2.0f, 0.0f, static_cast<float>(i / 10) * 2.0f});
        HumanoidBuilder::Build(*g);
        auto* a = g->AddComponent<eng::Animator>();
        a->SetController(controllers[i % 3]);
        a->SetFloat("MoveBlend", static_cast<float>(i % 5) / 4.0f);
        animators.push_back(a);
    }
    engine.Tick();
    const char* states[] = {"idle", "run", "electric", "stand_up_face_up"};
    int frame = 0;
    for (auto _ : state) {
        // Every frame a few characters start a 0.25 s cross-fade, so about a quarter are blending at any
        // time.
        for (int k = 0; k < 3; ++k) {
            eng::Animator* a = animators[static_cast<size_t>((frame * 3 + k) % 50)];
            a->CrossFadeInFixedTime(states[(frame + k) % 4], 0.25f);
        }
        ++frame;
        engine.time().BeginFrame(1.0 / 60.0);
        system.Animate();
    }
    state.counters["characters"] = 50;
    state.counters["bones/frame"] = 50.0 * 21.0;
    benchmark::DoNotOptimize(animators.front()->GetCurrentAnimatorStateInfo(0).normalizedTime);
}
BENCHMARK(BM_Animate_50Characters)->Unit(benchmark::kMicrosecond);

}  // namespace
