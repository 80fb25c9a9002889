/*
 * Computes name hashes, ADSR levels and biquad coefficients, and reworks whole sample buffers by
 * filtering, saturating, scaling, fading, mixing, adding reverb or folding loops. The buffer
 * operations work in place, except Reverb, which reads the dry signal and returns a longer copy.
 * Filter and delay memory lives in objects local to each call, so a sound processed in pieces
 * would restart its filters from silence at every cut.
 */
#include "engine/audio/Synth.h"

#include <algorithm>

namespace eng::synth {

uint32_t Hash(const char* text) {
    uint32_t h = 2166136261u;
    // The cast to an unsigned byte keeps characters above 127 from being sign-extended, so the
    // seed doesn't depend on whether char is signed.
    for (const char* p = text; *p; ++p) h = (h ^ static_cast<uint8_t>(*p)) * 16777619u;
    return h;
}

float Adsr(float t, float a, float d, float s, float r, float len) {
    if (t < 0.0f) return 0.0f;
    auto held = [&](float x) {
        if (x < a) return x / a;
        if (x < a + d) return 1.0f - (1.0f - s) * (x - a) / d;
        return s;
    };
    if (t < len) return held(t);
    // The release starts from the level actually reached, not from the sustain level: with a 0.1 s
    // attack and a 0.05 s note it falls linearly from 0.5, which avoids a jump.
    const float atRelease = held(len);
    const float k = (t - len) / r;
    return k >= 1.0f ? 0.0f : atRelease * (1.0f - k);
}

void Biquad::Set(Type type, float hz, float q, float gainDb) {
    // The upper limit, 19845 Hz, stays below half the sample rate, which keeps sin(w) and
    // therefore alpha positive.
    hz = std::clamp(hz, 10.0f, kRate * 0.45f);
    const float w = kTwoPi * hz / kRate;
    const float cw = std::cos(w), sw = std::sin(w);
    const float alpha = sw / (2.0f * std::max(q, 0.05f));
    float b0, b1, b2, a0, a1, a2;
    switch (type) {
        case LowPass:
            b0 = (1 - cw) / 2, b1 = 1 - cw, b2 = (1 - cw) / 2, a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
            break;
        case HighPass:
            b0 = (1 + cw) / 2, b1 = -(1 + cw), b2 = (1 + cw) / 2, a0 = 1 + alpha, a1 = -2 * cw,
            a2 = 1 - alpha;
            break;
        case BandPass:  // constant 0 dB peak gain
            b0 = alpha, b1 = 0, b2 = -alpha, a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
            break;
        case Peak:
        default: {
            // The centre gain is A squared, hence the division by 40: +12 dB gives A of about 2
            // and a peak gain of about 4.
            const float A = std::pow(10.0f, gainDb / 40.0f);
            b0 = 1 + alpha * A, b1 = -2 * cw, b2 = 1 - alpha * A, a0 = 1 + alpha / A, a1 = -2 * cw,
            a2 = 1 - alpha / A;
            break;
        }
    }
    // Only the coefficients change; the delay state z1_ and z2_ survives, so AddNoise can retune a
    // running filter every 32 samples without resetting it.
    b0_ = b0 / a0, b1_ = b1 / a0, b2_ = b2 / a0, a1_ = a1 / a0, a2_ = a2 / a0;
}

void LowPass(Buffer& b, float hz, float q) {
    Biquad f(Biquad::LowPass, hz, q);
    for (float& v : b) v = f(v);
}

void HighPass(Buffer& b, float hz, float q) {
    Biquad f(Biquad::HighPass, hz, q);
    for (float& v : b) v = f(v);
}

void SoftClip(Buffer& b, float drive) {
    // Scales the curve so that an input of 1 comes out as 0.98; at drive 2 quiet samples are
    // raised about 2.03 times.
    const float norm = 1.0f / std::tanh(drive);
    for (float& v : b) v = std::tanh(v * drive) * norm * 0.98f;
}

void Normalize(Buffer& b, float peak) {
    float m = 0.0f;
    for (float v : b) m = std::max(m, std::fabs(v));
    if (m < 1e-9f) return;
    const float k = peak / m;
    for (float& v : b) v *= k;
}

void FadeEdges(Buffer& b, float fadeIn, float fadeOut) {
    const size_t ni = std::min(b.size(), Samples(fadeIn));
    const size_t no = std::min(b.size(), Samples(fadeOut));
    for (size_t i = 0; i < ni; ++i) b[i] *= static_cast<float>(i) / static_cast<float>(ni);
    for (size_t i = 0; i < no; ++i) b[b.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(no);
}

void Mix(Buffer& dst, const Buffer& src, float start, float gain) {
    const size_t s0 = Samples(start);
    if (dst.size() < s0 + src.size()) dst.resize(s0 + src.size(), 0.0f);
    for (size_t i = 0; i < src.size(); ++i) dst[s0 + i] += gain * src[i];
}

namespace {
class Comb {
public:
    Comb(size_t length, float feedback, float damp) : buf_(length, 0.0f), fb_(feedback), damp_(damp) {}
    SYNTH_INLINE float operator()(float x) {
        const float y = buf_[i_];
        // A one-pole low-pass inside the feedback path: the higher the damping, the faster the
        // treble dies on each trip round the delay.
        store_ = y * (1.0f - damp_) + store_ * damp_;
        buf_[i_] = x + store_ * fb_;
        if (++i_ == buf_.size()) i_ = 0;
        return y;
    }

private:
    std::vector<float> buf_;
    float fb_, damp_, store_ = 0.0f;
    size_t i_ = 0;
};

class AllPass {
public:
    explicit AllPass(size_t length) : buf_(length, 0.0f) {}
    SYNTH_INLINE float operator()(float x) {
        const float b = buf_[i_];
        buf_[i_] = x + b * 0.5f;
        if (++i_ == buf_.size()) i_ = 0;
        return b - x;
    }

private:
    std::vector<float> buf_;
    size_t i_ = 0;
};
}  // namespace

Buffer Reverb(const Buffer& dry, float roomSize, float damping, float wet, float tail) {
    // Comb lengths of the classic Freeverb tuning, scaled from 44.1 kHz.
    static constexpr size_t kCombs[] = {1116, 1188, 1277, 1356};
    static constexpr size_t kAllPasses[] = {556, 441};
    std::vector<Comb> combs;
    // Feedback runs from 0.7 to 0.98, below 1 so that the combs die away.
    const float fb = 0.7f + 0.28f * std::clamp(roomSize, 0.0f, 1.0f);
    for (size_t c : kCombs) combs.emplace_back(c, fb, std::clamp(damping, 0.0f, 0.95f));
    std::vector<AllPass> aps;
    for (size_t a : kAllPasses) aps.emplace_back(a);
    Buffer out = dry;
    out.resize(dry.size() + Samples(tail), 0.0f);
    for (size_t i = 0; i < out.size(); ++i) {
        // Past the end of the dry signal the network is fed zeros and rings out; the factor 0.25
        // offsets the sum of four combs.
        const float x = (i < dry.size() ? dry[i] : 0.0f) * 0.25f;
        float y = 0.0f;
        for (Comb& c : combs) y += c(x);
        for (AllPass& a : aps) y = a(y);
        out[i] += wet * y;
    }
    return out;
}

void FoldLoop(Buffer& b, float length) {
    const size_t n = Samples(length);
    // Also keeps a zero length away from the modulo below; a short buffer is padded with silence
    // to the full loop.
    if (n == 0 || b.size() <= n) {
        b.resize(n, 0.0f);
        return;
    }
    // The modulo lets a long tail wrap several times: with n = 100, sample 250 is added to sample
    // 50.
    for (size_t i = n; i < b.size(); ++i) b[i % n] += b[i];
    b.resize(n);
}

}  // namespace eng::synth
