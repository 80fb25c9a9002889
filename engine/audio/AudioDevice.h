#pragma once
// The audio device facade: a fixed pool of voices that play clips, behind one of two backends.
//
// OpenAlAudioDevice plays through OpenAL Soft; NullAudioDevice plays nothing but keeps the same books (each
// voice's offset advances with the real time handed to Update, stops at the clip's end, wraps when
// looping), so game logic that waits for a sound to end behaves the same without a sound card.
//
// Voices: the pool has a fixed size chosen at open time (32 by default). Play() takes a free voice (one that
// has stopped); when every voice is busy it steals the one with the lowest priority, the oldest among
// equals, but only if that priority is not above the new sound's; otherwise the new sound is dropped
// (VoiceId 0). Priorities: higher numbers matter more (music 255, default 128, UI ticks lower).
//
// A VoiceId names one playback: the voice slot and a generation. Once the voice stops or is stolen, the id is
// dead: queries answer Stopped / 0 and commands are ignored. That is how an emitter's handle reads "none"
// after its sound was taken over, without dangling.
//
// Coordinates are the engine's (left-handed, +Z forward); the OpenAL backend converts to its right-handed
// space. Pausing the device (application pause) freezes every voice without changing its state.
// Main thread only. The device outlives every VoiceId use; clips are kept alive while a voice plays them.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"
#include "engine/core/Math.h"

namespace eng {

using VoiceId = uint64_t;  // 0 = none

enum class VoiceState : uint8_t { Stopped, Playing, Paused };

struct VoiceParams {
    float gain = 1.0f;
    float pitch = 1.0f;
    bool loop = false;
    bool spatial = false;  // false: 2D, at the listener; true: positioned in the world
    Vec3 position{};
    int priority = 128;
};

class AudioDevice {
public:
    explicit AudioDevice(int voices);
    virtual ~AudioDevice() = default;
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    virtual const char* backendName() const = 0;
    virtual bool isNull() const = 0;

    int voiceCount() const { return static_cast<int>(slots_.size()); }
    int activeVoices();  // playing or paused

    VoiceId Play(const AudioClipPtr& clip, const VoiceParams& params);
    void Stop(VoiceId v);
    void Pause(VoiceId v);
    void Resume(VoiceId v);
    VoiceState State(VoiceId v);
    bool IsPlaying(VoiceId v) { return State(v) == VoiceState::Playing; }
    // Seconds into the clip, and seeking.
    float Offset(VoiceId v);
    void SetOffset(VoiceId v, float seconds);
    void SetGain(VoiceId v, float gain);
    void SetPitch(VoiceId v, float pitch);
    void SetLoop(VoiceId v, bool loop);
    void SetPosition(VoiceId v, bool spatial, Vec3 position);
    // The clip a live voice plays, or null.
    AudioClipPtr ClipOf(VoiceId v);

    void SetListener(Vec3 position, Quat rotation);
    void SetMasterGain(float gain);
    float masterGain() const { return masterGain_; }
    void SetDevicePaused(bool paused);
    bool devicePaused() const { return devicePaused_; }

    // Once a frame with the real time that passed (the null backend's clock; buffer housekeeping).
    void Update(float realDeltaSeconds);

protected:
    // Backend hooks, one per voice slot. The base class owns ids, generations, priorities and stealing.
    virtual void DoStart(int slot, const AudioClip& clip, const VoiceParams& p) = 0;
    virtual void DoStop(int slot) = 0;
    virtual void DoPause(int slot) = 0;
    virtual void DoResume(int slot) = 0;
    virtual VoiceState DoState(int slot) = 0;
    virtual float DoOffset(int slot) = 0;
    virtual void DoSetOffset(int slot, float seconds) = 0;
    virtual void DoSetGain(int slot, float gain) = 0;
    virtual void DoSetPitch(int slot, float pitch) = 0;
    virtual void DoSetLoop(int slot, bool loop) = 0;
    virtual void DoSetPosition(int slot, bool spatial, Vec3 position) = 0;
    virtual void DoSetListener(Vec3 position, Quat rotation) = 0;
    virtual void DoSetMasterGain(float gain) = 0;
    virtual void DoSetDevicePaused(bool paused) = 0;
    virtual void DoUpdate(float realDeltaSeconds) = 0;

private:
    struct Slot {
        uint32_t generation = 0;
        int priority = 0;
        uint64_t serial = 0;  // start order, for "oldest among equals"
        bool busy = false;    // started and not yet seen stopped
        AudioClipPtr clip;
    };
    // The slot of a live id, or -1 (also frees slots whose voice has ended).
    int Live(VoiceId v);
    bool SlotActive(int slot);

    std::vector<Slot> slots_;
    uint64_t serial_ = 0;
    float masterGain_ = 1.0f;
    bool devicePaused_ = false;
};

enum class AudioBackend : uint8_t { Auto, OpenAL, Null };

// Opens the chosen backend. Auto and OpenAL try OpenAL Soft's default device and fall back to the null
// device with one warning saying why; Null opens the null device without a word.
std::unique_ptr<AudioDevice> OpenAudioDevice(AudioBackend backend, int voices = 32);

}  // namespace eng
