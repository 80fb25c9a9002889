#pragma once
// The sound service: every sound of the game is played by name through it.
//
// Two dictionaries map the game's clip keys to sounds of the engine's SoundBank (scene data): `clips` for
// effects, `music` for background tracks. The service that registers as `instance` first registers the
// game's sounds with the bank (core/SoundRecipes.h: the code-made ones and the patches of the asset
// `soundPatches`). One-shot effects overlap on `soundSource`; numbered channels are emitters for effects
// that must be controlled on their own ("draw" on 0, "electric_loop" on 1, the "run" loop on 2);
// `soundLoopSource` plays the single channel-less loop; PlayRapid repeats an effect on game time until
// stopped. A key with no clip (missing from its dictionary, or naming a sound the bank does not have) plays
// nothing and logs one warning per key for the process, so a silent sound is never a mystery.
//
// Every request is announced on the class-wide onAnySound (key, emitter, one-shot, loop or repeat, whether
// a clip was found, whether its switch let it play): the headless event log writes it as a "sound" line.
//
// Two class-wide switches, soundsOn and musicOn, are stored as "sounds" and "music" (1 on, 0 off) by
// SaveAudioSettings and read when the service is registered; a stored 0 leaves a switch as it was. Both are
// heard at once: turning sounds off mutes the effect emitters (loops already running included) until they
// are turned on again; turning music off stops the music, and turning it on plays the track last asked for
// by LoadMusic, also when that came while the music was off.
//
// Lifetime: the first service created in the process registers as `instance`, is marked to survive scene
// loads and stays for the process; the copy in every reloaded game scene stays inert. A level restart
// (User::onRestartGlobal) silences the music, the loop and the channels. Pause and resume of the game pause
// and continue them: the service subscribes to the pause and resume events of every game state hub, not only
// the one present on its first frame: it follows each scene load and, for a hub made any other way, checks
// on every frame whether User::instance is a hub it has not yet subscribed to. Main thread only.
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "core/Singleton.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/Event.h"
#include "engine/scene/Object.h"

namespace eng {
class AudioSource;
}
class User;

class AudioHandler : public Core::Singleton<AudioHandler, Core::InstanceRule::FirstOfProcess> {
public:
    struct Channel {
        std::string channelName;  // descriptive only
        eng::WeakRef<eng::AudioSource> channelSource;
    };

    // One request to play a sound, as onAnySound reports it.
    struct SoundRequest {
        std::string_view key;
        std::string_view channel;  // "sound", "loop", "music", or "channel N"
        std::string_view mode;     // "oneshot", "loop" or "repeat"
        bool found = false;        // the key has a clip
        bool on = false;           // its switch (sounds, or music) was on
    };

    // Set directly or through SetSoundsOn; the emitters follow it (muted while off) within the frame.
    static bool soundsOn;
    static void SetSoundsOn(bool on);
    static bool musicOn() { return musicOn_; }
    static void SetMusicOn(bool on);
    static eng::Event<const SoundRequest&> onAnySound;

    std::vector<Channel> channels;
    bool defaultSoundOnState = true;
    bool defaultMusicOnState = true;
    // The asset key of the game's sound patches (scene data; none when empty).
    std::string soundPatches;
    eng::WeakRef<eng::AudioSource> musicSource;
    eng::WeakRef<eng::AudioSource> soundSource;
    eng::WeakRef<eng::AudioSource> soundLoopSource;
    // Clip key -> SoundBank name.
    std::map<std::string, std::string> music;
    std::map<std::string, std::string> clips;
    // The running repeat routine, if any.
    eng::RoutineHandle rapidVar;

    void PlayClip(const std::string& clipKey);
    void PlayClip(const std::string& clipKey, float volume, float pitch);
    void PlayClip(const std::string& clipKey, float volume, float pitch, int channel);
    void PlayClipLoop(const std::string& clipKey);
    // The channel (also when the key is missing); null when sounds are off or the channel does not exist.
    Channel* PlayClipLoop(const std::string& clipKey, int channel);
    void PlayRapid(const std::string& clipKey, float delay);
    void StopRapidPlay();
    void LoadMusic(const std::string& musicKey);
    void SaveAudioSettings();
    void LoadAudioSettings();

    // The hub whose pause and resume this service follows now (none before its first frame).
    User* subscribedHub() const { return subscribedHub_.get(); }

    // Saved keys.
    static constexpr const char* kMusicKey = "music";
    static constexpr const char* kSoundsKey = "sounds";

    // Puts the class-wide state back to that of a fresh process (no service, both switches off): for tests
    // and tools that run several engines in one process.
    static void ResetClassState();

    void Awake() override;
    void Start() override;
    void Update() override;

private:
    // Announces the request (`on`: its switch), and gives the clip of `key` in `dictionary` when `make`;
    // null without `make` (nothing is synthesised) or when there is no clip (one warning per key).
    eng::AudioClipPtr Clip(const std::map<std::string, std::string>& dictionary, const std::string& key,
                           std::string_view channel, std::string_view mode, bool on, bool make);
    // Mutes or unmutes the effect emitters to match soundsOn, and the music emitter to match musicOn.
    void ApplySwitches();
    Channel* ChannelAt(int channel);
    eng::Routine Rapid(eng::AudioClipPtr clip, float delay);
    void FollowCurrentHub();
    // Calls `act` on the emitters of held sounds: the loop, the music (when `withMusic`), the channels.
    void ForSustainedEmitters(void (eng::AudioSource::*act)(), bool withMusic);
    void OnRestartGlobal();
    void OnGamePaused();
    void OnGameResume();

    static bool musicOn_;
    static std::set<std::string> warnedKeys_;
    eng::WeakRef<User> subscribedHub_;
    bool following_ = false;
    // With a real output, every sound is made in the background once the bank is registered, so that no
    // first shot or first hit makes the player wait while its sound is synthesised (joined on destruction).
    std::jthread preload_;
};
