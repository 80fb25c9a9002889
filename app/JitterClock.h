#pragma once
// A frame clock for tools and tests that try the game at other frame rates: frames of `step` real seconds,
// each varied at random by up to `jitter` of it, from its own generator seeded with `seed` (so a run
// repeats). The first frame is of no time, as the engine's own clocks start.
#include <random>

#include "engine/core/Time.h"

namespace app {

class JitterClock final : public eng::FrameClock {
public:
    JitterClock(double step, double jitter, unsigned seed) : step_(step), jitter_(jitter), rng_(seed) {}
    double Tick() override {
        if (first_) {
            first_ = false;
            return 0.0;
        }
        if (jitter_ <= 0.0) return step_;
        return step_ * std::uniform_real_distribution<double>(1.0 - jitter_, 1.0 + jitter_)(rng_);
    }

private:
    double step_, jitter_;
    std::mt19937 rng_;
    bool first_ = true;
};

}  // namespace app
