#pragma once
// Runs the routines of a world.
//
// Design: every started routine is a chain record (the root coroutine, the innermost coroutine currently
// awaited, its owner and its wait). A wait stores the frame and pass it was made in; each pass resumes only
// records whose wait was made before the pass began, so a routine never resumes twice in one pass and a
// routine started during a pass waits for the next one. Frame waits (next frame, seconds, condition) need a
// later frame than the one they were made in. Stopped and finished records are kept until the end of the pass
// and destroyed then, so stopping is safe from anywhere, a routine's own body included.
#include <functional>
#include <memory>
#include <vector>

#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"

namespace eng {

class Time;

struct RoutineRecord {
    RoutineScheduler* scheduler = nullptr;
    uint64_t id = 0;
    Routine::Handle root;
    std::coroutine_handle<> current;
    const Object* owner = nullptr;
    std::weak_ptr<const void> ownerLife;
    WaitKind wait = WaitKind::None;
    uint64_t waitFrame = 0;
    uint64_t waitPass = 0;
    double wakeAt = 0.0;
    std::function<bool()> condition;
    bool running = false;
    bool stopped = false;
};

class RoutineScheduler {
public:
    explicit RoutineScheduler(const Time& time) : time_(time) {}
    ~RoutineScheduler();
    RoutineScheduler(const RoutineScheduler&) = delete;
    RoutineScheduler& operator=(const RoutineScheduler&) = delete;

    // Runs the routine up to its first wait. `owner` (may be null) ends the routine when it dies.
    RoutineHandle Start(Routine routine, const Object* owner);
    void Stop(RoutineHandle handle);
    void StopAllOwnedBy(const Object* owner);
    void StopAll();
    bool IsRunning(RoutineHandle handle) const;
    size_t runningCount() const;

    // The passes, called by the frame loop.
    void ResumeFramePass();       // next frame, seconds (game and real), conditions
    void ResumeFixedStepPass();   // after a physics step
    void ResumeEndOfFramePass();  // after rendering

    // Used by the wait awaitables.
    void RegisterWait(RoutineRecord& r, WaitKind kind, double seconds = 0.0);

private:
    void Run(RoutineRecord& r);
    void Compact();
    template <class Ready>
    void Pass(Ready ready);

    const Time& time_;
    std::vector<std::unique_ptr<RoutineRecord>> records_;
    uint64_t nextId_ = 1;
    uint64_t passSerial_ = 1;
    int passDepth_ = 0;
};

}  // namespace eng
