#include "engine/scene/Engine.h"

#include <cassert>
#include <chrono>

namespace eng {

namespace {
Engine* g_current = nullptr;
}

Engine::Engine(EngineOptions options) : options_(options), previous_(g_current) {
    if (options_.simulatedClock)
        clock_ = std::make_unique<SimulatedFrameClock>(options_.simulatedFrameStep);
    else
        clock_ = std::make_unique<SteadyFrameClock>();
    Random::Shared().Seed(options_.seed);
    // The world takes a reference to time_ and the scene manager one to the world, which fixes
    // this order.
    world_ = std::make_unique<World>(time_, this);
    scenes_ = std::make_unique<SceneManager>(*world_, time_);
    unloadingConnection_ = scenes_->sceneUnloading.Subscribe([this](int id) {
        for (auto& m : modules_) m->SceneUnloading(id);
    });
    loadedConnection_ = scenes_->sceneLoaded.Subscribe([this](int index) {
        for (auto& m : modules_) m->SceneLoaded(index);
    });
    // Set last: until here Current() still returns the previous engine, even for code called by
    // this constructor.
    g_current = this;
}

Engine::~Engine() {
    // The world goes first: component destructors may still reach modules. Then the modules, newest first:
    // a module may hold on to any module added before it (a scripted pointer on Input, a bot on both), and
    // each one leaves the list before its destructor runs, so GetModule() then finds only live modules.
    world_.reset();
    while (!modules_.empty()) {
        std::unique_ptr<EngineModule> last = std::move(modules_.back());
        modules_.pop_back();
        last.reset();
    }
    if (g_current == this) g_current = previous_;
}

Engine& Engine::Current() {
    assert(g_current && "no engine is running");
    return *g_current;
}

Engine* Engine::TryCurrent() {
    return g_current;
}

namespace {
double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
}  // namespace

void Engine::Tick() {
    using Clock = std::chrono::steady_clock;
    World& w = *world_;
    time_.BeginFrame(clock_->Tick());

    for (auto& m : modules_) m->Input();
    w.RunPendingStarts();

    FrameTimings timings;  // published at the end of the frame, so readers during it see the last whole one
    auto phase = Clock::now();
    // Can run zero or several times in one frame, depending on how much time BeginFrame left to
    // consume.
    while (time_.BeginFixedStep()) {
        ++timings.physicsSteps;
        w.RunPendingStarts();
        w.RunFixedUpdate();
        for (auto& m : modules_) m->PhysicsStep(time_.fixedDeltaTime());
        for (auto& m : modules_) m->PhysicsEvents();
        w.routines().ResumeFixedStepPass();
        time_.EndFixedStep();
    }
    timings.physicsMs = MsSince(phase);

    phase = Clock::now();
    w.RunPendingStarts();
    w.RunUpdate();
    w.routines().ResumeFramePass();
    for (auto& m : modules_) m->Animate();
    w.RunLateUpdate();
    for (auto& m : modules_) m->Tweens();
    timings.updateMs = MsSince(phase);
    phase = Clock::now();
    for (auto& m : modules_) m->Render();
    timings.renderMs = MsSince(phase);
    w.routines().ResumeEndOfFramePass();
    for (auto& m : modules_) m->EndFrame();

    w.FlushDestroyed();
    scenes_->ProcessEndOfFrame();
    timings_ = timings;
}

void Engine::SetApplicationPaused(bool paused) {
    if (paused == paused_) return;
    paused_ = paused;
    for (auto& m : modules_) m->ApplicationPause(paused);
    world_->BroadcastApplicationPause(paused);
}

void Engine::Quit() {
    if (quitRequested_) return;
    // Set before the broadcast, so a handler that calls Quit again returns at once.
    quitRequested_ = true;
    world_->BroadcastApplicationQuit();
}

}  // namespace eng
