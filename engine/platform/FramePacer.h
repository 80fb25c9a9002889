#pragma once
// Caps the frame rate at the engine's target (Engine::targetFrameRate(); -1 or 0: uncapped) whether or not
// vsync blocks — offscreen swaps and some compositors never wait, and a minimised window must not spin.
// Sleeps with SDL_Delay for the bulk and yields for the last millisecond; the deadline advances by whole
// frame periods so the average rate stays on target, and resets after a long stall instead of racing to catch
// up. Main thread only.
#include <cstdint>

namespace eng {

class FramePacer {
public:
    // Waits until the next frame is due at `fps`.
    void Wait(int fps);
    // The time from one Wait to the next, in milliseconds (0 before the second call).
    double lastFrameMs() const { return lastFrameMs_; }

private:
    uint64_t next_ = 0;
    uint64_t last_ = 0;
    double lastFrameMs_ = 0.0;
};

}  // namespace eng
