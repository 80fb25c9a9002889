#pragma once
// An emitter: plays one clip (looping or not) and any number of overlapping one-shots.
//
// Play() starts the clip from the beginning on the emitter's own voice (restarting it if it was playing; a
// paused emitter resumes instead). PlayOneShot(clip, scale) starts a separate voice at volume × scale that
// overlaps everything else on the emitter, so rapid hits never cut each other off. Pause()/UnPause() hold
// and continue all of them, Stop() ends all of them. isPlaying() is true while the clip or any one-shot is
// audible (not paused). time() is the clip voice's offset in seconds.
//
// Fields are read when a sound starts and copied to the live voices at the end of every frame, so changing
// volume or pitch while playing takes effect that frame. spatialBlend 0 (the default) is a 2D sound at the
// listener; above 0.5 the sound sits at the object's position (OpenAL has no partial blend). With playOnAwake
// the clip starts when the component first becomes active (Start) and each time it is re-enabled; disabling
// or destroying the emitter stops its sounds.
//
// Without an AudioSystem in the engine the emitter stays silent (one warning per emitter). Main thread only.
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/scene/Component.h"

namespace eng {

class AudioSystem;

class AudioSource : public Component {
public:
    AudioClipPtr clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;
    float spatialBlend = 0.0f;
    int priority = 128;  // higher keeps its voice when voices run out
    // World sounds in slow motion: the pitch is multiplied by the time scale (not below kMinTimePitch), so a
    // shot in bullet time rumbles low and long. Off by default: UI and music ignore the time scale.
    bool followTimeScale = false;
    static constexpr float kMinTimePitch = 0.35f;

    void Play();
    void PlayOneShot(const AudioClipPtr& oneShot, float volumeScale = 1.0f);
    void Pause();
    void UnPause();
    void Stop();
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    float time() const;
    void SetTime(float seconds);
    // Live one-shot voices (those still playing or paused).
    int oneShotsPlaying() const;

    // Copies the fields to the live voices (the audio system calls it at the end of each frame).
    void Sync();

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    AudioSystem* System() const;
    VoiceParams Params(float gainScale) const;
    float Gain(float scale) const { return mute ? 0.0f : volume * scale; }
    float EffectivePitch() const;

    struct OneShot {
        VoiceId voice;
        float scale;
    };
    VoiceId main_ = 0;
    mutable std::vector<OneShot> oneShots_;
    bool paused_ = false;
    bool registered_ = false;
    mutable bool warned_ = false;
};

}  // namespace eng
