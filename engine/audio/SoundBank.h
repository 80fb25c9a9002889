#pragma once
// The game's sounds, synthesised at start-up: we ship no recordings.
//
// Every sound key the game plays by name has a recipe here (gunshots, bullet hits on flesh, metal and wood,
// body falls, glass, explosions, electric hum and zaps, machines, UI clicks, coin ticks and chimes, jingles,
// the "draw" and "run" loops, and the music tracks "idle" and "game"). Recipes layer filtered noise,
// pitch-swept tones, inharmonic partials, envelopes and a small reverb; noise is seeded from the sound's
// name, so the bank is identical on every run and machine. Clips are made on first request and cached for the
// process (they survive engine and scene changes); Preload() makes them all at once, which takes a fraction
// of a second. Effects are mono (they can be placed in the world), music is stereo. Loops ("draw", "run",
// "electric_loop", the music) are seamless: what rings past the end is folded back onto the start.
//
// Get() of an unknown name logs one warning per name and returns null, which every player treats as
// "play nothing". Thread-safe: the cache is guarded, so Preload may run on a loading thread; Preload itself
// makes the clips on up to four worker threads (each recipe is a pure function of its name).
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace eng {

enum class SoundKind : uint8_t { Effect, Loop, Music };

class SoundBank {
  public:
    static AudioClipPtr Get(std::string_view name);
    static bool Has(std::string_view name);
    static SoundKind KindOf(std::string_view name);
    // Every name the bank can make, in a fixed order.
    static const std::vector<std::string>& Names();
    // Synthesises every clip not yet made; returns how many were made now.
    static int Preload();
};

namespace detail {
// The recipe tables (SoundBankEffects.cpp, SoundBankMusic.cpp).
struct SoundRecipe {
    const char* name;
    SoundKind kind;
    AudioClipPtr (*make)(const char* name);
};
const std::vector<SoundRecipe>& EffectRecipes();
const std::vector<SoundRecipe>& MusicRecipes();
}  // namespace detail

}  // namespace eng
