// Recipes of the sound effects. Each builds a mono buffer from a few layers, then finishes it (fades at the
// edges, normalised under full scale). The layers are named after what a sound designer would stack: the
// transient (crack, click), the body (thump, knock, ring) and the tail (noise decay, room).
#include <algorithm>
#include <cmath>

#include "engine/audio/SoundBank.h"
#include "engine/audio/Synth.h"

namespace eng::detail {

namespace {

using namespace eng::synth;

// Each recipe is a plain function that receives its key from the table at the end of the file and
// returns a finished mono clip. It usually seeds one Noise from that key, adds layers into a
// Buffer at given times in seconds, shapes the sum with clipping, filters or reverb, and hands the
// buffer over to Finish or FinishLoop. One Noise feeds the layers in turn, so adding, removing or
// reordering a noisy layer changes the random values of those after it. Recipes share no mutable
// state, which lets SoundBank::Preload run them on several threads at once.
AudioClipPtr Finish(const char* name, Buffer b, float peak = 0.9f, float fadeOut = 0.02f) {
    // The fades come before the normalising, so the peak is measured on what is left after them.
    // The fade-in lasts only 0.8 ms to keep the attack sharp; recipes with long tails pass a
    // longer fadeOut.
    FadeEdges(b, 0.0008f, fadeOut);
    Normalize(b, peak);
    return AudioClip::FromFloat(name, 1, kRate, std::move(b));
}

// Loops get no edge fades, because a fade would be heard as a dip at every repeat. The length is
// the loop period in seconds and must match the one the layers were laid out for, since FoldLoop
// wraps at that point.
AudioClipPtr FinishLoop(const char* name, Buffer b, float length, float peak = 0.8f) {
    FoldLoop(b, length);
    Normalize(b, peak);
    return AudioClip::FromFloat(name, 1, kRate, std::move(b));
}

// --- Layers
// -------------------------------------------------------------------------------------------------

// A pitch-dropping sine thump (kick-like body of impacts).
void Thump(Buffer& b, float at, float f0, float f1, float tau, float gain) {
    // Tone length and pitch glide both scale with tau, so a slower thump also lasts longer and
    // drops more slowly: tau 0.09 gives a 0.54 s tone with a glide setting of 0.135.
    AddTone(b, at, tau * 6.0f, Wave::Sine, f0, f1, tau * 1.5f, gain,
            [tau](float t) { return Perc(t, 0.002f, tau); });
}

// A broadband crack: white noise through a falling low-pass.
void Crack(Buffer& b, Noise& rng, float at, float len, float fHi, float fLo, float tau, float gain) {
    const size_t s0 = Samples(at), n = Samples(len);
    // A layer may reach past the current end, so the buffer grows with silence first and the
    // writes below stay in bounds. Gunshot relies on this: it starts with 0.05 s and its first
    // crack needs 0.5 s.
    if (b.size() < s0 + n) b.resize(s0 + n, 0.0f);
    // The two filters run in series for a steeper slope than one gives. They live outside the loop
    // because each carries its state from one sample to the next.
    OnePole lp, lp2;
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The cutoff falls with a time constant of 0.7 tau, so the crack turns dull faster than it
        // turns quiet. With fHi 9000, fLo 700 and tau 0.045 it starts at 9000 Hz and is near 3750
        // Hz after 31.5 ms.
        const float fc = fLo + (fHi - fLo) * std::exp(-t / (tau * 0.7f));
        b[s0 + i] += gain * Perc(t, 0.0005f, tau) * lp2.LowPass(lp.LowPass(rng.White(), fc), fc);
    }
}

// Inharmonic partials of struck metal (ratios of a free bar / bell-like plate).
void Ring(Buffer& b, float at, float base, float tau, float gain, float brightness = 1.0f) {
    // The ratios are not whole numbers, so the partials do not fuse into one musical pitch and are
    // heard as metal. A base of 610 Hz gives about 610, 1684, 3294, 5447 and 8137 Hz.
    static constexpr float kRatios[] = {1.0f, 2.76f, 5.40f, 8.93f, 13.34f};
    static constexpr float kGains[] = {1.0f, 0.6f, 0.35f, 0.2f, 0.1f};
    for (int i = 0; i < 5; ++i) {
        // Brightness is raised to the partial's index, so the lowest partial ignores it and higher
        // ones feel it more. At 0.9 the fifth partial keeps about 0.66 of its table gain.
        const float g = gain * kGains[i] * std::pow(brightness, static_cast<float>(i));
        // Higher partials die sooner, as in struck metal: with tau 0.28 the first keeps 0.28 s and
        // the fifth gets 0.28 / 3, about 0.093 s. Each tone's length follows its own decay.
        const float tt = tau / (1.0f + 0.5f * static_cast<float>(i));
        AddTone(b, at, tt * 5.0f, Wave::Sine, base * kRatios[i], base * kRatios[i], 0.0f, g,
                [tt](float t) { return Perc(t, 0.001f, tt); });
    }
}

// A wooden knock: a few low, quickly damped modes and a little noise.
void Knock(Buffer& b, Noise& rng, float at, float base, float gain) {
    static constexpr float kRatios[] = {1.0f, 2.3f, 4.1f};
    // Each higher mode is weaker and shorter: gains go 1, 1/2, 1/3 and decays about 45, 28 and 20
    // ms. The pitch sags by 3 percent, and the fast damping is what keeps this from ringing like
    // metal.
    for (int i = 0; i < 3; ++i)
        AddTone(b, at, 0.25f, Wave::Sine, base * kRatios[i], base * kRatios[i] * 0.97f, 0.1f,
                gain / (1.0f + i), [i](float t) { return Perc(t, 0.001f, 0.045f / (1.0f + 0.6f * i)); });
    // The noise centre follows the base pitch, 950 Hz for a base of 190 Hz, so the contact click
    // stays in proportion to the size of the piece being struck.
    AddNoise(
        b, rng, at, 0.08f, 1.2f, gain * 0.8f, [base](float) { return base * 5.0f; },
        [](float t) { return Perc(t, 0.0005f, 0.012f); });
}

// Air: band-passed noise whose centre goes f0 -> fPeak -> f1 with a bell-shaped swell.
void Whoosh(Buffer& b, Noise& rng, float at, float len, float f0, float fPeak, float f1, float gain) {
    // The centre moves in two straight halves that both give fPeak at k = 0.5, so there is no jump
    // in the middle. For 400, 2200 and 500 Hz, k = 0.25 gives 1300 Hz. An f1 above fPeak is
    // allowed and makes the sweep climb to the end.
    AddNoise(
        b, rng, at, len, 1.4f, gain,
        [=](float t) {
            const float k = t / len;
            return k < 0.5f ? f0 + (fPeak - f0) * (k * 2.0f) : fPeak + (f1 - fPeak) * ((k - 0.5f) * 2.0f);
        },
        [len](float t) {
            const float k = t / len;
            // The sine brings the level to about zero at both ends, and the second factor leans
            // the swell late: about 0.49 at k = 0.25 against 0.64 at k = 0.75. The clamp stops the
            // sine from going negative if t passes len.
            return std::sin(3.14159f * std::clamp(k, 0.0f, 1.0f)) * (0.6f + 0.4f * k);
        });
}

// A bell-like note: sine plus a soft octave and a touch of a fifth above, percussive.
void Bell(Buffer& b, float at, float midi, float tau, float gain, Wave w = Wave::Sine) {
    const float f = NoteHz(midi);
    // The chosen wave applies to the fundamental only; the two overtones are sines with shorter
    // decays, so a note starts bright and ends as little more than w itself.
    AddTone(b, at, tau * 5.0f, w, f, f, 0.0f, gain, [tau](float t) { return Perc(t, 0.003f, tau); });
    AddTone(b, at, tau * 3.0f, Wave::Sine, f * 2.0f, f * 2.0f, 0.0f, gain * 0.35f,
            [tau](float t) { return Perc(t, 0.002f, tau * 0.5f); });
    // The factor is slightly off 3 on purpose of sound: a Square fundamental has its own third
    // harmonic, and the two then beat at 0.01 f, about 10 Hz for the note 83, instead of merging.
    AddTone(b, at, tau * 2.0f, Wave::Sine, f * 3.01f, f * 3.01f, 0.0f, gain * 0.12f,
            [tau](float t) { return Perc(t, 0.001f, tau * 0.3f); });
}

// Short glassy tinkles at random times.
void Tinkles(Buffer& b, Noise& rng, float at, float spread, int count, float gain) {
    for (int i = 0; i < count; ++i) {
        // The power crowds the tinkles towards the start: a draw of 0.5 lands at about 0.33 of the
        // spread. The random values are drawn in separate statements, which fixes the order in
        // which the noise is consumed.
        const float t = at + spread * std::pow(rng.Uniform(0.0f, 1.0f), 1.6f);
        const float f = rng.Uniform(2400.0f, 7200.0f);
        const float tau = rng.Uniform(0.02f, 0.09f);
        // Later tinkles are quieter, down to 40 percent of the drawn gain at the end of the
        // spread. The lower bound on the divisor keeps a zero spread from dividing by zero.
        const float g = gain * rng.Uniform(0.3f, 1.0f) * (1.0f - 0.6f * (t - at) / std::max(spread, 0.01f));
        AddTone(b, t, tau * 5.0f, Wave::Sine, f, f * 1.02f, tau, g,
                [tau](float x) { return Perc(x, 0.0005f, tau); });
        AddTone(b, t, tau * 3.0f, Wave::Sine, f * 2.63f, f * 2.63f, 0.0f, g * 0.3f,
                [tau](float x) { return Perc(x, 0.0005f, tau * 0.5f); });
    }
}

// Rumble: low-passed brown noise, for explosions and machines.
void Rumble(Buffer& b, Noise& rng, float at, float len, float hz, float gain, float attack, float tau) {
    // Here len only sets how many samples are written, while attack and tau decide how much of
    // that is heard. The cutoff hz sets the apparent size: Explosion stacks one rumble at 900 Hz
    // with a longer one at 160 Hz.
    const size_t s0 = Samples(at), n = Samples(len);
    if (b.size() < s0 + n) b.resize(s0 + n, 0.0f);
    Biquad lp(Biquad::LowPass, hz, 0.8f);
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        b[s0 + i] += gain * Perc(t, attack, tau) * lp(rng.Brown() * 3.0f);
    }
}

// Electric buzz: a saw at `hz` with odd harmonics boosted, amplitude flicker, crackle.
void Buzz(Buffer& b, Noise& rng, float at, float len, float hz0, float hz1, float gain, float crackle) {
    const size_t s0 = Samples(at), n = Samples(len);
    if (b.size() < s0 + n) b.resize(s0 + n, 0.0f);
    Biquad body(Biquad::BandPass, 900.0f, 0.7f), hp(Biquad::HighPass, 2500.0f, 0.7f);
    float phase = 0.0f, flicker = 1.0f;
    for (size_t i = 0; i < n; ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The pitch glides linearly over the whole layer and is held at hz1 by the min. From 50 to
        // 100 Hz over one second it passes 75 Hz at the half second.
        const float hz = hz0 + (hz1 - hz0) * std::min(1.0f, t / len);
        const float step = hz / kRate;
        // Phase is accumulated sample by sample because the frequency changes; this keeps the wave
        // continuous during the glide. Dropping the whole part keeps it in 0 to 1 and preserves
        // float precision.
        phase += step;
        phase -= std::floor(phase);
        // The flicker is redrawn every 256 samples, the first included, and held in between. It
        // stays between 0.75 and 1, so the buzz wavers without cutting out.
        if ((i & 255u) == 0) flicker = 0.75f + 0.25f * rng.Uniform(0.0f, 1.0f);
        const float saw = Osc(Wave::Saw, phase, step) + 0.5f * Osc(Wave::Square, phase, step);
        float v = 0.6f * saw + 1.4f * body(saw);
        // The crackle argument is a chance per sample, so 0.02 means about two samples in a
        // hundred spark. Both branches feed hp so its state runs on without gaps; the quiet branch
        // is about 33 times weaker and leaves a faint hiss.
        if (rng.Uniform(0.0f, 1.0f) < crackle)
            v += 3.0f * hp(rng.White());
        else
            v += 0.3f * hp(rng.White() * 0.3f);
        b[s0 + i] += gain * flicker * v;
    }
}

// --- Recipes
// ------------------------------------------------------------------------------------------------

AudioClipPtr Gunshot(const char* name, float darkness, float room) {
    Noise rng(Hash(name));
    Buffer b = Silence(0.05f);
    // Darkness lowers the crack's starting cutoff here and the final low-pass further down. At 0.5
    // they become 6750 Hz and 8500 Hz, against 9000 Hz and 11000 Hz at 0.
    Crack(b, rng, 0.0f, 0.5f, 9000.0f * (1.0f - 0.5f * darkness), 700.0f, 0.045f, 1.0f);  // blast
    Thump(b, 0.0f, 160.0f, 48.0f, 0.09f, 0.9f);                                           // low punch
    AddNoise(
        b, rng, 0.0f, 0.006f, 0.8f, 1.2f, [](float) { return 4000.0f; },
        [](float t) { return Perc(t, 0.0002f, 0.0015f); });    // click
    Rumble(b, rng, 0.01f, 0.7f, 500.0f, 0.22f, 0.01f, 0.16f);  // tail
    // Clipping comes before the reverb so that it squashes the dry layers into one blast. Clipped
    // afterwards, the room tail would be distorted together with them.
    SoftClip(b, 1.8f);
    b = Reverb(b, room, 0.5f, 0.25f + 0.2f * room, 0.4f);
    LowPass(b, 11000.0f - 5000.0f * darkness);
    return Finish(name, std::move(b), 0.92f, 0.08f);
}

AudioClipPtr Shot(const char* n) {
    return Gunshot(n, 0.0f, 0.35f);
}
AudioClipPtr EnemyShoot(const char* n) {
    return Gunshot(n, 0.5f, 0.6f);
}

AudioClipPtr Throw(const char* n) {
    Noise rng(Hash(n));
    Buffer b = Silence(0.4f);
    // The second, higher whoosh starts 30 ms later and ends at 0.33 s, inside the first one's 0.38
    // s, so both are heard as a single movement.
    Whoosh(b, rng, 0.0f, 0.38f, 350.0f, 1600.0f, 600.0f, 1.0f);
    Whoosh(b, rng, 0.03f, 0.3f, 700.0f, 2600.0f, 900.0f, 0.4f);
    AddNoise(
        b, rng, 0.0f, 0.05f, 1.0f, 0.5f, [](float) { return 1800.0f; },
        [](float t) { return Perc(t, 0.001f, 0.01f); });  // cloth snap at release
    return Finish(n, std::move(b));
}

// Three table keys share this recipe. The key seeds the noise, so the clips have the same
// character but differ in their noise layers.
AudioClipPtr HitFlesh(const char* n) {  // "hit_1", "body_hit": a wet thud
    Noise rng(Hash(n));
    Buffer b = Silence(0.35f);
    Thump(b, 0.0f, 120.0f, 55.0f, 0.06f, 1.0f);
    Crack(b, rng, 0.0f, 0.15f, 2500.0f, 300.0f, 0.025f, 0.7f);
    // The centre falls by 2000 Hz per second, from 900 to 660 Hz over this 0.12 s layer. It would
    // reach zero at 0.45 s, so a longer layer needs a gentler slope.
    AddNoise(
        b, rng, 0.004f, 0.12f, 2.5f, 0.6f, [](float t) { return 900.0f - 2000.0f * t; },
        [](float t) { return Perc(t, 0.003f, 0.03f); });  // squelch
    SoftClip(b, 1.5f);
    return Finish(n, std::move(b));
}

AudioClipPtr HitMetal(const char* n) {  // "hit_2": the bullet rings on steel
    Noise rng(Hash(n));
    Buffer b = Silence(0.9f);
    Crack(b, rng, 0.0f, 0.08f, 12000.0f, 3000.0f, 0.008f, 0.9f);
    Ring(b, 0.0f, 610.0f, 0.28f, 0.8f, 0.9f);
    // This second ring starts close to the first one's second partial, 1733 Hz against about 1684
    // Hz, and the two rub against each other, which roughens the clang.
    Ring(b, 0.0f, 1733.0f, 0.12f, 0.3f, 0.7f);
    AddTone(b, 0.01f, 0.35f, Wave::Sine, 3800.0f, 1900.0f, 0.3f, 0.12f,
            [](float t) { return Perc(t, 0.01f, 0.12f); });  // a hint of ricochet
    b = Reverb(b, 0.3f, 0.4f, 0.15f, 0.2f);
    return Finish(n, std::move(b), 0.9f, 0.1f);
}

AudioClipPtr HitWood(const char* n) {
    Noise rng(Hash(n));
    Buffer b = Silence(0.3f);
    Knock(b, rng, 0.0f, 190.0f, 1.0f);
    Crack(b, rng, 0.0f, 0.06f, 6000.0f, 1500.0f, 0.006f, 0.7f);
    return Finish(n, std::move(b));
}

AudioClipPtr BulletImpact(const char* n) {  // a bullet into a surface, with dust
    Noise rng(Hash(n));
    Buffer b = Silence(0.45f);
    Crack(b, rng, 0.0f, 0.25f, 10000.0f, 900.0f, 0.02f, 1.0f);
    Thump(b, 0.0f, 200.0f, 80.0f, 0.03f, 0.5f);
    // The debris starts 20 ms late and has a slow attack, so it is heard as something following
    // the impact and does not blur the crack.
    AddNoise(
        b, rng, 0.02f, 0.35f, 0.9f, 0.3f, [](float) { return 3500.0f; },
        [](float t) { return Perc(t, 0.02f, 0.08f); });  // debris
    return Finish(n, std::move(b));
}

AudioClipPtr BodyFall(const char* n) {
    Noise rng(Hash(n));
    Buffer b = Silence(0.7f);
    Thump(b, 0.0f, 95.0f, 40.0f, 0.1f, 1.0f);
    Rumble(b, rng, 0.0f, 0.3f, 300.0f, 0.8f, 0.003f, 0.06f);
    Crack(b, rng, 0.0f, 0.1f, 1800.0f, 300.0f, 0.02f, 0.4f);  // cloth and gear
    Thump(b, 0.17f, 80.0f, 45.0f, 0.06f, 0.45f);              // a limb lands after
    Rumble(b, rng, 0.17f, 0.2f, 350.0f, 0.35f, 0.003f, 0.04f);
    b = Reverb(b, 0.2f, 0.6f, 0.1f, 0.15f);
    return Finish(n, std::move(b));
}

AudioClipPtr GlassBreak(const char* n) {
    Noise rng(Hash(n));
    Buffer b = Silence(1.1f);
    // The burst gets a buffer of its own so that the high-pass strips the lows from it alone.
    // Filtering b after the thump went in would take the thump's body away too.
    Buffer burst = Silence(0.6f);
    AddNoise(
        burst, rng, 0.0f, 0.5f, 0.6f, 1.0f, [](float t) { return 5500.0f - 2500.0f * t; },
        [](float t) { return Perc(t, 0.001f, 0.09f); });
    HighPass(burst, 2500.0f);
    Mix(b, burst, 0.0f, 1.0f);
    Thump(b, 0.0f, 300.0f, 150.0f, 0.02f, 0.3f);
    Tinkles(b, rng, 0.01f, 0.8f, 26, 0.45f);
    b = Reverb(b, 0.4f, 0.3f, 0.18f, 0.25f);
    return Finish(n, std::move(b), 0.9f, 0.1f);
}

AudioClipPtr Explosion(const char* n) {  // "TNT": crack, blast, sub drop, long rolling tail
    Noise rng(Hash(n));
    Buffer b = Silence(2.3f);
    Crack(b, rng, 0.0f, 0.6f, 7000.0f, 400.0f, 0.08f, 1.0f);
    Rumble(b, rng, 0.0f, 2.2f, 900.0f, 1.0f, 0.005f, 0.35f);
    Rumble(b, rng, 0.02f, 2.2f, 160.0f, 1.2f, 0.03f, 0.7f);
    Thump(b, 0.0f, 90.0f, 28.0f, 0.25f, 1.0f);
    Tinkles(b, rng, 0.15f, 1.0f, 10, 0.05f);  // debris falling back
    // The last knock starts before 1.4 s and lasts 0.25 s, so all of them end well inside the 2.3
    // s buffer. They go in before the clipping and reverb, which bind them to the blast.
    for (int i = 0; i < 6; ++i) Knock(b, rng, rng.Uniform(0.3f, 1.4f), rng.Uniform(150.0f, 400.0f), 0.15f);
    SoftClip(b, 2.2f);
    b = Reverb(b, 0.8f, 0.5f, 0.3f, 0.6f);
    return Finish(n, std::move(b), 0.95f, 0.3f);
}

// The random start times spread the knocks and rings over about a second, so the structure is
// heard coming apart piece by piece. Two table keys use this recipe, each with its own seed.
AudioClipPtr ScaffoldBreak(const char* n) {
    Noise rng(Hash(n));
    Buffer b = Silence(1.4f);
    Crack(b, rng, 0.0f, 0.3f, 5000.0f, 600.0f, 0.04f, 0.9f);
    for (int i = 0; i < 7; ++i) Knock(b, rng, rng.Uniform(0.0f, 0.9f), rng.Uniform(140.0f, 320.0f), 0.5f);
    for (int i = 0; i < 4; ++i)
        Ring(b, rng.Uniform(0.15f, 1.0f), rng.Uniform(350.0f, 700.0f), 0.15f, 0.25f, 0.8f);
    Rumble(b, rng, 0.0f, 1.2f, 250.0f, 0.6f, 0.05f, 0.35f);
    b = Reverb(b, 0.5f, 0.5f, 0.2f, 0.3f);
    return Finish(n, std::move(b), 0.9f, 0.15f);
}

AudioClipPtr Crane(const char* n) {  // a motor whine, chain rattle and a clunk as the load drops
    Noise rng(Hash(n));
    Buffer b = Silence(1.8f);
    // The envelope's last two times add up to the tone's length, a release of 0.3 s after 1.3 s
    // against 1.6 s, so the motor fades out and is not cut off.
    AddTone(b, 0.0f, 1.6f, Wave::Saw, 55.0f, 70.0f, 1.2f, 0.35f,
            [](float t) { return Adsr(t, 0.1f, 0.2f, 0.8f, 0.3f, 1.3f); });
    AddTone(b, 0.0f, 1.6f, Wave::Square, 220.0f, 290.0f, 1.2f, 0.08f,
            [](float t) { return Adsr(t, 0.15f, 0.2f, 0.7f, 0.3f, 1.3f); });
    // Random gaps of 25 to 60 ms keep the rattle from turning into a steady buzz; roughly 23 to 54
    // links fit before 1.4 s. Each link draws its pitch once, in the lambda's capture, and keeps
    // it for its whole length.
    for (float t = 0.05f; t < 1.4f; t += rng.Uniform(0.025f, 0.06f))
        AddNoise(
            b, rng, t, 0.03f, 3.0f, 0.25f, [f = rng.Uniform(2500.0f, 4500.0f)](float) { return f; },
            [](float x) { return Perc(x, 0.0005f, 0.006f); });
    Thump(b, 1.35f, 110.0f, 45.0f, 0.09f, 0.9f);
    Ring(b, 1.35f, 240.0f, 0.2f, 0.3f, 0.7f);
    LowPass(b, 6000.0f);
    return Finish(n, std::move(b), 0.9f, 0.1f);
}

AudioClipPtr BarrelsRoll(const char* n) {  // hollow drums bumping and rolling
    Noise rng(Hash(n));
    Buffer b = Silence(1.7f);
    Buffer roll = Silence(1.6f);
    Rumble(roll, rng, 0.0f, 1.6f, 220.0f, 1.0f, 0.1f, 1.0f);
    for (size_t i = 0; i < roll.size(); ++i) {
        const float t = static_cast<float>(i) / kRate;
        // Time appears squared in the phase, so the turning rate is its derivative, 5 + 4t: it
        // speeds up from 5 to about 11 turns a second over 1.6 s. The gain swings between 0.2 and
        // 1. Only the roll buffer is modulated; the bumps are added to b afterwards.
        roll[i] *= 0.6f + 0.4f * std::sin(kTwoPi * (5.0f + 2.0f * t) * t);  // the barrel's seam turning
    }
    Mix(b, roll, 0.0f, 1.0f);
    for (int i = 0; i < 6; ++i) {
        // One time is drawn for both the ring and the thump, so each pair is heard as a single
        // hollow bump.
        const float t = rng.Uniform(0.0f, 1.2f);
        Ring(b, t, rng.Uniform(160.0f, 260.0f), 0.12f, 0.4f, 0.6f);
        Thump(b, t, 120.0f, 60.0f, 0.04f, 0.4f);
    }
    return Finish(n, std::move(b), 0.9f, 0.2f);
}

AudioClipPtr Tractor(const char* n) {  // a diesel chug, revving up
    Noise rng(Hash(n));
    Buffer b = Silence(1.8f);
    const size_t N = b.size();
    Biquad body(Biquad::LowPass, 500.0f, 1.2f);
    float phase = 0.0f;
    for (size_t i = 0; i < N; ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The engine speeds up from 14 to 22 pulses a second during the first second, then holds.
        const float rate = 14.0f + 8.0f * std::min(1.0f, t / 1.0f);  // combustion pulses a second
        phase += rate / kRate;
        phase -= std::floor(phase);
        // The pulse jumps to 1 each time the phase wraps and falls to about 0.0001 before the
        // next. It depends on phase and not on time, so pulses shorten as the engine revs up. The
        // sine below makes exactly three cycles per pulse and so meets the wrap at zero.
        const float pulse = std::exp(-phase * 9.0f);
        const float v = pulse * (0.7f * rng.White() + 0.6f * std::sin(kTwoPi * phase * 3.0f));
        // This line assigns instead of adding, so it must run before any other layer is put into
        // b; the saw below would otherwise be overwritten.
        b[i] = body(v) * Adsr(t, 0.08f, 0.2f, 0.85f, 0.3f, 1.5f);
    }
    AddTone(b, 0.0f, 1.8f, Wave::Saw, 42.0f, 60.0f, 1.0f, 0.15f,
            [](float t) { return Adsr(t, 0.1f, 0.2f, 0.8f, 0.3f, 1.5f); });
    LowPass(b, 2500.0f);
    return Finish(n, std::move(b), 0.9f, 0.1f);
}

AudioClipPtr ElectricStart(const char* n) {  // a spark, then the buzz swells
    Noise rng(Hash(n));
    Buffer b = Silence(1.1f);
    Buffer buzz = Silence(1.0f);
    Buzz(buzz, rng, 0.0f, 1.0f, 50.0f, 100.0f, 0.5f, 0.02f);
    // The swell is applied to the buzz in its own buffer. The sparks go straight into b and keep
    // their full, immediate attack.
    for (size_t i = 0; i < buzz.size(); ++i)
        buzz[i] *= Adsr(static_cast<float>(i) / kRate, 0.25f, 0.1f, 0.9f, 0.3f, 0.7f);
    Mix(b, buzz, 0.05f, 1.0f);
    Crack(b, rng, 0.0f, 0.15f, 14000.0f, 4000.0f, 0.01f, 1.0f);
    Crack(b, rng, 0.06f, 0.1f, 12000.0f, 3000.0f, 0.008f, 0.6f);
    return Finish(n, std::move(b), 0.9f, 0.1f);
}

AudioClipPtr ElectricLoop(const char* n) {  // mains hum with crackle, loops every second (whole periods)
    Noise rng(Hash(n));
    Buffer b = Silence(1.0f);
    // Both frequencies fit whole cycles into the one-second loop, 100 for the buzz and 50 for the
    // sine, so the waves meet at the wrap. A pitch such as 50.5 Hz would end half a cycle off and
    // click at each repeat.
    Buzz(b, rng, 0.0f, 1.0f, 100.0f, 100.0f, 0.5f, 0.004f);
    AddTone(b, 0.0f, 1.0f, Wave::Sine, 50.0f, 50.0f, 0.0f, 0.4f, [](float) { return 1.0f; });
    return FinishLoop(n, std::move(b), 1.0f, 0.7f);
}

AudioClipPtr ElectricZap(const char* n) {
    Noise rng(Hash(n));
    Buffer b = Silence(0.4f);
    Buzz(b, rng, 0.0f, 0.35f, 180.0f, 60.0f, 0.6f, 0.08f);
    // The envelope covers everything in the buffer so far, so the crack is added after it and
    // keeps its own, faster decay.
    for (size_t i = 0; i < b.size(); ++i) b[i] *= Perc(static_cast<float>(i) / kRate, 0.002f, 0.09f);
    Crack(b, rng, 0.0f, 0.1f, 15000.0f, 5000.0f, 0.006f, 1.0f);
    return Finish(n, std::move(b));
}

AudioClipPtr TrapActivate(const char* n) {  // a latch gives way, machinery starts
    Noise rng(Hash(n));
    Buffer b = Silence(0.8f);
    Knock(b, rng, 0.0f, 260.0f, 0.8f);
    Ring(b, 0.0f, 520.0f, 0.1f, 0.35f, 0.7f);
    AddTone(b, 0.05f, 0.6f, Wave::Saw, 90.0f, 160.0f, 0.4f, 0.2f,
            [](float t) { return Perc(t, 0.05f, 0.2f); });
    LowPass(b, 5000.0f);
    Thump(b, 0.35f, 120.0f, 60.0f, 0.05f, 0.6f);
    return Finish(n, std::move(b));
}

AudioClipPtr ActivatorHit(const char* n) {  // the bullet strikes a trap's trigger: clank
    Noise rng(Hash(n));
    Buffer b = Silence(0.6f);
    Crack(b, rng, 0.0f, 0.05f, 12000.0f, 3000.0f, 0.006f, 0.8f);
    Ring(b, 0.0f, 880.0f, 0.16f, 0.7f, 0.8f);
    Knock(b, rng, 0.0f, 300.0f, 0.5f);
    return Finish(n, std::move(b));
}

AudioClipPtr PigeonFly(const char* n) {  // wing claps, quick then slowing as the bird climbs away
    Noise rng(Hash(n));
    Buffer b = Silence(1.0f);
    float t = 0.0f, gap = 0.055f, gain = 1.0f;
    // Each gap is 9 percent longer than the one before, from 55 ms to about 130 ms before the last
    // clap, while the gain drops by 12 percent a clap to about a quarter.
    for (int i = 0; i < 12; ++i) {
        AddNoise(
            b, rng, t, 0.06f, 1.1f, gain,
            [f = rng.Uniform(700.0f, 1100.0f)](float x) { return f + 4000.0f * x; },
            [](float x) { return Perc(x, 0.004f, 0.014f); });
        Thump(b, t, 180.0f, 120.0f, 0.01f, 0.15f * gain);
        t += gap;
        gap *= 1.09f;
        gain *= 0.88f;
    }
    return Finish(n, std::move(b));
}

// --- Interface sounds ---

AudioClipPtr Click(const char* n, float hz, float tau) {
    Buffer b = Silence(0.08f);
    // The tone falls to half its pitch, so hz and tau set the apparent weight: 1400 Hz with a
    // short decay is light, 700 Hz with a longer one is duller. No noise is used, so the name does
    // not affect the samples.
    AddTone(b, 0.0f, 0.08f, Wave::Sine, hz, hz * 0.5f, 0.03f, 1.0f,
            [tau](float t) { return Perc(t, 0.0005f, tau); });
    AddTone(b, 0.0f, 0.02f, Wave::Triangle, hz * 3.0f, hz * 2.0f, 0.01f, 0.3f,
            [](float t) { return Perc(t, 0.0002f, 0.003f); });
    return Finish(n, std::move(b), 0.8f);
}
AudioClipPtr UiClick(const char* n) {
    return Click(n, 1400.0f, 0.012f);
}
AudioClipPtr ShopSelect(const char* n) {
    return Click(n, 1000.0f, 0.02f);
}
AudioClipPtr ShopCategory(const char* n) {
    return Click(n, 700.0f, 0.025f);
}

AudioClipPtr UiPop(const char* n) {
    Buffer b = Silence(0.15f);
    AddTone(b, 0.0f, 0.15f, Wave::Sine, 400.0f, 1300.0f, 0.04f, 1.0f,
            [](float t) { return Perc(t, 0.002f, 0.035f); });
    return Finish(n, std::move(b), 0.8f);
}

AudioClipPtr CoinTick(const char* n) {  // counting money: a bright, tiny metallic tick
    Buffer b = Silence(0.09f);
    // The two tones are about a fifth apart, 3951 / 2637 being close to 1.5, and the sine outlasts
    // the square, so the tick starts hard and ends softly.
    AddTone(b, 0.0f, 0.09f, Wave::Square, 2637.0f, 2637.0f, 0.0f, 0.35f,
            [](float t) { return Perc(t, 0.0005f, 0.012f); });
    AddTone(b, 0.0f, 0.09f, Wave::Sine, 3951.0f, 3951.0f, 0.0f, 0.5f,
            [](float t) { return Perc(t, 0.0005f, 0.02f); });
    LowPass(b, 9000.0f);
    return Finish(n, std::move(b), 0.7f);
}

AudioClipPtr CoinCollect(const char* n) {  // two quick rising notes, the classic pick-up
    Buffer b = Silence(0.5f);
    Bell(b, 0.0f, 83.0f, 0.05f, 0.6f, Wave::Square);   // B5
    Bell(b, 0.07f, 88.0f, 0.18f, 0.7f, Wave::Square);  // E6
    LowPass(b, 7000.0f);
    b = Reverb(b, 0.3f, 0.5f, 0.15f, 0.2f);
    return Finish(n, std::move(b), 0.8f, 0.1f);
}

AudioClipPtr Arpeggio(const char* n, std::initializer_list<float> notes, float step, float tau, Wave w,
                      float sparkle) {
    Noise rng(Hash(n));
    // The length allows one step per note plus five tau, which is how long a Bell's fundamental
    // rings. Five notes at 0.09 s with tau 0.2 give 1.45 s; the last starts at 0.36 s and rings
    // until 1.36 s.
    Buffer b = Silence(step * static_cast<float>(notes.size()) + tau * 5.0f);
    float t = 0.0f;
    for (float m : notes) {
        Bell(b, t, m, tau, 0.6f, w);
        t += step;
    }
    // After the loop t is the note count times the step, so the tinkles spread over the whole run
    // and one decay beyond it. A sparkle of zero leaves them out.
    if (sparkle > 0.0f) Tinkles(b, rng, 0.0f, t + tau, 8, sparkle);
    LowPass(b, 9000.0f);
    b = Reverb(b, 0.5f, 0.4f, 0.22f, 0.4f);
    return Finish(n, std::move(b), 0.8f, 0.15f);
}

AudioClipPtr Highlight(const char* n) {
    return Arpeggio(n, {88.0f, 95.0f}, 0.05f, 0.12f, Wave::Sine, 0.0f);
}
AudioClipPtr KeyPickUp(const char* n) {
    return Arpeggio(n, {84.0f, 88.0f, 91.0f, 96.0f}, 0.055f, 0.1f, Wave::Triangle, 0.15f);
}
AudioClipPtr KeyReveal(const char* n) {
    return Arpeggio(n, {79.0f, 84.0f, 88.0f, 91.0f, 96.0f}, 0.09f, 0.2f, Wave::Sine, 0.2f);
}
AudioClipPtr SkinProgress(const char* n) {
    return Arpeggio(n, {76.0f, 83.0f}, 0.04f, 0.06f, Wave::Triangle, 0.0f);
}
AudioClipPtr ShowKeys(const char* n) {
    return Arpeggio(n, {81.0f, 85.0f, 88.0f, 93.0f}, 0.08f, 0.15f, Wave::Sine, 0.25f);
}
AudioClipPtr GiveSkinOpen(const char* n) {
    return Arpeggio(n, {67.0f, 72.0f, 76.0f, 79.0f, 84.0f}, 0.07f, 0.25f, Wave::Triangle, 0.2f);
}
AudioClipPtr GiveSkinGet(const char* n) {
    return Arpeggio(n, {72.0f, 76.0f, 79.0f, 84.0f, 88.0f, 91.0f}, 0.05f, 0.35f, Wave::Square, 0.3f);
}
AudioClipPtr MoneyGet(const char* n) {
    return Arpeggio(n, {83.0f, 88.0f, 95.0f}, 0.06f, 0.18f, Wave::Square, 0.25f);
}

AudioClipPtr Swoosh(const char* n, float len, float f0, float fPeak, float f1, float chimeNote) {
    Noise rng(Hash(n));
    Buffer b = Silence(len + 0.4f);
    Whoosh(b, rng, 0.0f, len, f0, fPeak, f1, 1.0f);
    // A chimeNote of zero means no chime. Otherwise the bell enters at 60 percent of the sweep,
    // just after its centre: 0.21 s into a 0.35 s swoosh.
    if (chimeNote > 0.0f) Bell(b, len * 0.6f, chimeNote, 0.18f, 0.25f);
    b = Reverb(b, 0.4f, 0.5f, 0.15f, 0.2f);
    return Finish(n, std::move(b), 0.85f, 0.1f);
}
AudioClipPtr ScreenTransition(const char* n) {
    return Swoosh(n, 0.45f, 400.0f, 2200.0f, 500.0f, 0.0f);
}
AudioClipPtr HeroFlyUp(const char* n) {
    return Swoosh(n, 0.7f, 250.0f, 1800.0f, 3200.0f, 0.0f);
}
AudioClipPtr GameShopOpen(const char* n) {
    return Swoosh(n, 0.35f, 500.0f, 2500.0f, 1200.0f, 84.0f);
}
AudioClipPtr KioskOpen(const char* n) {
    return Swoosh(n, 0.4f, 300.0f, 1500.0f, 2000.0f, 79.0f);
}

AudioClipPtr KioskClose(const char* n) {
    Noise rng(Hash(n));
    Buffer b = Silence(0.6f);
    Whoosh(b, rng, 0.0f, 0.35f, 1800.0f, 1200.0f, 300.0f, 0.8f);
    // The knock lands at 0.32 s, just before the falling whoosh ends at 0.35 s, so the movement is
    // heard to stop against something.
    Knock(b, rng, 0.32f, 160.0f, 0.9f);
    return Finish(n, std::move(b));
}

AudioClipPtr HeroLand(const char* n) {
    Noise rng(Hash(n));
    Buffer b = Silence(0.6f);
    Thump(b, 0.0f, 110.0f, 45.0f, 0.08f, 1.0f);
    Rumble(b, rng, 0.0f, 0.4f, 900.0f, 0.7f, 0.002f, 0.08f);  // dust
    Crack(b, rng, 0.0f, 0.1f, 3000.0f, 500.0f, 0.02f, 0.4f);
    return Finish(n, std::move(b));
}

AudioClipPtr ChestOpen(const char* n) {  // a creaking lid, a latch, a sparkle
    Noise rng(Hash(n));
    Buffer b = Silence(1.2f);
    const size_t N = Samples(0.5f);
    float phase = 0.0f;
    Biquad bp(Biquad::BandPass, 1200.0f, 2.0f);
    for (size_t i = 0; i < N; ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The pulse rate wanders between 13 and 63 a second, before the per-sample jitter, which
        // gives the uneven groan of a hinge. Each wrap of the phase below fires a narrow pulse
        // that sets the band-pass ringing.
        const float f = 38.0f + 25.0f * std::sin(kTwoPi * 1.3f * t) + 6.0f * rng.White();  // stick-slip rate
        phase += f / kRate;
        phase -= std::floor(phase);
        b[i] += 0.7f * bp(std::exp(-phase * 30.0f) * 2.0f) * Adsr(t, 0.05f, 0.1f, 0.8f, 0.1f, 0.4f);
    }
    Knock(b, rng, 0.45f, 220.0f, 0.7f);
    Tinkles(b, rng, 0.5f, 0.5f, 14, 0.3f);
    Bell(b, 0.5f, 91.0f, 0.25f, 0.2f);
    b = Reverb(b, 0.4f, 0.5f, 0.2f, 0.3f);
    return Finish(n, std::move(b), 0.85f, 0.15f);
}

AudioClipPtr ChestRoomOpen(const char* n) {  // a heavy door, then a shimmer
    Noise rng(Hash(n));
    Buffer b = Silence(1.3f);
    Rumble(b, rng, 0.0f, 0.6f, 300.0f, 0.8f, 0.1f, 0.2f);
    Thump(b, 0.45f, 90.0f, 40.0f, 0.12f, 0.9f);
    Tinkles(b, rng, 0.5f, 0.6f, 16, 0.25f);
    b = Reverb(b, 0.7f, 0.4f, 0.3f, 0.4f);
    return Finish(n, std::move(b), 0.85f, 0.2f);
}

AudioClipPtr GiftOpen(const char* n) {  // a pop and a burst of confetti sparkle
    Noise rng(Hash(n));
    Buffer b = Silence(0.9f);
    AddTone(b, 0.0f, 0.2f, Wave::Sine, 300.0f, 900.0f, 0.05f, 0.9f,
            [](float t) { return Perc(t, 0.001f, 0.04f); });
    Crack(b, rng, 0.0f, 0.1f, 6000.0f, 1500.0f, 0.015f, 0.6f);
    Tinkles(b, rng, 0.03f, 0.6f, 20, 0.35f);
    Bell(b, 0.05f, 84.0f, 0.3f, 0.25f);
    Bell(b, 0.1f, 88.0f, 0.3f, 0.2f);
    b = Reverb(b, 0.5f, 0.4f, 0.2f, 0.3f);
    return Finish(n, std::move(b), 0.85f, 0.15f);
}

AudioClipPtr GiftJump(const char* n) {  // a soft rubbery boing
    Buffer b = Silence(0.35f);
    // Both tones rise by the same ratio with the same glide setting, 180 to 420 and 90 to 210 Hz,
    // so they stay an octave apart and are heard as one springy sound.
    AddTone(b, 0.0f, 0.35f, Wave::Triangle, 180.0f, 420.0f, 0.12f, 0.8f,
            [](float t) { return Perc(t, 0.005f, 0.08f); });
    AddTone(b, 0.0f, 0.35f, Wave::Sine, 90.0f, 210.0f, 0.12f, 0.5f,
            [](float t) { return Perc(t, 0.005f, 0.1f); });
    return Finish(n, std::move(b), 0.75f);
}

AudioClipPtr Jingle(const char* n, bool win) {
    Noise rng(Hash(n));
    Buffer b = Silence(2.0f);
    if (win) {
        const float notes[] = {72, 76, 79, 84};
        // The first three notes are short; the fourth, at 0.33 s, gets a longer decay so that it
        // rings on over the chord entering at 0.44 s, the next beat of the same 0.11 s step.
        for (int i = 0; i < 4; ++i) Bell(b, 0.11f * i, notes[i], i == 3 ? 0.35f : 0.12f, 0.5f, Wave::Square);
        for (float m : {60.0f, 64.0f, 67.0f, 72.0f})  // the closing chord
            AddTone(b, 0.44f, 1.2f, Wave::Triangle, NoteHz(m), NoteHz(m), 0.0f, 0.25f,
                    [](float t) { return Adsr(t, 0.01f, 0.3f, 0.5f, 0.5f, 0.6f); });
        AddTone(b, 0.44f, 1.2f, Wave::Triangle, NoteHz(48.0f), NoteHz(48.0f), 0.0f, 0.4f,
                [](float t) { return Adsr(t, 0.01f, 0.3f, 0.6f, 0.5f, 0.6f); });
        Tinkles(b, rng, 0.44f, 0.8f, 12, 0.2f);
    } else {
        const float notes[] = {67, 66, 65, 64};
        // Four falling semitones come 0.25 s apart. The last is held for 0.9 s and sags by about
        // one more semitone (0.94). The extra 0.3 s of tone leaves room for the 0.2 s release that
        // follows len.
        for (int i = 0; i < 4; ++i) {
            const float f = NoteHz(notes[i]);
            const float len = i == 3 ? 0.9f : 0.22f;
            AddTone(b, 0.25f * i, len + 0.3f, Wave::Square, f, i == 3 ? f * 0.94f : f, len, 0.4f,
                    [len](float t) { return Adsr(t, 0.01f, 0.05f, 0.7f, 0.2f, len); });
        }
        AddTone(b, 0.75f, 1.1f, Wave::Triangle, NoteHz(40.0f), NoteHz(40.0f), 0.0f, 0.5f,
                [](float t) { return Adsr(t, 0.01f, 0.3f, 0.6f, 0.4f, 0.7f); });
    }
    LowPass(b, 6000.0f);
    b = Reverb(b, 0.5f, 0.5f, 0.2f, 0.4f);
    return Finish(n, std::move(b), 0.8f, 0.2f);
}
AudioClipPtr Win(const char* n) {
    return Jingle(n, true);
}
AudioClipPtr Lose(const char* n) {
    return Jingle(n, false);
}

// --- Loops ---

AudioClipPtr DrawLoop(const char* n) {  // air streaming past the steered bullet, slowly breathing
    Noise rng(Hash(n));
    constexpr float kLen = 2.0f;
    // The layers run 0.2 s past the loop because the crossfade below reads that surplus. The slow
    // modulations of 0.5, 1 and 1.5 Hz make 1, 2 and 3 whole cycles in 2 s, so the movement also
    // lines up where the loop wraps; a new kLen has to keep that.
    Buffer b = Silence(kLen + 0.2f);
    AddNoise(
        b, rng, 0.0f, kLen + 0.2f, 1.1f, 1.0f,
        [](float t) {
            return 900.0f + 500.0f * std::sin(kTwoPi * 0.5f * t) + 250.0f * std::sin(kTwoPi * 1.5f * t);
        },
        [](float t) { return 0.75f + 0.25f * std::sin(kTwoPi * 1.0f * t); });
    AddNoise(
        b, rng, 0.0f, kLen + 0.2f, 3.0f, 0.25f,
        [](float t) { return 2600.0f + 600.0f * std::sin(kTwoPi * 0.5f * t); }, [](float) { return 1.0f; });
    AddTone(b, 0.0f, kLen + 0.2f, Wave::Sine, 110.0f, 110.0f, 0.0f, 0.12f,
            [](float t) { return 0.7f + 0.3f * std::sin(kTwoPi * 0.5f * t); });
    // Fold with a crossfade: the 0.2 s past the end is faded in over the start, the start faded to match.
    const size_t n0 = Samples(kLen), nx = Samples(0.2f);
    for (size_t i = 0; i < nx; ++i) {
        const float k = static_cast<float>(i) / static_cast<float>(nx);
        // At i = 0 the start is replaced entirely by the sample that follows the loop's last one,
        // so the wrap continues the sound without a step. The two weights add up to 1, and the 110
        // Hz tone, in phase with itself after 220 cycles, keeps its level.
        b[i] = b[i] * k + b[n0 + i] * (1.0f - k);
    }
    // The surplus has been used and must be cut off before FinishLoop, which would otherwise fold
    // it onto the start a second time.
    b.resize(n0);
    return FinishLoop(n, std::move(b), kLen, 0.7f);
}

AudioClipPtr RunLoop(const char* n) {  // two running footsteps (left, right) with gear rattle
    Noise rng(Hash(n));
    constexpr float kLen = 0.72f;  // 2.8 steps a second
    Buffer b = Silence(kLen);
    for (int step = 0; step < 2; ++step) {
        // The steps fall at 0 and 0.36 s, evenly spaced across the wrap. The latest layer, the
        // second thump, ends at about 0.57 s. With kLen below roughly 0.42 s it would pass the end
        // and be folded onto the first step.
        const float t = step * kLen * 0.5f;
        const float f = step ? 105.0f : 95.0f;
        Thump(b, t, f, 50.0f, 0.035f, 0.8f);
        Crack(b, rng, t, 0.12f, 4500.0f, 800.0f, 0.018f, 0.6f);  // sole scuff
        AddNoise(
            b, rng, t + 0.03f, 0.08f, 2.0f, 0.2f, [](float) { return 5500.0f; },
            [](float x) { return Perc(x, 0.003f, 0.015f); });  // grit
        AddNoise(
            b, rng, t + 0.12f, 0.06f, 4.0f, 0.12f, [](float) { return 3000.0f; },
            [](float x) { return Perc(x, 0.002f, 0.01f); });  // gear rattle
    }
    return FinishLoop(n, std::move(b), kLen, 0.8f);
}

}  // namespace

// The table is built once, on the first call, and must not change afterwards, because SoundBank
// keeps pointers to its entries while it works. Lookup compares names exactly and takes the first
// match, so a repeated name further down would never be reached. Renaming an entry also reseeds
// its noise and so alters the sound. Entries marked Loop need a recipe that ends in FinishLoop.
const std::vector<SoundRecipe>& EffectRecipes() {
    static const std::vector<SoundRecipe> table = {
        // The gun and the bullet.
        {"shot", SoundKind::Effect, Shot},
        {"throw", SoundKind::Effect, Throw},
        {"hit_1", SoundKind::Effect, HitFlesh},
        {"hit_2", SoundKind::Effect, HitMetal},
        {"hit_flesh", SoundKind::Effect, HitFlesh},
        {"hit_metal", SoundKind::Effect, HitMetal},
        {"hit_wood", SoundKind::Effect, HitWood},
        {"bullet_impact_2", SoundKind::Effect, BulletImpact},
        {"draw", SoundKind::Loop, DrawLoop},
        // Characters.
        {"enemy_shoot", SoundKind::Effect, EnemyShoot},
        {"body_hit", SoundKind::Effect, HitFlesh},
        {"body_fall", SoundKind::Effect, BodyFall},
        {"run", SoundKind::Loop, RunLoop},
        {"pigeon_fly", SoundKind::Effect, PigeonFly},
        {"hero_fly_up", SoundKind::Effect, HeroFlyUp},
        {"hero_fly_land", SoundKind::Effect, HeroLand},
        // Traps and destructibles.
        {"glass_break", SoundKind::Effect, GlassBreak},
        {"TNT", SoundKind::Effect, Explosion},
        {"explosion", SoundKind::Effect, Explosion},
        {"trap_activate", SoundKind::Effect, TrapActivate},
        {"activator_hit", SoundKind::Effect, ActivatorHit},
        {"scaffold_break", SoundKind::Effect, ScaffoldBreak},
        {"wood_break", SoundKind::Effect, ScaffoldBreak},
        {"crane", SoundKind::Effect, Crane},
        {"barrels_roll", SoundKind::Effect, BarrelsRoll},
        {"Tractor", SoundKind::Effect, Tractor},
        {"electric_start", SoundKind::Effect, ElectricStart},
        {"electric_loop", SoundKind::Loop, ElectricLoop},
        {"electric_zap", SoundKind::Effect, ElectricZap},
        // Level props and screens.
        {"highlight", SoundKind::Effect, Highlight},
        {"key_pickUp", SoundKind::Effect, KeyPickUp},
        {"key_UIReveal", SoundKind::Effect, KeyReveal},
        {"kiosk_open", SoundKind::Effect, KioskOpen},
        {"kiosk_close", SoundKind::Effect, KioskClose},
        {"screen transition", SoundKind::Effect, ScreenTransition},
        {"UI_count_money", SoundKind::Effect, CoinTick},
        {"UI_shop_select_slot", SoundKind::Effect, ShopSelect},
        {"UI_shop_category", SoundKind::Effect, ShopCategory},
        {"UI_skin_progress", SoundKind::Effect, SkinProgress},
        {"UI_gameShop_open", SoundKind::Effect, GameShopOpen},
        {"UI_GiveSkin_Open", SoundKind::Effect, GiveSkinOpen},
        {"UI_GiveSkin_Get", SoundKind::Effect, GiveSkinGet},
        {"chest_open", SoundKind::Effect, ChestOpen},
        {"chestRoom_open", SoundKind::Effect, ChestRoomOpen},
        {"chestRoom_showKeys", SoundKind::Effect, ShowKeys},
        {"moneyGet", SoundKind::Effect, MoneyGet},
        {"coin", SoundKind::Effect, CoinCollect},
        {"giftOpen", SoundKind::Effect, GiftOpen},
        {"giftJump", SoundKind::Effect, GiftJump},
        {"ui_click", SoundKind::Effect, UiClick},
        {"ui_pop", SoundKind::Effect, UiPop},
        {"win", SoundKind::Effect, Win},
        {"lose", SoundKind::Effect, Lose},
    };
    return table;
}

}  // namespace eng::detail
