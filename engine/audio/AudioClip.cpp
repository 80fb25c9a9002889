/*
 * Builds audio clips from interleaved samples and measures or exports them. Both factories end in
 * the float one, which repairs bad input with a warning instead of failing, so callers always get
 * a clip, possibly an empty one. The constructor checks nothing itself, so the measuring and
 * export code relies on the factories for finite samples.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cmath>

#include "engine/core/Log.h"

namespace eng {

namespace {
// Atomic, so clips created on different threads still get distinct ids; the first is 1.
std::atomic<uint64_t> g_nextClipId{1};
}

AudioClip::AudioClip(std::string name, int channels, int sampleRate, std::vector<float> samples)
    : name_(std::move(name)),
      channels_(channels),
      sampleRate_(sampleRate),
      samples_(std::move(samples)),
      id_(g_nextClipId++) {}

AudioClipPtr AudioClip::FromFloat(std::string name, int channels, int sampleRate, std::vector<float> s) {
    // Has to precede the frame check below, which divides by the channel count.
    if (channels != 1 && channels != 2) {
        log::Warning("AudioClip '{}': {} channels is not mono or stereo; using an empty mono clip", name,
                     channels);
        return std::make_shared<AudioClip>(std::move(name), 1, 44100, std::vector<float>{});
    }
    if (sampleRate <= 0) {
        log::Warning("AudioClip '{}': sample rate {} is not positive; using an empty clip", name, sampleRate);
        return std::make_shared<AudioClip>(std::move(name), channels, 44100, std::vector<float>{});
    }
    if (s.size() % static_cast<size_t>(channels) != 0) {
        log::Warning(
            "AudioClip '{}': {} samples is not a whole number of {}-channel frames; the last partial "
            "frame is dropped",
            name, s.size(), channels);
        // Five stereo samples become four, that is, two whole frames.
        s.resize(s.size() - s.size() % static_cast<size_t>(channels));
    }
    // One NaN would otherwise spread through the sum in Rms and leave ToPcm16 nothing meaningful
    // to round.
    size_t bad = 0;
    for (float& v : s)
        if (!std::isfinite(v)) {
            v = 0.0f;
            ++bad;
        }
    if (bad) log::Warning("AudioClip '{}': {} non-finite samples replaced by silence", name, bad);
    return std::make_shared<AudioClip>(std::move(name), channels, sampleRate, std::move(s));
}

AudioClipPtr AudioClip::FromPcm16(std::string name, int channels, int sampleRate,
                                  const std::vector<int16_t>& interleaved) {
    std::vector<float> s(interleaved.size());
    // Maps -32768 to exactly -1 and 32767 to just under 1.
    for (size_t i = 0; i < s.size(); ++i) s[i] = static_cast<float>(interleaved[i]) / 32768.0f;
    return FromFloat(std::move(name), channels, sampleRate, std::move(s));
}

float AudioClip::Peak() const {
    float p = 0.0f;
    for (float v : samples_) p = std::max(p, std::fabs(v));
    return p;
}

float AudioClip::Rms() const {
    // Avoids dividing zero by zero for an empty clip.
    if (samples_.empty()) return 0.0f;
    // Summing in double keeps small squares from being lost against a large running total in long
    // clips.
    double sum = 0.0;
    for (float v : samples_) sum += static_cast<double>(v) * v;
    return static_cast<float>(std::sqrt(sum / static_cast<double>(samples_.size())));
}

std::vector<int16_t> AudioClip::ToPcm16() const {
    std::vector<int16_t> out(samples_.size());
    for (size_t i = 0; i < out.size(); ++i) {
        const float v = std::clamp(samples_[i], -1.0f, 1.0f);
        // The scale matches FromPcm16, so 16-bit samples survive the round trip unchanged. Full
        // scale 1.0 gives 32768, one more than int16_t holds, hence the second clamp to 32767.
        out[i] = static_cast<int16_t>(std::clamp(std::lround(v * 32768.0f), -32768L, 32767L));
    }
    return out;
}

}  // namespace eng
