#pragma once
// The game's clocks.
//
// Two clocks run side by side. Real time follows the frame clock (the wall clock in a window, a simulated
// clock in headless runs) and ignores the time scale. Game time advances by the real frame time multiplied
// by the time scale: at scale 0 it stands still, and so do the physics steps.
//
// Physics runs on a fixed step of 0.02 s of game time, driven by an accumulator: each frame adds its game
// time, and the frame loop takes whole steps out of it (at most maxStepsPerFrame, so a stall never snowballs
// into an ever longer frame). Inside a physics step deltaTime() reads the fixed step, as the per-step hooks
// expect. Main thread only.
#include <chrono>
#include <cstdint>
#include <memory>

namespace eng {

// Where a frame's real duration comes from.
class FrameClock {
public:
    virtual ~FrameClock() = default;
    // Seconds of real time since the previous call (the first call returns 0).
    virtual double Tick() = 0;
};

// The wall clock.
class SteadyFrameClock final : public FrameClock {
public:
    double Tick() override;

private:
    bool started_ = false;
    std::chrono::steady_clock::time_point last_{};
};

// A fixed step per frame, whatever the wall clock does: headless runs are fast and repeatable.
class SimulatedFrameClock final : public FrameClock {
public:
    explicit SimulatedFrameClock(double frameStep = 1.0 / 60.0) : step_(frameStep) {}
    double Tick() override { return first_ ? (first_ = false, 0.0) : step_; }
    double step() const { return step_; }

private:
    double step_;
    bool first_ = true;
};

class Time {
public:
    static constexpr float kDefaultFixedStep = 0.02f;

    // Scaled frame time; the fixed step inside a physics step.
    float deltaTime() const { return inFixedStep_ ? fixedDeltaTime_ : deltaTime_; }
    float unscaledDeltaTime() const { return unscaledDeltaTime_; }
    float fixedDeltaTime() const { return fixedDeltaTime_; }
    void SetFixedDeltaTime(float step);

    float timeScale() const { return timeScale_; }
    // Negative and non-finite values are refused (kept at the previous scale).
    void SetTimeScale(float scale);

    // Game time since start (the fixed-step time inside a physics step).
    double time() const { return inFixedStep_ ? fixedTime_ : time_; }
    double fixedTime() const { return fixedTime_; }
    double unscaledTime() const { return unscaledTime_; }
    double realtimeSinceStartup() const { return unscaledTime_; }
    double timeSinceLevelLoad() const { return time_ - levelLoadTime_; }
    uint64_t frameCount() const { return frameCount_; }
    bool inFixedStep() const { return inFixedStep_; }

    // A frame never advances game time by more than this, however long it took.
    float maximumDeltaTime = 1.0f / 3.0f;
    // Physics steps taken in one frame at most; the rest of the backlog is dropped.
    int maxStepsPerFrame = 8;

    // Driven by the frame loop.
    void BeginFrame(double realDelta);
    bool BeginFixedStep();  // takes one step from the accumulator, if a whole one is there
    void EndFixedStep();
    void MarkLevelLoaded() { levelLoadTime_ = time_; }
    // Pending game time not yet consumed by physics steps, as a fraction of a step (for pose interpolation).
    float fixedStepAlpha() const { return static_cast<float>(accumulator_ / fixedDeltaTime_); }

private:
    float deltaTime_ = 0.0f;
    float unscaledDeltaTime_ = 0.0f;
    float fixedDeltaTime_ = kDefaultFixedStep;
    float timeScale_ = 1.0f;
    double time_ = 0.0;
    double fixedTime_ = 0.0;
    double unscaledTime_ = 0.0;
    double levelLoadTime_ = 0.0;
    double accumulator_ = 0.0;
    uint64_t frameCount_ = 0;
    int stepsThisFrame_ = 0;
    bool inFixedStep_ = false;
};

}  // namespace eng
