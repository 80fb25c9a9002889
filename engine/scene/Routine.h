#pragma once
// Routines: multi-frame behaviour written as C++20 coroutines.
//
//     eng::Routine Component::WindUp() {
//         co_await eng::WaitSeconds(0.5f);      // game time: slows with the time scale, stops at 0
//         Fire();
//         co_await eng::WaitSecondsRealtime(0.1f);
//         co_await eng::NextFrame();
//         co_await OtherRoutine();               // runs the other routine to its end, then continues
//     }
//     StartRoutine(WindUp());
//
// A routine belongs to a component and ends with it: it is stopped when the component is destroyed or its
// object is deactivated (not when only the component is disabled). Started routines run at once up to their
// first wait. Where each kind of wait resumes in the frame is listed in World.h. Main thread only.
//
// Write routines as member functions (or free functions taking their state as parameters, which the coroutine
// copies into its frame). A lambda's captures live in the lambda object, not in the coroutine: a routine made
// from a temporary lambda reads freed memory once the lambda is gone.
#include <coroutine>
#include <cstdint>
#include <functional>
#include <utility>

namespace eng {

class RoutineScheduler;
struct RoutineRecord;

enum class WaitKind : uint8_t { None, NextFrame, EndOfFrame, NextFixedStep, Seconds, SecondsRealtime, Until };

// Points the chain at the coroutine that runs next (used when a routine awaits another).
void RoutineSetCurrent(RoutineRecord* record, std::coroutine_handle<> current) noexcept;

class Routine {
public:
    struct promise_type;
    using Handle = std::coroutine_handle<promise_type>;

    struct promise_type {
        RoutineRecord* record = nullptr;       // the running chain this coroutine belongs to
        std::coroutine_handle<> continuation;  // the routine that awaits this one, if nested
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(Handle h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            if (h_) h_.destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (h_) h_.destroy();
    }

    bool valid() const { return static_cast<bool>(h_); }

    // Awaiting a routine from another one runs it to its end first.
    struct Awaiter {
        Handle child;
        bool await_ready() const noexcept { return !child || child.done(); }
        std::coroutine_handle<> await_suspend(Handle parent) noexcept {
            child.promise().record = parent.promise().record;
            child.promise().continuation = parent;
            RoutineSetCurrent(parent.promise().record, child);
            return child;  // symmetric transfer: the child runs now
        }
        void await_resume() const noexcept {}
    };
    Awaiter operator co_await() & noexcept { return Awaiter{h_}; }
    Awaiter operator co_await() && noexcept { return Awaiter{h_}; }

private:
    friend class RoutineScheduler;
    Handle release() { return std::exchange(h_, {}); }
    Handle h_;
};

// Wait awaitables. Each writes its wait into the running chain's record and suspends.
struct WaitBase {
    bool await_ready() const noexcept { return false; }
    void await_resume() const noexcept {}
};
struct NextFrame : WaitBase {
    void await_suspend(Routine::Handle h) const noexcept;
};
struct EndOfFrame : WaitBase {
    void await_suspend(Routine::Handle h) const noexcept;
};
struct NextFixedStep : WaitBase {
    void await_suspend(Routine::Handle h) const noexcept;
};
struct WaitSeconds : WaitBase {
    explicit WaitSeconds(double s) : seconds(s) {}
    double seconds;
    void await_suspend(Routine::Handle h) const noexcept;
};
struct WaitSecondsRealtime : WaitBase {
    explicit WaitSecondsRealtime(double s) : seconds(s) {}
    double seconds;
    void await_suspend(Routine::Handle h) const noexcept;
};
// Resumes in the first routine pass (from the next frame on) where the condition holds.
struct WaitUntil : WaitBase {
    explicit WaitUntil(std::function<bool()> c) : condition(std::move(c)) {}
    std::function<bool()> condition;
    void await_suspend(Routine::Handle h) noexcept;
};
struct WaitWhile : WaitUntil {
    explicit WaitWhile(std::function<bool()> c) : WaitUntil([c = std::move(c)] { return !c(); }) {}
};

// Names a started routine so it can be stopped.
struct RoutineHandle {
    uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
    bool operator==(const RoutineHandle&) const = default;
};

}  // namespace eng
