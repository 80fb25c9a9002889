#pragma once
// Loudness of written audio, for the tests that listen to the game.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "engine/audio/AudioClip.h"

namespace app_tests {

struct AudioLevel {
    float rms = 0.0f, peak = 0.0f;
};

// RMS and peak of a recording between two moments (seconds from its start), clamped to its length.
inline AudioLevel Measure(const eng::AudioClip& wav, double from, double to) {
    const size_t ch = static_cast<size_t>(wav.channels());
    const size_t f0 = static_cast<size_t>(std::max(0.0, from) * wav.sampleRate());
    const size_t f1 = std::min(wav.frames(), static_cast<size_t>(std::max(0.0, to) * wav.sampleRate()));
    double sum = 0.0;
    AudioLevel l;
    for (size_t f = f0; f < f1; ++f)
        for (size_t k = 0; k < ch; ++k) {
            const float v = wav.samples()[f * ch + k];
            sum += static_cast<double>(v) * v;
            l.peak = std::max(l.peak, std::fabs(v));
        }
    if (f1 > f0) l.rms = static_cast<float>(std::sqrt(sum / static_cast<double>((f1 - f0) * ch)));
    return l;
}

}  // namespace app_tests
