/*
 * Synthesises two effects sample by sample and enters the game's sounds into the engine's sound
 * bank. Register walks a table pairing names with recipe functions, then adds the patches from a
 * JSON asset. Each effect here fills a mono buffer from noise seeded by its name, layers tones
 * over it and hands it to EffectClip.
 */
#include "core/SoundRecipes.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/Assets.h"
#include "engine/audio/SoundBank.h"
#include "engine/audio/SoundPatch.h"
#include "engine/audio/SynthLayers.h"

namespace game_sounds {

using namespace eng::synth;

eng::AudioClipPtr Tractor(const std::string& name) {  // a diesel chug, revving up
    Noise rng(Hash(name.c_str()));
    Buffer b = Silence(1.8f);
    const size_t N = b.size();
    Biquad body(Biquad::LowPass, 500.0f, 1.2f);
    float phase = 0.0f;
    for (size_t i = 0; i < N; ++i) {
        const float t = static_cast<float>(i) / kRate;
        const float rate = 14.0f + 8.0f * std::min(1.0f, t / 1.0f);  // combustion pulses a second
        // Phase is accumulated because the rate climbs from 14 to 22 over the first second; rate
        // times t would misplace the pulses.
        phase += rate / kRate;
        phase -= std::floor(phase);
        const float pulse = std::exp(-phase * 9.0f);
        // Three whole sine cycles fit in one pulse, so the sine is back at zero when phase wraps.
        const float v = pulse * (0.7f * rng.White() + 0.6f * std::sin(kTwoPi * phase * 3.0f));
        b[i] = body(v) * Adsr(t, 0.08f, 0.2f, 0.85f, 0.3f, 1.5f);
    }
    AddTone(b, 0.0f, 1.8f, Wave::Saw, 42.0f, 60.0f, 1.0f, 0.15f,
            [](float t) { return Adsr(t, 0.1f, 0.2f, 0.8f, 0.3f, 1.5f); });
    LowPass(b, 2500.0f);
    return EffectClip(name, std::move(b), 0.9f, 0.1f);
}

eng::AudioClipPtr ChestOpen(const std::string& name) {  // a creaking lid, a latch, a sparkle
    Noise rng(Hash(name.c_str()));
    Buffer b = Silence(1.2f);
    // The creak fills only the first 0.5 s; the remaining 0.7 s holds the sparkle and the reverb.
    const size_t N = Samples(0.5f);
    float phase = 0.0f;
    Biquad bp(Biquad::BandPass, 1200.0f, 2.0f);
    for (size_t i = 0; i < N; ++i) {
        const float t = static_cast<float>(i) / kRate;
        // The sine alone swings the rate between 13 and 63 pulses a second.
        const float f = 38.0f + 25.0f * std::sin(kTwoPi * 1.3f * t) + 6.0f * rng.White();  // stick-slip rate
        phase += f / kRate;
        phase -= std::floor(phase);
        b[i] += 0.7f * bp(std::exp(-phase * 30.0f) * 2.0f) * Adsr(t, 0.05f, 0.1f, 0.8f, 0.1f, 0.4f);
    }
    Knock(b, rng, 0.45f, 220.0f, 0.7f);
    Tinkles(b, rng, 0.5f, 0.5f, 14, 0.3f);
    Bell(b, 0.5f, 91.0f, 0.25f, 0.2f);
    // Reverb comes after every layer is mixed, so creak, latch and sparkle share one room.
    b = Reverb(b, 0.4f, 0.5f, 0.2f, 0.3f);
    return EffectClip(name, std::move(b), 0.85f, 0.15f);
}

int Register(eng::Assets* assets, const std::string& patchesKey) {
    struct Coded {
        const char* name;
        eng::SoundKind kind;
        eng::AudioClipPtr (*make)(const std::string&);
    };
    static constexpr Coded kCoded[] = {
        {"idle", eng::SoundKind::Music, IdleMusic},
        {"game", eng::SoundKind::Music, GameMusic},
        {"Tractor", eng::SoundKind::Effect, Tractor},
        {"chest_open", eng::SoundKind::Effect, ChestOpen},
    };
    int registered = 0;
    for (const Coded& c : kCoded) {
        eng::SoundBank::Register(c.name, c.kind, c.make, std::string("code:") + c.name);
        ++registered;
    }
    // Without assets or a key the result is 4, the table's size; a failed load also returns 4.
    if (!assets || patchesKey.empty()) return registered;
    // A missing or unreadable file has already been reported by the asset service.
    if (auto doc = assets->Load<eng::JsonAsset>(patchesKey))
        registered += eng::RegisterSoundPatches(doc->value, "assets/" + patchesKey + ".json");
    return registered;
}

}  // namespace game_sounds
