#pragma once
// Small synthesis toolkit for the procedural sound bank: oscillators, noise, envelopes, filters, a reverb.
//
// Everything works on mono float buffers at one sample rate (kRate) and is deterministic: noise comes from a
// local generator seeded per sound, never from the game's shared random generator, so the bank sounds the
// same whatever the game drew before. Filters are the usual one-pole and RBJ biquad forms; the reverb is a
// small Schroeder network (parallel combs into series all-passes), enough for tails and rooms.
// Thread-safe (no shared state).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace eng::synth {

// The per-sample helpers are forced inline: the bank is made at start-up in every build, and in debug builds
// (-O1 does not inline small functions) the calls alone would double its cost.
#define SYNTH_INLINE [[gnu::always_inline]] inline

inline constexpr int kRate = 44100;
inline constexpr float kTwoPi = 6.28318530718f;

using Buffer = std::vector<float>;

inline size_t Samples(float seconds) {
    return static_cast<size_t>(std::max(0.0f, seconds) * kRate);
}
inline Buffer Silence(float seconds) {
    return Buffer(Samples(seconds), 0.0f);
}

// Deterministic noise (xorshift32).
class Noise {
public:
    explicit Noise(uint32_t seed) : s_(seed ? seed : 0x9E3779B9u) {}
    SYNTH_INLINE float White() {  // uniform in [-1, 1]
        s_ ^= s_ << 13;
        s_ ^= s_ >> 17;
        s_ ^= s_ << 5;
        return static_cast<float>(s_) / 2147483648.0f - 1.0f;
    }
    float Uniform(float lo, float hi) { return lo + (hi - lo) * (White() * 0.5f + 0.5f); }
    // Integrated (brown) noise, for rumbles.
    float Brown() {
        brown_ = 0.985f * brown_ + 0.12f * White();
        return brown_;
    }

private:
    uint32_t s_;
    float brown_ = 0.0f;
};

// Stable 32-bit hash of a name (FNV-1a), for per-sound seeds.
uint32_t Hash(const char* text);

// Converts a MIDI note to Hz (69 = A4 = 440 Hz).
inline float NoteHz(float midi) {
    return 440.0f * std::pow(2.0f, (midi - 69.0f) / 12.0f);
}

// sin(2 pi phase) from a table with linear interpolation (any phase; about 1e-5 error): the bank renders
// millions of sine samples, and std::sin would dominate its start-up time.
inline constexpr int kSineTableSize = 4096;
struct SineTable {
    float v[kSineTableSize + 1];
    SineTable() {
        for (int i = 0; i <= kSineTableSize; ++i)
            v[i] = static_cast<float>(std::sin(6.283185307179586 * i / kSineTableSize));
    }
};
inline const SineTable kSineTable;
SYNTH_INLINE float Sin01(float phase) {
    phase -= std::floor(phase);
    const float x = phase * kSineTableSize;
    const int i = static_cast<int>(x);
    const float frac = x - static_cast<float>(i);
    return kSineTable.v[i] + (kSineTable.v[i + 1] - kSineTable.v[i]) * frac;
}

enum class Wave { Sine, Triangle, Saw, Square, Pulse25 };
// One sample of a waveform at phase in [0, 1). Saw and square are band-limited with polyBLEP.
// polyBLEP residual: removes the aliasing step of a naive discontinuity.
SYNTH_INLINE float Blep(float t, float dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}
SYNTH_INLINE float Osc(Wave w, float phase, float dt) {
    switch (w) {
        case Wave::Sine: return Sin01(phase);
        case Wave::Triangle: return 4.0f * std::fabs(phase - 0.5f) - 1.0f;
        case Wave::Saw: return 2.0f * phase - 1.0f - Blep(phase, dt);
        case Wave::Square:
        case Wave::Pulse25: {
            const float width = w == Wave::Square ? 0.5f : 0.25f;
            float v = phase < width ? 1.0f : -1.0f;
            v += Blep(phase, dt);
            float p2 = phase + (1.0f - width);
            p2 -= std::floor(p2);
            v -= Blep(p2, dt);
            return v;
        }
    }
    return 0.0f;
}

// Envelopes (value at time t seconds).
SYNTH_INLINE float ExpDecay(float t, float tau) {
    return t < 0.0f ? 0.0f : std::exp(-t / tau);
}
float Adsr(float t, float attack, float decay, float sustain, float release, float noteLength);
// Attack then exponential decay, the usual percussive shape.
SYNTH_INLINE float Perc(float t, float attack, float tau) {
    if (t < 0.0f) return 0.0f;
    return t < attack ? t / attack : std::exp(-(t - attack) / tau);
}

// RBJ biquad.
class Biquad {
public:
    enum Type { LowPass, HighPass, BandPass, Peak };
    Biquad() = default;
    Biquad(Type type, float hz, float q, float gainDb = 0.0f) { Set(type, hz, q, gainDb); }
    void Set(Type type, float hz, float q, float gainDb = 0.0f);
    SYNTH_INLINE float operator()(float x) {
        const float y = b0_ * x + z1_;
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        return y;
    }

private:
    float b0_ = 1, b1_ = 0, b2_ = 0, a1_ = 0, a2_ = 0, z1_ = 0, z2_ = 0;
};

// One-pole low pass (smoothing); `hz` may change every sample.
class OnePole {
public:
    SYNTH_INLINE float LowPass(float x, float hz) {
        // 1 - exp(-w) approximated by w / (1 + w): within 5 % below 3 kHz, and no exp per sample.
        const float w = kTwoPi * hz / kRate;
        const float a = w / (1.0f + w);
        y_ += a * (x - y_);
        return y_;
    }
    SYNTH_INLINE float HighPass(float x, float hz) { return x - LowPass(x, hz); }

private:
    float y_ = 0.0f;
};

// A sine (or other wave) with a pitch sweeping exponentially from f0 to f1 over `sweep` seconds, times an
// amplitude envelope given as a callable of t.
template <class Env>
void AddTone(Buffer& out, float start, float length, Wave w, float f0, float f1, float sweep, float gain,
             Env env) {
    float phase = 0.0f;
    const size_t s0 = Samples(start);
    const size_t n = Samples(length);
    if (out.size() < s0 + n) out.resize(s0 + n, 0.0f);
    // The exponential sweep as a per-sample ratio, until `sweep` seconds have passed.
    const size_t sweepSamples = Samples(sweep);
    const float ratio = sweepSamples > 0 ? std::pow(f1 / f0, 1.0f / static_cast<float>(sweepSamples)) : 1.0f;
    float f = sweepSamples > 0 ? f0 : f1;
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        if (i < sweepSamples) f *= ratio;
        const float step = f / kRate;
        out[s0 + i] += gain * env(t) * Osc(w, phase, step);
        phase += step;
        phase -= std::floor(phase);
    }
}

// Filtered noise with a band-pass whose centre moves over time: centre(t) in Hz, env(t) the amplitude.
template <class Centre, class Env>
void AddNoise(Buffer& out, Noise& rng, float start, float length, float q, float gain, Centre centre,
              Env env) {
    const size_t s0 = Samples(start);
    const size_t n = Samples(length);
    if (out.size() < s0 + n) out.resize(s0 + n, 0.0f);
    Biquad f;
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        if ((i & 31u) == 0) f.Set(Biquad::BandPass, centre(t), q);
        out[s0 + i] += gain * env(t) * f(rng.White());
    }
}

// In-place filters over a whole buffer.
void LowPass(Buffer& b, float hz, float q = 0.707f);
void HighPass(Buffer& b, float hz, float q = 0.707f);
// Gentle saturation (tanh) with the drive given; keeps peaks under 1.
void SoftClip(Buffer& b, float drive);
// Scales so the largest sample is `peak` (silence stays silence).
void Normalize(Buffer& b, float peak);
// Short fades at both ends so a clip never starts or stops with a click.
void FadeEdges(Buffer& b, float fadeIn, float fadeOut);
// Mixes `src` into `dst` at `start` seconds with `gain`.
void Mix(Buffer& dst, const Buffer& src, float start, float gain);
// Schroeder reverb: returns dry + wet, the buffer grows by `tail` seconds.
Buffer Reverb(const Buffer& dry, float roomSize, float damping, float wet, float tail);
// For loops: folds everything past `length` seconds back onto the start, so the loop is seamless, and cuts
// the buffer to `length`.
void FoldLoop(Buffer& b, float length);

}  // namespace eng::synth
