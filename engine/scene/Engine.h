#pragma once
// The engine: the services one running game shares, and the frame loop that drives them.
//
// An Engine owns the clocks, the world of game objects with its routines, the scene manager and the
// modules (physics, input, audio, tweens, rendering...), each a subclass of EngineModule that is called in
// its phase of the frame. Tick() runs one frame in the order documented in World.h. The most recently
// constructed engine is the current one (Engine::Current()), which is how class-wide game code reaches the
// clocks and services; tests make one engine per test. Main thread only.
//
// Destruction order (a rule modules and components rely on): the world with every game object goes first,
// while all modules still exist; then the modules, newest first (the reverse of AddModule order). So a
// module may keep a reference to any module added before it and use it in its destructor (a scripted
// pointer removing itself from Input, a bot holding one), but never to one added after it. A module being
// destroyed is already out of the list: GetModule() in a destructor finds only the modules still alive.
#include <memory>
#include <vector>

#include "engine/core/Random.h"
#include "engine/core/Time.h"
#include "engine/scene/SceneManager.h"
#include "engine/scene/World.h"

namespace eng {

class Engine;

// A service driven by the frame loop. Every hook is optional.
class EngineModule {
public:
    virtual ~EngineModule() = default;
    // The engine this module was added to (set by Engine::AddModule; null for a module made on its own).
    Engine* engine() const { return engine_; }
    virtual void Input() {}                      // start of a frame
    virtual void PhysicsStep(float /*step*/) {}  // one fixed step of simulation
    virtual void PhysicsEvents() {}              // after the step: trigger and contact hooks
    virtual void Animate() {}                    // after Update and routines, before LateUpdate
    virtual void Tweens() {}                     // after LateUpdate
    virtual void Render() {}                     // draws the frame
    virtual void EndFrame() {}                   // after end-of-frame routines
    virtual void SceneUnloading(int /*sceneId*/) {}
    virtual void SceneLoaded(int /*buildIndex*/) {}
    virtual void ApplicationPause(bool /*paused*/) {}

private:
    friend class Engine;
    Engine* engine_ = nullptr;
};

// Wall-clock cost of the last frame's phases, for the developer overlay (never read by game logic).
struct FrameTimings {
    double physicsMs = 0.0;  // every physics step with its fixed updates and events
    double updateMs = 0.0;   // Update, routines, animation, LateUpdate, tweens
    double renderMs = 0.0;
    int physicsSteps = 0;
};

struct EngineOptions {
    // Headless runs use a simulated clock that advances this much real time per frame.
    bool simulatedClock = false;
    double simulatedFrameStep = 1.0 / 60.0;
    uint64_t seed = 1;
};

class Engine {
public:
    explicit Engine(EngineOptions options = {});
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine& Current();
    static Engine* TryCurrent();

    Time& time() { return time_; }
    World& world() { return *world_; }
    SceneManager& scenes() { return *scenes_; }
    Random& random() { return Random::Shared(); }
    const EngineOptions& options() const { return options_; }

    // Modules are called in the order they were added, and destroyed in the reverse order (see the top).
    template <class M, class... A>
    M& AddModule(A&&... args) {
        auto m = std::make_unique<M>(std::forward<A>(args)...);
        M& ref = *m;
        static_cast<EngineModule&>(ref).engine_ = this;
        modules_.push_back(std::move(m));
        return ref;
    }
    template <class M>
    M* GetModule() const {
        for (auto& m : modules_)
            if (auto* t = dynamic_cast<M*>(m.get())) return t;
        return nullptr;
    }

    // One frame.
    void Tick();
    const FrameTimings& lastFrameTimings() const { return timings_; }
    void RunFrames(int frames) {
        for (int i = 0; i < frames && !quitRequested_; ++i) Tick();
    }
    // Replaces the frame clock (a simulated one in headless runs and tests).
    void SetClock(std::unique_ptr<FrameClock> clock) { clock_ = std::move(clock); }

    // The frame rate the game asks for (-1: as fast as the display allows). The window loop honours it.
    int targetFrameRate() const { return targetFrameRate_; }
    void SetTargetFrameRate(int fps) { targetFrameRate_ = fps; }

    // Platform notifications.
    void SetApplicationPaused(bool paused);
    bool applicationPaused() const { return paused_; }
    // Tells every component the application quits and asks the runner to stop.
    void Quit();
    bool quitRequested() const { return quitRequested_; }

private:
    EngineOptions options_;
    Time time_;
    std::unique_ptr<FrameClock> clock_;
    std::unique_ptr<World> world_;
    std::unique_ptr<SceneManager> scenes_;
    std::vector<std::unique_ptr<EngineModule>> modules_;
    Engine* previous_ = nullptr;
    ScopedConnection unloadingConnection_, loadedConnection_;
    FrameTimings timings_;
    int targetFrameRate_ = -1;
    bool paused_ = false;
    bool quitRequested_ = false;
};

}  // namespace eng
