/*
 * Measures frame durations and turns them into real time, scaled game time and fixed steps. The
 * frame loop calls BeginFrame once, then repeats BeginFixedStep and EndFixedStep until the former
 * returns false. The accumulator carries unused game time from one frame to the next.
 */
#include "engine/core/Time.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"

namespace eng {

double SteadyFrameClock::Tick() {
    const auto now = std::chrono::steady_clock::now();
    if (!started_) {
        started_ = true;
        last_ = now;
        return 0.0;
    }
    const double dt = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    return dt;
}

void Time::SetFixedDeltaTime(float step) {
    // Written as a negated comparison so that NaN is refused too.
    if (!(step > 0.0f) || !std::isfinite(step)) {
        log::Warning("Time: fixed step {} refused, keeping {}", step, fixedDeltaTime_);
        return;
    }
    fixedDeltaTime_ = step;
}

void Time::SetTimeScale(float scale) {
    if (!(scale >= 0.0f) || !std::isfinite(scale)) {
        log::Warning("Time: time scale {} refused, keeping {}", scale, timeScale_);
        return;
    }
    timeScale_ = scale;
}

void Time::BeginFrame(double realDelta) {
    realDelta = std::max(0.0, realDelta);
    ++frameCount_;
    unscaledDeltaTime_ = static_cast<float>(realDelta);
    unscaledTime_ += realDelta;
    // The cap applies to real time before scaling: with the default cap, a 1 s stall at scale 0.5
    // advances the game by about 0.167 s.
    const double gameDelta = std::min(realDelta, static_cast<double>(maximumDeltaTime)) * timeScale_;
    deltaTime_ = static_cast<float>(gameDelta);
    time_ += gameDelta;
    accumulator_ += gameDelta;
    stepsThisFrame_ = 0;
}

bool Time::BeginFixedStep() {
    // A tiny tolerance keeps 0.02 + 0.02 + ... from missing a step through rounding.
    if (accumulator_ + 1e-9 < fixedDeltaTime_) return false;
    if (stepsThisFrame_ >= maxStepsPerFrame) {
        // Drops the whole steps still owed but keeps the fraction: a backlog of 0.25 s at 0.02
        // leaves 0.09 after eight steps, and about 0.01 is kept.
        accumulator_ = std::fmod(accumulator_, static_cast<double>(fixedDeltaTime_));
        return false;
    }
    ++stepsThisFrame_;
    // The tolerance can admit a step slightly larger than the accumulator, so the remainder is
    // clamped at zero.
    accumulator_ = std::max(0.0, accumulator_ - fixedDeltaTime_);
    fixedTime_ += fixedDeltaTime_;
    inFixedStep_ = true;
    return true;
}

void Time::EndFixedStep() {
    inFixedStep_ = false;
}

}  // namespace eng
