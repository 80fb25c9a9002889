// The two music tracks, composed as data and rendered by small instruments: the game's own code, because
// the arrangement (voices, chords, fills) is easier to read as code than as a patch.
//
// "idle" (start screen): C major, 96 BPM, 8 bars of Cmaj7 - Am7 - Fmaj7 - G6 twice; soft electric-piano
// chords, a round bass, an arpeggio and, in the second half, a bell melody over a light kit.
// "game" (in a level): A minor, 124 BPM, 8 bars of Am - F - C - G twice; pumping octave bass, off-beat saw
// stabs, a sixteenth arpeggio, a square lead in the second half, four-on-the-floor drums.
// Each voice is rendered mono and panned into a stereo pair; chords and leads share a reverb send. The whole
// loop is rendered with its tails and folded so the last bar rings into the first without a seam.
#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <tuple>

#include "core/SoundRecipes.h"
#include "engine/audio/Synth.h"

namespace game_sounds {

namespace {

using namespace eng::synth;
using eng::AudioClip;
using eng::AudioClipPtr;

struct Stereo {
    Buffer l, r;
    explicit Stereo(float seconds) : l(Silence(seconds)), r(Silence(seconds)) {}
    // Equal-power pan: -1 left, +1 right.
    void Add(const Buffer& mono, float start, float gain, float pan) {
        const float a = (pan + 1.0f) * 0.25f * 3.14159265f;
        Mix(l, mono, start, gain * std::cos(a));
        Mix(r, mono, start, gain * std::sin(a));
    }
};

struct Note {
    float beat, midi, beats, velocity;
};

// Rendered notes by (instrument, pitch, length, velocity): a loop repeats its chords, so most notes are made
// once and mixed many times.
class NoteCache {
public:
    template <class Make>
    const Buffer& Get(int instrument, float midi, float seconds, float velocity, Make make) {
        const auto key = std::make_tuple(instrument, std::lround(midi * 16.0f),
                                         std::lround(seconds * 1000.0f), std::lround(velocity * 1000.0f));
        auto it = notes_.find(key);
        if (it == notes_.end()) it = notes_.emplace(key, make()).first;
        return it->second;
    }

private:
    std::map<std::tuple<int, long, long, long>, Buffer> notes_;
};

// --- Instruments (one note into a fresh mono buffer) ---

Buffer Bass(float midi, float seconds, float velocity, float pluck) {
    Buffer b = Silence(seconds + 0.15f);
    const float f = NoteHz(midi);
    float phase = 0.0f;
    OnePole lp1, lp2;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float step = f / kRate;
        phase += step;
        phase -= std::floor(phase);
        const float raw = 0.6f * Osc(Wave::Saw, phase, step) + 0.5f * Osc(Wave::Sine, phase, step);
        const float cutoff = 180.0f + pluck * std::exp(-t / 0.09f) + 2.5f * f;
        b[i] = velocity * Adsr(t, 0.004f, 0.15f, 0.75f, 0.08f, seconds) *
               lp2.LowPass(lp1.LowPass(raw, cutoff), cutoff);
    }
    return b;
}

// A two-operator FM electric piano.
Buffer EPiano(float midi, float seconds, float velocity) {
    Buffer b = Silence(seconds + 0.6f);
    const float f = NoteHz(midi);
    const size_t tineEnd = Samples(0.15f);
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float index = (1.6f * std::exp(-t / 0.25f) + 0.2f) / kTwoPi;  // in cycles
        const float carrier = f * t;
        const float mod = Sin01(carrier) * index;
        const float tine = i < tineEnd ? Sin01(carrier * 7.0f) * 0.05f * std::exp(-t / 0.03f) : 0.0f;
        b[i] = velocity * Adsr(t, 0.003f, 1.2f, 0.35f, 0.5f, seconds) * (Sin01(carrier + mod) + tine);
    }
    return b;
}

// Detuned saws through a closing low-pass: a short synth stab.
Buffer SawStab(float midi, float seconds, float velocity) {
    Buffer b = Silence(seconds + 0.1f);
    const float f = NoteHz(midi);
    float p1 = 0.0f, p2 = 0.37f;
    OnePole lp1, lp2;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float s1 = f * 1.004f / kRate, s2 = f * 0.996f / kRate;
        p1 += s1;
        p1 -= std::floor(p1);
        p2 += s2;
        p2 -= std::floor(p2);
        const float raw = 0.5f * (Osc(Wave::Saw, p1, s1) + Osc(Wave::Saw, p2, s2));
        const float cutoff = 500.0f + 3500.0f * std::exp(-t / 0.07f);
        b[i] = velocity * Adsr(t, 0.003f, 0.1f, 0.5f, 0.06f, seconds) *
               lp2.LowPass(lp1.LowPass(raw, cutoff), cutoff);
    }
    return b;
}

Buffer Pluck(float midi, float seconds, float velocity, Wave w, float tau) {
    Buffer b = Silence(seconds + 0.2f);
    const float f = NoteHz(midi);
    float phase = 0.0f;
    OnePole lp;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float step = f / kRate;
        phase += step;
        phase -= std::floor(phase);
        const float cutoff = 800.0f + 5000.0f * std::exp(-t / tau);
        b[i] = velocity * Perc(t, 0.002f, tau * 2.0f) * (t < seconds + 0.15f ? 1.0f : 0.0f) *
               lp.LowPass(Osc(w, phase, step), cutoff);
    }
    return b;
}

Buffer Lead(float midi, float seconds, float velocity, Wave w) {
    Buffer b = Silence(seconds + 0.25f);
    const float f = NoteHz(midi);
    float phase = 0.0f;
    OnePole lp;
    for (size_t i = 0; i < b.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float vib = 1.0f + 0.004f * std::sin(kTwoPi * 5.5f * t) * std::min(1.0f, t / 0.3f);
        const float step = f * vib / kRate;
        phase += step;
        phase -= std::floor(phase);
        b[i] =
            velocity * Adsr(t, 0.01f, 0.12f, 0.7f, 0.12f, seconds) * lp.LowPass(Osc(w, phase, step), 3800.0f);
    }
    return b;
}

Buffer Kick(float velocity) {
    Buffer b = Silence(0.4f);
    AddTone(b, 0.0f, 0.4f, Wave::Sine, 160.0f, 45.0f, 0.07f, velocity,
            [](float t) { return Perc(t, 0.001f, 0.14f); });
    AddTone(b, 0.0f, 0.01f, Wave::Triangle, 1200.0f, 600.0f, 0.01f, 0.3f * velocity,
            [](float t) { return Perc(t, 0.0002f, 0.002f); });
    return b;
}

Buffer Snare(Noise& rng, float velocity, float tone) {
    Buffer b = Silence(0.3f);
    Buffer n = Silence(0.3f);
    for (size_t i = 0; i < n.size(); ++i)
        n[i] = rng.White() * Perc(static_cast<float>(i) / kRate, 0.001f, 0.06f);
    HighPass(n, 1400.0f);
    Mix(b, n, 0.0f, velocity);
    AddTone(b, 0.0f, 0.15f, Wave::Triangle, tone, tone * 0.8f, 0.05f, 0.5f * velocity,
            [](float t) { return Perc(t, 0.001f, 0.04f); });
    return b;
}

Buffer Hat(Noise& rng, float velocity, float tau) {
    Buffer b = Silence(tau * 6.0f);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = rng.White() * Perc(static_cast<float>(i) / kRate, 0.0005f, tau);
    HighPass(b, 7500.0f);
    for (float& v : b) v *= velocity;
    return b;
}

Buffer Crash(Noise& rng, float velocity) {
    Buffer b = Silence(1.6f);
    for (size_t i = 0; i < b.size(); ++i)
        b[i] = rng.White() * Perc(static_cast<float>(i) / kRate, 0.002f, 0.45f);
    HighPass(b, 4500.0f);
    for (float& v : b) v *= velocity;
    return b;
}

AudioClipPtr Master(const std::string& name, Stereo dry, Stereo send, float loopSeconds) {
    // One reverb on the summed send; the right side hears it 11 ms later, which is enough to make it wide.
    Buffer mono(send.l.size());
    for (size_t i = 0; i < mono.size(); ++i) mono[i] = 0.5f * (send.l[i] + send.r[i]);
    const Buffer wet = Reverb(mono, 0.75f, 0.45f, 1.0f, 2.0f);
    Mix(dry.l, wet, 0.0f, 0.3f);
    Mix(dry.r, wet, 0.011f, 0.3f);
    FoldLoop(dry.l, loopSeconds);
    FoldLoop(dry.r, loopSeconds);
    SoftClip(dry.l, 1.2f);
    SoftClip(dry.r, 1.2f);
    Buffer out(dry.l.size() * 2);
    float peak = 0.0f;
    for (size_t i = 0; i < dry.l.size(); ++i)
        peak = std::max({peak, std::fabs(dry.l[i]), std::fabs(dry.r[i])});
    const float k = peak > 0.0f ? 0.8f / peak : 1.0f;
    for (size_t i = 0; i < dry.l.size(); ++i) {
        out[2 * i] = dry.l[i] * k;
        out[2 * i + 1] = dry.r[i] * k;
    }
    return AudioClip::FromFloat(name, 2, kRate, std::move(out));
}

}  // namespace

AudioClipPtr IdleMusic(const std::string& name) {
    constexpr float kBpm = 96.0f, kBeat = 60.0f / kBpm, kBars = 8.0f, kLen = kBars * 4.0f * kBeat;
    Noise rng(Hash(name.c_str()));
    NoteCache cache;
    Stereo dry(kLen + 2.0f), send(kLen + 2.0f);
    const float chords[4][4] = {{60, 64, 67, 71}, {57, 60, 64, 67}, {57, 60, 64, 65}, {55, 59, 62, 64}};
    const float roots[4] = {36, 33, 41, 31};
    for (int bar = 0; bar < 8; ++bar) {
        const int c = bar % 4;
        const float t0 = bar * 4.0f * kBeat;
        // Chords: a long one on the downbeat and a push on the and of 2.
        for (int i = 0; i < 4; ++i) {
            const float pan = -0.3f + 0.2f * i;
            const Buffer& n1 = cache.Get(0, chords[c][i], 1.4f * kBeat, 0.16f,
                                         [&] { return EPiano(chords[c][i], 1.4f * kBeat, 0.16f); });
            dry.Add(n1, t0, 1.0f, pan);
            send.Add(n1, t0, 0.6f, pan);
            const Buffer& n2 = cache.Get(0, chords[c][i], 1.8f * kBeat, 0.11f,
                                         [&] { return EPiano(chords[c][i], 1.8f * kBeat, 0.11f); });
            dry.Add(n2, t0 + 1.5f * kBeat, 1.0f, pan);
            send.Add(n2, t0 + 1.5f * kBeat, 0.6f, pan);
        }
        // Bass: root, fifth, and a pickup octave.
        auto bass = [&](float midi, float beats, float vel, float pluck) -> const Buffer& {
            return cache.Get(1, midi, beats * kBeat, vel,
                             [&] { return Bass(midi, beats * kBeat, vel, pluck); });
        };
        dry.Add(bass(roots[c], 1.4f, 0.5f, 900.0f), t0, 1.0f, 0.0f);
        dry.Add(bass(roots[c] + 7.0f, 0.9f, 0.4f, 700.0f), t0 + 2.0f * kBeat, 1.0f, 0.0f);
        dry.Add(bass(roots[c] + 12.0f, 0.4f, 0.35f, 900.0f), t0 + 3.5f * kBeat, 1.0f, 0.0f);
        // Arpeggio: eighths up the chord, an octave above.
        for (int e = 0; e < 8; ++e) {
            const float m = chords[c][(e * 3 + bar) % 4] + 12.0f;
            const float vel = e % 2 ? 0.06f : 0.09f;
            const Buffer& p = cache.Get(2, m, 0.4f * kBeat, vel,
                                        [&] { return Pluck(m, 0.4f * kBeat, vel, Wave::Triangle, 0.08f); });
            dry.Add(p, t0 + e * 0.5f * kBeat, 1.0f, -0.5f);
            send.Add(p, t0 + e * 0.5f * kBeat, 0.8f, 0.5f);
        }
        // Drums: soft kick on 1 and 3 (and the and of 3), snare on 2 and 4 from bar 2, swung hats.
        auto kick = [&](float vel) -> const Buffer& {
            return cache.Get(3, 0, 0, vel, [&] { return Kick(vel); });
        };
        dry.Add(kick(0.55f), t0, 1.0f, 0.0f);
        dry.Add(kick(0.45f), t0 + 2.0f * kBeat, 1.0f, 0.0f);
        if (bar % 2 == 1) dry.Add(kick(0.3f), t0 + 2.5f * kBeat, 1.0f, 0.0f);
        if (bar > 0) {
            dry.Add(Snare(rng, 0.22f, 210.0f), t0 + kBeat, 1.0f, 0.05f);
            dry.Add(Snare(rng, 0.22f, 210.0f), t0 + 3.0f * kBeat, 1.0f, 0.05f);
        }
        for (int e = 0; e < 8; ++e) {
            const float swing = e % 2 ? 0.08f * kBeat : 0.0f;
            dry.Add(Hat(rng, e % 2 ? 0.05f : 0.08f, 0.025f), t0 + e * 0.5f * kBeat + swing, 1.0f, 0.35f);
        }
    }
    // Bell melody over bars 5 to 8 (C major pentatonic).
    const Note melody[] = {{16, 76, 1.5f, 1}, {17.5f, 79, 0.5f, 0.8f}, {18, 81, 1, 1}, {19, 79, 1, 0.8f},
                           {20, 76, 1.5f, 1}, {21.5f, 74, 0.5f, 0.8f}, {22, 72, 2, 1}, {24, 69, 1, 0.9f},
                           {25, 72, 1, 0.9f}, {26, 74, 1, 0.9f},       {27, 76, 1, 1}, {28, 74, 2, 1},
                           {30, 67, 1, 0.8f}, {31, 74, 1, 0.9f}};
    for (const Note& n : melody) {
        Buffer b = Silence(n.beats * kBeat + 1.0f);
        AddTone(b, 0.0f, n.beats * kBeat + 1.0f, Wave::Sine, NoteHz(n.midi), NoteHz(n.midi), 0.0f,
                0.2f * n.velocity, [](float t) { return Perc(t, 0.004f, 0.45f); });
        AddTone(b, 0.0f, 0.6f, Wave::Sine, NoteHz(n.midi) * 4.0f, NoteHz(n.midi) * 4.0f, 0.0f,
                0.03f * n.velocity, [](float t) { return Perc(t, 0.002f, 0.08f); });
        dry.Add(b, n.beat * kBeat, 1.0f, 0.2f);
        send.Add(b, n.beat * kBeat, 1.0f, 0.2f);
    }
    return Master(name, std::move(dry), std::move(send), kLen);
}

AudioClipPtr GameMusic(const std::string& name) {
    constexpr float kBpm = 124.0f, kBeat = 60.0f / kBpm, kBars = 8.0f, kLen = kBars * 4.0f * kBeat;
    Noise rng(Hash(name.c_str()));
    NoteCache cache;
    Stereo dry(kLen + 2.0f), send(kLen + 2.0f);
    const float chords[4][3] = {{57, 60, 64}, {57, 60, 65}, {55, 60, 64}, {55, 59, 62}};
    const float roots[4] = {33, 29, 36, 31};
    for (int bar = 0; bar < 8; ++bar) {
        const int c = bar % 4;
        const float t0 = bar * 4.0f * kBeat;
        // Octave bass on eighths.
        for (int e = 0; e < 8; ++e) {
            const float m = roots[c] + (e % 2 ? 12.0f : 0.0f), vel = e % 2 ? 0.32f : 0.42f;
            dry.Add(cache.Get(1, m, 0.42f * kBeat, vel, [&] { return Bass(m, 0.42f * kBeat, vel, 1400.0f); }),
                    t0 + e * 0.5f * kBeat, 1.0f, 0.0f);
        }
        // Off-beat stabs.
        for (int q = 0; q < 4; ++q)
            for (int i = 0; i < 3; ++i) {
                const float m = chords[c][i] + 12.0f;
                const Buffer& s =
                    cache.Get(4, m, 0.3f * kBeat, 0.07f, [&] { return SawStab(m, 0.3f * kBeat, 0.07f); });
                const float pan = -0.4f + 0.4f * i;
                dry.Add(s, t0 + (q + 0.5f) * kBeat, 1.0f, pan);
                send.Add(s, t0 + (q + 0.5f) * kBeat, 0.7f, -pan);
            }
        // Sixteenth arpeggio, panned left, from bar 3.
        if (bar >= 2)
            for (int s = 0; s < 16; ++s) {
                static constexpr int kPattern[] = {0, 1, 2, 1, 2, 0, 1, 2, 0, 2, 1, 2, 0, 1, 2, 1};
                const float m = chords[c][kPattern[s]] + 24.0f;
                const float vel = s % 4 == 0 ? 0.07f : 0.045f;
                const Buffer& p = cache.Get(2, m, 0.2f * kBeat, vel, [&] {
                    return Pluck(m, 0.2f * kBeat, vel, Wave::Pulse25, 0.04f);
                });
                dry.Add(p, t0 + s * 0.25f * kBeat, 1.0f, -0.55f);
                send.Add(p, t0 + s * 0.25f * kBeat, 0.6f, 0.55f);
            }
        // Drums: four on the floor, snare on 2 and 4, sixteenth hats with open hats on the off-beats.
        const Buffer& kick = cache.Get(3, 0, 0, 0.75f, [] { return Kick(0.75f); });
        for (int q = 0; q < 4; ++q) dry.Add(kick, t0 + q * kBeat, 1.0f, 0.0f);
        dry.Add(Snare(rng, 0.4f, 190.0f), t0 + kBeat, 1.0f, 0.0f);
        dry.Add(Snare(rng, 0.4f, 190.0f), t0 + 3.0f * kBeat, 1.0f, 0.0f);
        if (bar % 4 == 3) dry.Add(Snare(rng, 0.25f, 230.0f), t0 + 3.75f * kBeat, 1.0f, 0.1f);  // fill
        for (int s = 0; s < 16; ++s) {
            const bool open = s % 4 == 2;
            dry.Add(Hat(rng, open ? 0.07f : (s % 2 ? 0.035f : 0.055f), open ? 0.09f : 0.02f),
                    t0 + s * 0.25f * kBeat, 1.0f, 0.3f);
        }
        if (bar == 0 || bar == 4) dry.Add(Crash(rng, 0.12f), t0, 1.0f, -0.2f);
    }
    // Square lead over bars 5 to 8 (A minor pentatonic).
    const Note melody[] = {{16, 69, 0.5f, 0.9f},
                           {16.5f, 72, 0.5f, 0.9f},
                           {17, 76, 1, 1},
                           {18, 74, 0.5f, 0.9f},
                           {18.5f, 72, 0.5f, 0.9f},
                           {19, 69, 1, 1},
                           {20, 72, 0.5f, 0.9f},
                           {20.5f, 74, 0.5f, 0.9f},
                           {21, 76, 1, 1},
                           {22, 79, 1, 1},
                           {23, 76, 1, 0.9f},
                           {24, 79, 0.75f, 1},
                           {24.75f, 76, 0.75f, 0.9f},
                           {25.5f, 74, 0.5f, 0.9f},
                           {26, 72, 1, 1},
                           {27, 74, 1, 0.9f},
                           {28, 71, 1, 0.9f},
                           {29, 74, 1, 0.9f},
                           {30, 79, 1.5f, 1}};
    for (const Note& n : melody) {
        Buffer b = Lead(n.midi, n.beats * kBeat * 0.9f, 0.13f * n.velocity, Wave::Square);
        dry.Add(b, n.beat * kBeat, 1.0f, 0.15f);
        send.Add(b, n.beat * kBeat, 0.9f, 0.15f);
    }
    return Master(name, std::move(dry), std::move(send), kLen);
}

}  // namespace game_sounds
