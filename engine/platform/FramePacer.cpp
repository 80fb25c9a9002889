/*
 * Holds a frame until its deadline on SDL's performance counter, then records the time since the
 * previous call.
 */
#include "engine/platform/FramePacer.h"

#include <SDL.h>

#include <thread>

namespace eng {

void FramePacer::Wait(int fps) {
    const uint64_t freq = SDL_GetPerformanceFrequency();
    uint64_t now = SDL_GetPerformanceCounter();
    if (fps > 0) {
        const uint64_t period = freq / static_cast<uint64_t>(fps);
        if (next_ == 0 || now > next_ + period * 4) next_ = now;  // first frame, or a stall: start afresh
        while (now < next_) {
            const uint64_t remainingMs = (next_ - now) * 1000 / freq;
            // With 10 ms left this sleeps 9; SDL_Delay can overrun, so the rest is spent yielding.
            if (remainingMs > 1)
                SDL_Delay(static_cast<Uint32>(remainingMs - 1));
            else
                std::this_thread::yield();
            now = SDL_GetPerformanceCounter();
        }
        next_ += period;
    }
    // Measured for uncapped frames too.
    if (last_ != 0) lastFrameMs_ = static_cast<double>(now - last_) * 1000.0 / static_cast<double>(freq);
    last_ = now;
}

}  // namespace eng
