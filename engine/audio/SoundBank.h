#pragma once
// The registry of synthesised sounds: the application registers a recipe under a name, and the bank makes
// the clip the first time that name is asked for. We ship no recordings.
//
// A recipe is a function from the sound's name to its clip (a SoundPatch rendered from data, or code of
// the application's own). Recipes must be pure: the same name gives the same samples on every run and
// machine (noise seeded from the name, never from the shared random generator), so the bank never changes
// what the game draws and can make clips on any thread. Clips are cached for the process (they survive
// engine and scene changes); Preload() makes every registered clip at once, on up to four worker threads.
//
// Registering a name again replaces its recipe and forgets the clip made from the old one, unless both
// registrations give the same non-empty `signature` (a text standing for the recipe, such as the patch's
// data): then the bank keeps what it has, so an application may register its sounds each time it starts a
// new engine without making them again. Get() of a name
// nobody registered logs one warning per name and returns null, which every player treats as "play
// nothing". Thread-safe: registry and cache are guarded, so Preload may run on a loading thread.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace eng {

enum class SoundKind : uint8_t { Effect, Loop, Music };

using SoundRecipe = std::function<AudioClipPtr(const std::string& name)>;

class SoundBank {
public:
    static void Register(const std::string& name, SoundKind kind, SoundRecipe recipe,
                         std::string signature = {});
    static AudioClipPtr Get(std::string_view name);
    static bool Has(std::string_view name);
    // The registered kind (Effect for an unknown name).
    static SoundKind KindOf(std::string_view name);
    // Every registered name, in the order of first registration.
    static std::vector<std::string> Names();
    // Synthesises every registered clip not yet made; returns how many were made now.
    static int Preload();
    // Forgets every recipe, clip and warning (tests that register their own sounds).
    static void Clear();
};

}  // namespace eng
