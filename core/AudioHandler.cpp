#include "core/AudioHandler.h"

#include "core/SoundRecipes.h"
#include "core/User.h"
#include "engine/assets/Assets.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundBank.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/store/Prefs.h"

bool AudioHandler::soundsOn = false;
bool AudioHandler::musicOn_ = false;
std::set<std::string> AudioHandler::warnedKeys_;
eng::Event<const AudioHandler::SoundRequest&> AudioHandler::onAnySound;

void AudioHandler::ResetClassState() {
    instance = nullptr;
    soundsOn = false;
    musicOn_ = false;
    warnedKeys_.clear();
}

void AudioHandler::Awake() {
    // A reloaded scene's copy is refused: the first service of the process stays in charge.
    if (!ClaimInstance()) return;
    // A scene is one tree; only a root can outlive it, so the service leaves the tree (with its emitters).
    if (transform().parent()) transform().SetParent(nullptr, true);
    world().DontDestroyOnLoad(&gameObject());
    game_sounds::Register(eng::Assets::TryCurrent(), soundPatches);
    if (eng::AudioSystem* audio = eng::AudioSystem::Current(); audio && !audio->device().isNull())
        preload_ = std::jthread([] { eng::SoundBank::Preload(); });
    LoadAudioSettings();
    ApplySwitches();
}

void AudioHandler::Start() {
    // An inert copy returns before subscribing and never sets following_, so its Update does
    // nothing either.
    if (instance != this) return;
    following_ = true;
    User::onRestartGlobal.Subscribe(lifetime(), [this] { OnRestartGlobal(); });
    // A new game scene brings a new hub; follow it as soon as the scene is created.
    if (eng::Engine* e = world().engine())
        e->scenes().sceneLoaded.Subscribe(lifetime(), [this](int) { FollowCurrentHub(); });
    FollowCurrentHub();
}

void AudioHandler::Update() {
    if (!following_) return;
    FollowCurrentHub();
    ApplySwitches();  // soundsOn is a plain field: whoever set it, the emitters follow within the frame
}

void AudioHandler::SetSoundsOn(bool on) {
    soundsOn = on;
    if (instance) instance->ApplySwitches();
}

// Muting backs the switches up whatever an emitter does on its own (one set to play when it wakes, say):
// with a switch off, its emitters are not heard.
void AudioHandler::ApplySwitches() {
    auto apply = [](eng::AudioSource* s, bool on) {
        if (s) s->mute = !on;
    };
    apply(soundSource.get(), soundsOn);
    apply(soundLoopSource.get(), soundsOn);
    for (Channel& c : channels) apply(c.channelSource.get(), soundsOn);
    apply(musicSource.get(), musicOn());
}

void AudioHandler::FollowCurrentHub() {
    User* hub = User::instance;
    // Update calls this on every frame, so without the comparison each frame would add another
    // pair of subscriptions. Once the old hub is destroyed the weak reference reads null, and the
    // next hub no longer matches it.
    if (!hub || subscribedHub_.get() == hub) return;
    // The old hub's events die with it, and with them these subscriptions.
    hub->onGamePaused.Subscribe(lifetime(), [this] { OnGamePaused(); });
    hub->onGameResume.Subscribe(lifetime(), [this] { OnGameResume(); });
    subscribedHub_ = hub;
}

void AudioHandler::ForSustainedEmitters(void (eng::AudioSource::*act)(), bool withMusic) {
    if (auto* s = soundLoopSource.get()) (s->*act)();
    if (withMusic)
        if (auto* s = musicSource.get()) (s->*act)();
    for (Channel& c : channels)
        if (auto* s = c.channelSource.get()) (s->*act)();
}

void AudioHandler::OnRestartGlobal() {
    ForSustainedEmitters(&eng::AudioSource::Stop, true);
}

void AudioHandler::OnGamePaused() {
    ForSustainedEmitters(&eng::AudioSource::Pause, musicOn());
}

// Resuming continues what the pause held; an emitter that had been stopped before the pause stays silent
// rather than restarting a finished sound.
void AudioHandler::OnGameResume() {
    ForSustainedEmitters(&eng::AudioSource::UnPause, musicOn());
}

eng::AudioClipPtr AudioHandler::Clip(const std::map<std::string, std::string>& dictionary,
                                     const std::string& key, std::string_view channel, std::string_view mode,
                                     bool on, bool make) {
    auto it = dictionary.find(key);
    const bool found = it != dictionary.end() && eng::SoundBank::Has(it->second);
    onAnySound.Raise(SoundRequest{key, channel, mode, found, on});
    if (!found) {
        const bool isMusic = &dictionary == &music;
        const char* kind = isMusic ? "music" : "effect";
        if (warnedKeys_.insert(std::string(kind) + ":" + key).second) {
            if (it == dictionary.end())
                eng::log::Warning(
                    "AudioHandler: no {} clip for the key '{}' (the scene's \"{}\" has none); "
                    "it is not heard",
                    kind, key, isMusic ? "music" : "clips");
            else
                eng::log::Warning(
                    "AudioHandler: the {} key '{}' names the sound '{}', which the sound bank "
                    "does not have; it is not heard",
                    kind, key, it->second);
        }
        return nullptr;
    }
    return make ? eng::SoundBank::Get(it->second) : nullptr;
}

AudioHandler::Channel* AudioHandler::ChannelAt(int channel) {
    // With three channels, 0 to 2 are accepted, while -1 and 3 are logged and give null. The
    // returned pointer goes into the vector, so it is valid only until channels is resized.
    if (channel < 0 || channel >= static_cast<int>(channels.size())) {
        eng::log::Error("AudioHandler: there is no sound channel {} (the service has {}); nothing is played",
                        channel, channels.size());
        return nullptr;
    }
    return &channels[static_cast<size_t>(channel)];
}

void AudioHandler::PlayClip(const std::string& clipKey) {
    // Passing 1.0 explicitly also resets the pitch that an earlier call may have left on the
    // source.
    PlayClip(clipKey, 1.0f, 1.0f);
}

void AudioHandler::PlayClip(const std::string& clipKey, float volume, float pitch) {
    auto clip = Clip(clips, clipKey, "sound", "oneshot", soundsOn, soundsOn);
    eng::AudioSource* source = soundSource.get();
    if (!clip || !source) return;
    source->pitch = pitch;
    source->PlayOneShot(clip, volume);
}

namespace {
std::string ChannelLabel(int channel) {
    return "channel " + std::to_string(channel);
}
}  // namespace

void AudioHandler::PlayClip(const std::string& clipKey, float volume, float pitch, int channel) {
    auto clip = Clip(clips, clipKey, ChannelLabel(channel), "oneshot", soundsOn, soundsOn);
    if (!clip) return;
    Channel* c = ChannelAt(channel);
    eng::AudioSource* source = c ? c->channelSource.get() : nullptr;
    if (!source) return;
    source->pitch = pitch;
    source->PlayOneShot(clip, volume);
}

void AudioHandler::PlayClipLoop(const std::string& clipKey) {
    auto clip = Clip(clips, clipKey, "loop", "loop", soundsOn, soundsOn);
    eng::AudioSource* source = soundLoopSource.get();
    if (!clip || !source) return;
    source->clip = clip;
    source->Play();
}

AudioHandler::Channel* AudioHandler::PlayClipLoop(const std::string& clipKey, int channel) {
    auto clip = Clip(clips, clipKey, ChannelLabel(channel), "loop", soundsOn, soundsOn);
    if (!soundsOn) return nullptr;
    Channel* c = ChannelAt(channel);
    if (!c) return nullptr;
    if (clip)
        if (eng::AudioSource* source = c->channelSource.get()) {
            source->clip = clip;
            source->Play();
        }
    return c;
}

void AudioHandler::PlayRapid(const std::string& clipKey, float delay) {
    auto clip = Clip(clips, clipKey, "sound", "repeat", soundsOn, soundsOn);
    if (!clip) return;
    StopRapidPlay();
    rapidVar = StartRoutine(Rapid(std::move(clip), delay));
}

void AudioHandler::StopRapidPlay() {
    if (!rapidVar) return;
    StopRoutine(rapidVar);
    // Clearing the handle makes a second StopRapidPlay return at once.
    rapidVar = {};
}

// The clip is taken by value so that the routine holds it across waits. The source is fetched
// again on each turn, since the emitter may be gone by then. The first shot is immediate: a delay
// of 0.2 gives shots at about 0, 0.2 and 0.4 seconds.
eng::Routine AudioHandler::Rapid(eng::AudioClipPtr clip, float delay) {
    while (true) {
        if (eng::AudioSource* source = soundSource.get()) source->PlayOneShot(clip);
        co_await eng::WaitSeconds(delay);
    }
}

// With the music off the track is still put on the emitter (not started), so turning the music on plays what
// the game asked for last, not silence or an older track.
void AudioHandler::LoadMusic(const std::string& musicKey) {
    auto clip = Clip(music, musicKey, "music", "loop", musicOn(), true);
    eng::AudioSource* source = musicSource.get();
    if (!clip || !source) return;
    source->Stop();  // from the beginning, also when the emitter was paused
    source->clip = clip;
    if (musicOn()) source->Play();
}

void AudioHandler::SetMusicOn(bool on) {
    musicOn_ = on;
    if (instance) instance->ApplySwitches();
    eng::AudioSource* source = instance ? instance->musicSource.get() : nullptr;
    if (!source) return;
    if (on && !source->isPlaying())
        source->Play();
    else if (!on && source->isPlaying())
        source->Stop();
}

void AudioHandler::SaveAudioSettings() {
    eng::Prefs::SetInt(kMusicKey, musicOn() ? 1 : 0);
    eng::Prefs::SetInt(kSoundsKey, soundsOn ? 1 : 0);
}

void AudioHandler::LoadAudioSettings() {
    // With nothing stored, the default stands in for the saved value: defaultMusicOnState true
    // reads as 1 and switches the music on.
    if (eng::Prefs::GetInt(kMusicKey, defaultMusicOnState ? 1 : 0) == 1) SetMusicOn(true);
    if (eng::Prefs::GetInt(kSoundsKey, defaultSoundOnState ? 1 : 0) == 1) soundsOn = true;
}
