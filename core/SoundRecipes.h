#pragma once
// The game's sounds, registered with the engine's sound bank when the sound service starts.
//
// Most effects and loops are patches, data under assets/audio/sounds.json (a list of synthesis steps each;
// engine/audio/SoundPatch.h describes the format). What reads better as code is here: the two music tracks
// ("idle", "game") and two effects whose sound is shaped sample by sample ("Tractor", a diesel's combustion
// pulses, and "chest_open", the stick-slip creak of a lid). Every recipe is a pure function of the sound's
// name, so the game sounds the same on every run and draws nothing from the shared random generator.
//
// Register() may run again (a new engine in the same process): unchanged recipes keep the clips already
// made. A missing or broken patch file gives one error line and leaves only the code-made sounds.
// Main thread only (the bank itself is thread-safe).
#include <string>

#include "engine/audio/AudioClip.h"

namespace eng {
class Assets;
}

namespace game_sounds {

// The asset key of the shipped patches.
inline constexpr const char* kPatches = "audio/sounds";

// Registers the code-made sounds, then the patches of the JSON asset `patchesKey` (none when `assets` is
// null or the key is empty). Returns how many sounds were registered.
int Register(eng::Assets* assets, const std::string& patchesKey);

// The code-made recipes (the sound's name seeds its noise).
eng::AudioClipPtr IdleMusic(const std::string& name);
eng::AudioClipPtr GameMusic(const std::string& name);
eng::AudioClipPtr Tractor(const std::string& name);
eng::AudioClipPtr ChestOpen(const std::string& name);

}  // namespace game_sounds
