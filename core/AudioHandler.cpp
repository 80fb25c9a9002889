#include "core/AudioHandler.h"

#include "core/SoundRecipes.h"
#include "core/User.h"
#include "engine/assets/Assets.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/SoundBank.h"
#include "engine/core/Log.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/store/Prefs.h"

AudioHandler* AudioHandler::instance = nullptr;
bool AudioHandler::soundsOn = false;
bool AudioHandler::musicOn_ = false;

void AudioHandler::ResetClassState() {
    instance = nullptr;
    soundsOn = false;
    musicOn_ = false;
}

void AudioHandler::Awake() {
    if (instance) return;  // a reloaded scene's copy: the first service of the process stays in charge
    instance = this;
    // A scene is one tree; only a root can outlive it, so the service leaves the tree (with its emitters).
    if (transform().parent()) transform().SetParent(nullptr, true);
    world().DontDestroyOnLoad(&gameObject());
    game_sounds::Register(eng::Assets::TryCurrent(), soundPatches);
    LoadAudioSettings();
}

void AudioHandler::Start() {
    if (instance != this) return;
    following_ = true;
    User::onRestartGlobal.Subscribe(lifetime(), [this] { OnRestartGlobal(); });
    // A new game scene brings a new hub; follow it as soon as the scene is created.
    if (eng::Engine* e = world().engine())
        e->scenes().sceneLoaded.Subscribe(lifetime(), [this](int) { FollowCurrentHub(); });
    FollowCurrentHub();
}

void AudioHandler::Update() {
    if (following_) FollowCurrentHub();
}

void AudioHandler::OnDestroy() {
    if (instance == this) instance = nullptr;
}

void AudioHandler::FollowCurrentHub() {
    User* hub = User::instance;
    if (!hub || subscribedHub_.get() == hub) return;
    // The old hub's events die with it, and with them these subscriptions.
    hub->onGamePaused.Subscribe(lifetime(), [this] { OnGamePaused(); });
    hub->onGameResume.Subscribe(lifetime(), [this] { OnGameResume(); });
    subscribedHub_ = hub;
}

void AudioHandler::OnRestartGlobal() {
    if (auto* s = soundLoopSource.get()) s->Stop();
    if (auto* s = musicSource.get()) s->Stop();
    for (Channel& c : channels)
        if (auto* s = c.channelSource.get()) s->Stop();
}

void AudioHandler::OnGamePaused() {
    if (auto* s = soundLoopSource.get()) s->Pause();
    if (musicOn())
        if (auto* s = musicSource.get()) s->Pause();
    for (Channel& c : channels)
        if (auto* s = c.channelSource.get()) s->Pause();
}

// Resuming continues what the pause held; an emitter that had been stopped before the pause stays silent
// rather than restarting a finished sound.
void AudioHandler::OnGameResume() {
    if (auto* s = soundLoopSource.get()) s->UnPause();
    if (musicOn())
        if (auto* s = musicSource.get()) s->UnPause();
    for (Channel& c : channels)
        if (auto* s = c.channelSource.get()) s->UnPause();
}

eng::AudioClipPtr AudioHandler::Clip(const std::map<std::string, std::string>& dictionary,
                                     const std::string& key) const {
    auto it = dictionary.find(key);
    if (it == dictionary.end()) return nullptr;
    return eng::SoundBank::Get(it->second);  // an unknown bank name warns once and plays nothing
}

AudioHandler::Channel* AudioHandler::ChannelAt(int channel) {
    if (channel < 0 || channel >= static_cast<int>(channels.size())) {
        eng::log::Error("AudioHandler: there is no sound channel {} (the service has {}); nothing is played",
                        channel, channels.size());
        return nullptr;
    }
    return &channels[static_cast<size_t>(channel)];
}

void AudioHandler::PlayClip(const std::string& clipKey) {
    PlayClip(clipKey, 1.0f, 1.0f);
}

void AudioHandler::PlayClip(const std::string& clipKey, float volume, float pitch) {
    if (!soundsOn) return;
    auto clip = Clip(clips, clipKey);
    eng::AudioSource* source = soundSource.get();
    if (!clip || !source) return;
    source->pitch = pitch;
    source->PlayOneShot(clip, volume);
}

void AudioHandler::PlayClip(const std::string& clipKey, float volume, float pitch, int channel) {
    if (!soundsOn) return;
    auto clip = Clip(clips, clipKey);
    if (!clip) return;
    Channel* c = ChannelAt(channel);
    eng::AudioSource* source = c ? c->channelSource.get() : nullptr;
    if (!source) return;
    source->pitch = pitch;
    source->PlayOneShot(clip, volume);
}

void AudioHandler::PlayClipLoop(const std::string& clipKey) {
    if (!soundsOn) return;
    auto clip = Clip(clips, clipKey);
    eng::AudioSource* source = soundLoopSource.get();
    if (!clip || !source) return;
    source->clip = clip;
    source->Play();
}

AudioHandler::Channel* AudioHandler::PlayClipLoop(const std::string& clipKey, int channel) {
    if (!soundsOn) return nullptr;
    Channel* c = ChannelAt(channel);
    if (!c) return nullptr;
    if (auto clip = Clip(clips, clipKey))
        if (eng::AudioSource* source = c->channelSource.get()) {
            source->clip = clip;
            source->Play();
        }
    return c;
}

void AudioHandler::PlayRapid(const std::string& clipKey, float delay) {
    if (!soundsOn) return;
    auto clip = Clip(clips, clipKey);
    if (!clip) return;
    StopRapidPlay();
    rapidVar = StartRoutine(Rapid(std::move(clip), delay));
}

void AudioHandler::StopRapidPlay() {
    if (!rapidVar) return;
    StopRoutine(rapidVar);
    rapidVar = {};
}

eng::Routine AudioHandler::Rapid(eng::AudioClipPtr clip, float delay) {
    while (true) {
        if (eng::AudioSource* source = soundSource.get()) source->PlayOneShot(clip);
        co_await eng::WaitSeconds(delay);
    }
}

void AudioHandler::LoadMusic(const std::string& musicKey) {
    if (!musicOn()) return;
    auto clip = Clip(music, musicKey);
    eng::AudioSource* source = musicSource.get();
    if (!clip || !source) return;
    source->clip = clip;
    source->Stop();  // from the beginning, also when the emitter was paused
    source->Play();
}

void AudioHandler::SetMusicOn(bool on) {
    musicOn_ = on;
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
    if (eng::Prefs::GetInt(kMusicKey, defaultMusicOnState ? 1 : 0) == 1) SetMusicOn(true);
    if (eng::Prefs::GetInt(kSoundsKey, defaultSoundOnState ? 1 : 0) == 1) soundsOn = true;
}

AudioHandler::~AudioHandler() {
    if (instance == this) instance = nullptr;
}
