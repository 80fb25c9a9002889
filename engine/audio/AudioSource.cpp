/*
 * Drives one main voice and a list of one-shot voices on the audio system's device, holding them
 * only by id. Play and PlayOneShot build their parameters from the public fields, and Sync later
 * pushes those fields to whatever still lives and forgets ids that have ended. The paused_ flag
 * belongs to the emitter as a whole, so it also decides whether Play resumes and whether a new
 * one-shot starts held.
 */
#include "engine/audio/AudioSource.h"

#include <algorithm>

#include "engine/audio/AudioSystem.h"
#include "engine/core/Log.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace eng {

AudioSystem* AudioSource::System() const {
    Engine* e = world().engine();
    AudioSystem* s = e ? e->GetModule<AudioSystem>() : nullptr;
    if (!s && !warned_) {
        warned_ = true;
        log::Warning("AudioSource on '{}': the engine has no AudioSystem; this emitter stays silent", name());
    }
    return s;
}

float AudioSource::EffectivePitch() const {
    if (!followTimeScale) return pitch;
    // A time scale of 0.2 gives a factor of 0.35, so a frozen game still leaves a usable pitch; a
    // scale of 2 gives 1, so fast motion does not raise it.
    return pitch * std::clamp(world().time().timeScale(), kMinTimePitch, 1.0f);
}

VoiceParams AudioSource::Params(float gainScale) const {
    VoiceParams p;
    p.gain = Gain(gainScale);
    p.pitch = EffectivePitch();
    p.spatial = spatialBlend > 0.5f;
    p.position = transform().position();
    p.priority = priority;
    return p;
}

void AudioSource::Play() {
    AudioSystem* s = System();
    if (!s) return;
    AudioDevice& d = s->device();
    if (paused_) {  // a paused emitter resumes
        UnPause();
        // The main voice may have been stolen or may never have started while the emitter was
        // paused; then there is nothing to resume and the clip starts afresh below.
        if (d.State(main_) != VoiceState::Stopped) return;
    }
    // The old voice is stopped first, which frees its slot for the restart and keeps two copies
    // from sounding together.
    d.Stop(main_);
    main_ = 0;
    if (!clip) return;
    VoiceParams p = Params(1.0f);
    p.loop = loop;
    main_ = d.Play(clip, p);
}

void AudioSource::PlayOneShot(const AudioClipPtr& oneShot, float volumeScale) {
    AudioSystem* s = System();
    if (!s || !oneShot) return;
    const VoiceId v = s->device().Play(oneShot, Params(volumeScale));
    // A dropped sound has no voice to track, so it never enters the list.
    if (v == 0) return;
    if (paused_) s->device().Pause(v);  // starting a sound on a paused emitter keeps it for UnPause
    oneShots_.push_back({v, volumeScale});
}

void AudioSource::Pause() {
    AudioSystem* s = System();
    if (!s) return;
    paused_ = true;
    s->device().Pause(main_);
    for (auto& o : oneShots_) s->device().Pause(o.voice);
}

void AudioSource::UnPause() {
    AudioSystem* s = System();
    if (!s || !paused_) return;
    paused_ = false;
    s->device().Resume(main_);
    for (auto& o : oneShots_) s->device().Resume(o.voice);
}

void AudioSource::Stop() {
    // Cleared even without an audio system, so that the next Play starts the clip anew instead of
    // resuming.
    paused_ = false;
    AudioSystem* s = System();
    if (!s) return;
    s->device().Stop(main_);
    main_ = 0;
    for (auto& o : oneShots_) s->device().Stop(o.voice);
    oneShots_.clear();
}

bool AudioSource::isPlaying() const {
    AudioSystem* s = System();
    if (!s) return false;
    AudioDevice& d = s->device();
    if (d.IsPlaying(main_)) return true;
    return std::any_of(oneShots_.begin(), oneShots_.end(),
                       [&](const OneShot& o) { return d.IsPlaying(o.voice); });
}

int AudioSource::oneShotsPlaying() const {
    AudioSystem* s = System();
    if (!s) return 0;
    // Pruning changes only the bookkeeping, which is why the list is mutable and this query can
    // stay const. Paused one-shots are kept and counted.
    std::erase_if(oneShots_,
                  [&](const OneShot& o) { return s->device().State(o.voice) == VoiceState::Stopped; });
    return static_cast<int>(oneShots_.size());
}

float AudioSource::time() const {
    AudioSystem* s = System();
    return s ? s->device().Offset(main_) : 0.0f;
}

void AudioSource::SetTime(float seconds) {
    if (AudioSystem* s = System()) s->device().SetOffset(main_, seconds);
}

void AudioSource::Sync() {
    AudioSystem* s = System();
    if (!s) return;
    AudioDevice& d = s->device();
    const bool spatial = spatialBlend > 0.5f;
    const Vec3 pos = transform().position();
    if (main_ != 0) {
        // The id is dead for good once it reads Stopped, whether the clip ended or the voice was
        // stolen.
        if (d.State(main_) == VoiceState::Stopped) {
            main_ = 0;
        } else {
            d.SetGain(main_, Gain(1.0f));
            d.SetPitch(main_, EffectivePitch());
            d.SetLoop(main_, loop);
            d.SetPosition(main_, spatial, pos);
        }
    }
    std::erase_if(oneShots_, [&](const OneShot& o) { return d.State(o.voice) == VoiceState::Stopped; });
    for (auto& o : oneShots_) {
        // Each one-shot keeps its own scale: with volume 0.5 and scale 0.8 it gets gain 0.4, and
        // mute brings it to 0.
        d.SetGain(o.voice, Gain(o.scale));
        d.SetPitch(o.voice, EffectivePitch());
        d.SetPosition(o.voice, spatial, pos);
    }
}

void AudioSource::Start() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnEnable() {
    if (AudioSystem* s = System()) {
        s->Register(this);
        registered_ = true;
    }
    // The first activation plays in Start (fields set right after AddComponent count); later ones play here.
    if (started() && playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    Stop();
    // If no audio system was found on enabling, there is nothing to unregister.
    if (registered_) {
        if (AudioSystem* s = System()) s->Unregister(this);
        registered_ = false;
    }
}

}  // namespace eng
