/*
 * Builds percussive, tonal and noisy layers by adding them into a shared buffer, then turns a
 * finished buffer into a clip. Tonal layers go through AddTone; noise layers use AddNoise or their
 * own sample loop. Layers add to what is already there, so they can overlap freely, but those
 * taking a Noise advance its state: reordering them, or changing how many draws one makes, alters
 * the noise in every later layer. EffectClip or LoopClip comes last, since each sets the final
 * level.
 */
#include "engine/audio/SynthLayers.h"

#include <algorithm>
#include <cmath>

namespace eng::synth {

// The pitch reaches f1 after 1.5 tau, while the tone lasts 6 tau so the envelope is down to about
// 0.25 % when it is cut. The sweep uses the ratio f1 / f0, so both should be positive.
void Thump(Buffer& b, float at, float f0, float f1, float tau, float gain) {
    AddTone(b, at, tau * 6.0f, Wave::Sine, f0, f1, tau * 1.5f, gain,
            [tau](float t) { return Perc(t, 0.002f, tau); });
}

void Crack(Buffer& b, Noise& rng, float at, float len, float fHi, float fLo, float tau, float gain) {
    const size_t s0 = Samples(at), n = Samples(len);
    if (b.size() < s0 + n) b.resize(s0 + n, 0.0f);
    OnePole lp, lp2;
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The cutoff falls faster than the loudness: from 8000 to 1000 Hz, it is already near 2680
        // Hz at t = tau. Two one-pole stages in series give a steeper slope than one.
        const float fc = fLo + (fHi - fLo) * std::exp(-t / (tau * 0.7f));
        b[s0 + i] += gain * Perc(t, 0.0005f, tau) * lp2.LowPass(lp.LowPass(rng.White(), fc), fc);
    }
}

void Ring(Buffer& b, float at, float base, float tau, float gain, float brightness) {
    static constexpr float kRatios[] = {1.0f, 2.76f, 5.40f, 8.93f, 13.34f};
    static constexpr float kGains[] = {1.0f, 0.6f, 0.35f, 0.2f, 0.1f};
    for (int i = 0; i < 5; ++i) {
        // Brightness is raised to the partial's index, so the fundamental never changes; at 0.5
        // the fifth partial drops from 0.1 to 0.00625 of the gain.
        const float g = gain * kGains[i] * std::pow(brightness, static_cast<float>(i));
        // Higher partials die sooner, the fifth in a third of tau, and each gets a length matched
        // to its own decay.
        const float tt = tau / (1.0f + 0.5f * static_cast<float>(i));
        AddTone(b, at, tt * 5.0f, Wave::Sine, base * kRatios[i], base * kRatios[i], 0.0f, g,
                [tt](float t) { return Perc(t, 0.001f, tt); });
    }
}

void Knock(Buffer& b, Noise& rng, float at, float base, float gain) {
    static constexpr float kRatios[] = {1.0f, 2.3f, 4.1f};
    for (int i = 0; i < 3; ++i)
        AddTone(b, at, 0.25f, Wave::Sine, base * kRatios[i], base * kRatios[i] * 0.97f, 0.1f,
                gain / (1.0f + i), [i](float t) { return Perc(t, 0.001f, 0.045f / (1.0f + 0.6f * i)); });
    AddNoise(
        b, rng, at, 0.08f, 1.2f, gain * 0.8f, [base](float) { return base * 5.0f; },
        [](float t) { return Perc(t, 0.0005f, 0.012f); });
}

void Whoosh(Buffer& b, Noise& rng, float at, float len, float f0, float fPeak, float f1, float gain) {
    AddNoise(
        b, rng, at, len, 1.4f, gain,
        [=](float t) {
            const float k = t / len;
            // Two straight segments that meet at fPeak halfway through: going from 400 to 2000 Hz,
            // the centre is 1200 Hz a quarter of the way in.
            return k < 0.5f ? f0 + (fPeak - f0) * (k * 2.0f) : fPeak + (f1 - fPeak) * ((k - 0.5f) * 2.0f);
        },
        [len](float t) {
            const float k = t / len;
            // The half sine brings both ends to about zero, and the rising factor pushes the
            // loudest point slightly past the middle.
            return std::sin(3.14159f * std::clamp(k, 0.0f, 1.0f)) * (0.6f + 0.4f * k);
        });
}

void Bell(Buffer& b, float at, float midi, float tau, float gain, Wave w) {
    const float f = NoteHz(midi);
    AddTone(b, at, tau * 5.0f, w, f, f, 0.0f, gain, [tau](float t) { return Perc(t, 0.003f, tau); });
    AddTone(b, at, tau * 3.0f, Wave::Sine, f * 2.0f, f * 2.0f, 0.0f, gain * 0.35f,
            [tau](float t) { return Perc(t, 0.002f, tau * 0.5f); });
    // At 3.01 rather than 3 times the note, this partial beats slowly against the third harmonic
    // of a non-sine wave, about 4.4 Hz at A 440.
    AddTone(b, at, tau * 2.0f, Wave::Sine, f * 3.01f, f * 3.01f, 0.0f, gain * 0.12f,
            [tau](float t) { return Perc(t, 0.001f, tau * 0.3f); });
}

void Tinkles(Buffer& b, Noise& rng, float at, float spread, int count, float gain) {
    for (int i = 0; i < count; ++i) {
        // The exponent crowds tinkles towards the start: a draw of 0.5 lands at about 0.33 of the
        // spread. The four draws stay in separate statements so their order is fixed.
        const float t = at + spread * std::pow(rng.Uniform(0.0f, 1.0f), 1.6f);
        const float f = rng.Uniform(2400.0f, 7200.0f);
        const float tau = rng.Uniform(0.02f, 0.09f);
        // Later tinkles are quieter, down to 40 % at the end of the spread; the floor of 0.01
        // prevents a division by zero when the spread is 0.
        const float g = gain * rng.Uniform(0.3f, 1.0f) * (1.0f - 0.6f * (t - at) / std::max(spread, 0.01f));
        AddTone(b, t, tau * 5.0f, Wave::Sine, f, f * 1.02f, tau, g,
                [tau](float x) { return Perc(x, 0.0005f, tau); });
        AddTone(b, t, tau * 3.0f, Wave::Sine, f * 2.63f, f * 2.63f, 0.0f, g * 0.3f,
                [tau](float x) { return Perc(x, 0.0005f, tau * 0.5f); });
    }
}

void Rumble(Buffer& b, Noise& rng, float at, float len, float hz, float gain, float attack, float tau) {
    const size_t s0 = Samples(at), n = Samples(len);
    if (b.size() < s0 + n) b.resize(s0 + n, 0.0f);
    Biquad lp(Biquad::LowPass, hz, 0.8f);
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The brown noise level is kept in the generator, so a second rumble from the same one
        // carries on from where the first stopped.
        b[s0 + i] += gain * Perc(t, attack, tau) * lp(rng.Brown() * 3.0f);
    }
}

void Buzz(Buffer& b, Noise& rng, float at, float len, float hz0, float hz1, float gain, float crackle) {
    const size_t s0 = Samples(at), n = Samples(len);
    if (b.size() < s0 + n) b.resize(s0 + n, 0.0f);
    Biquad body(Biquad::BandPass, 900.0f, 0.7f), hp(Biquad::HighPass, 2500.0f, 0.7f);
    float phase = 0.0f, flicker = 1.0f;
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float hz = hz0 + (hz1 - hz0) * std::min(1.0f, t / len);
        const float step = hz / kRate;
        phase += step;
        phase -= std::floor(phase);
        // The flicker level is held for 256 samples, about 5.8 ms, and stays between 0.75 and 1.
        if ((i & 255u) == 0) flicker = 0.75f + 0.25f * rng.Uniform(0.0f, 1.0f);
        const float saw = Osc(Wave::Saw, phase, step) + 0.5f * Osc(Wave::Square, phase, step);
        float v = 0.6f * saw + 1.4f * body(saw);
        // Either branch draws one more sample and runs the high-pass once, so the filter stays
        // continuous and changing crackle doesn't shift later draws.
        if (rng.Uniform(0.0f, 1.0f) < crackle)
            v += 3.0f * hp(rng.White());
        else
            v += 0.3f * hp(rng.White() * 0.3f);
        b[s0 + i] += gain * flicker * v;
    }
}

AudioClipPtr EffectClip(const std::string& name, Buffer b, float peak, float fadeOut) {
    // Fading comes first so that the peak is measured on what remains; otherwise a loud sample
    // near an edge could leave the clip below the requested level.
    FadeEdges(b, 0.0008f, fadeOut);
    Normalize(b, peak);
    return AudioClip::FromFloat(name, 1, kRate, std::move(b));
}

AudioClipPtr LoopClip(const std::string& name, Buffer b, float length, float peak) {
    // Folding sums the tail onto the start and can raise the level, so it must precede
    // normalising. There are no edge fades, which would cause a dip at each repeat.
    FoldLoop(b, length);
    Normalize(b, peak);
    return AudioClip::FromFloat(name, 1, kRate, std::move(b));
}

}  // namespace eng::synth
