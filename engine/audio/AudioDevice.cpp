/*
 * Shares out a fixed pool of voice slots and guards them with generation-stamped ids, leaving the
 * sound itself to the backend's Do hooks. Play picks a slot, renews its generation and starts the
 * backend; later calls pass their id through Live, which gives a slot number or -1, so a stale id
 * has no effect. No callback reports the end of a voice: SlotActive polls the backend and frees
 * the slot when it reads Stopped. Gains, pitches and offsets are made finite and brought into
 * range before a hook gets them.
 */
#include "engine/audio/AudioDevice.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/audio/NullAudioDevice.h"
#include "engine/audio/OpenAlAudioDevice.h"
#include "engine/core/Log.h"

namespace eng {

namespace {
constexpr int kSlotBits = 16;
// The slot sits in the low 16 bits and the generation above it: slot 3 in generation 2 gives 2 *
// 65536 + 3 = 131075.
VoiceId MakeId(int slot, uint32_t generation) {
    return (static_cast<uint64_t>(generation) << kSlotBits) | static_cast<uint64_t>(slot);
}
// The finite test must come first, because std::clamp would pass a NaN straight through.
float Sane(float v, float lo, float hi, float fallback) {
    return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
}
}  // namespace

// At least one slot must exist, since Play takes slot 0 as its first victim; at most 65536 fit the
// slot bits of an id.
AudioDevice::AudioDevice(int voices) : slots_(static_cast<size_t>(std::clamp(voices, 1, 1 << kSlotBits))) {}

// Dropping the clip here ends the device's share in it, so a finished sound does not hold its
// samples in memory.
bool AudioDevice::SlotActive(int slot) {
    Slot& s = slots_[static_cast<size_t>(slot)];
    if (!s.busy) return false;
    if (DoState(slot) == VoiceState::Stopped) {
        s.busy = false;
        s.clip.reset();
        return false;
    }
    return true;
}

int AudioDevice::Live(VoiceId v) {
    if (v == 0) return -1;
    const auto slot = static_cast<int>(v & ((1u << kSlotBits) - 1));
    const auto gen = static_cast<uint32_t>(v >> kSlotBits);
    // The slot number comes from the caller's id, so it is checked against the pool before it is
    // used as an index.
    if (slot >= voiceCount() || slots_[static_cast<size_t>(slot)].generation != gen) return -1;
    return SlotActive(slot) ? slot : -1;
}

int AudioDevice::activeVoices() {
    int n = 0;
    for (int i = 0; i < voiceCount(); ++i) n += SlotActive(i) ? 1 : 0;
    return n;
}

VoiceId AudioDevice::Play(const AudioClipPtr& clip, const VoiceParams& params) {
    if (!clip || clip->frames() == 0) return 0;
    int chosen = -1;
    for (int i = 0; i < voiceCount() && chosen < 0; ++i)
        if (!SlotActive(i)) chosen = i;
    if (chosen < 0) {
        // Every voice is busy: the least important, oldest voice gives way, if it matters no more than this.
        int victim = 0;
        for (int i = 1; i < voiceCount(); ++i) {
            const Slot& a = slots_[static_cast<size_t>(i)];
            const Slot& b = slots_[static_cast<size_t>(victim)];
            if (a.priority < b.priority || (a.priority == b.priority && a.serial < b.serial)) victim = i;
        }
        // Equal priority still gives way: a new 128 replaces the oldest 128, but is dropped if the
        // lowest busy voice has 129.
        if (slots_[static_cast<size_t>(victim)].priority > params.priority) return 0;
        DoStop(victim);
        chosen = victim;
    }
    Slot& s = slots_[static_cast<size_t>(chosen)];
    s.generation = (s.generation + 1) & 0xFFFFFFFFu;
    // Generation 0 is skipped on wraparound; with slot 0 it would produce id 0, which means no
    // voice.
    if (s.generation == 0) s.generation = 1;
    s.priority = params.priority;
    s.serial = ++serial_;
    s.busy = true;
    s.clip = clip;
    VoiceParams p = params;
    p.gain = Sane(p.gain, 0.0f, 4.0f, 1.0f);
    p.pitch = Sane(p.pitch, 0.05f, 4.0f, 1.0f);
    // If the backend fails to start, its state reads Stopped and the next SlotActive call frees
    // the slot, although the caller got a nonzero id.
    DoStart(chosen, *clip, p);
    return MakeId(chosen, s.generation);
}

void AudioDevice::Stop(VoiceId v) {
    if (int s = Live(v); s >= 0) {
        DoStop(s);
        slots_[static_cast<size_t>(s)].busy = false;
        slots_[static_cast<size_t>(s)].clip.reset();
    }
}
void AudioDevice::Pause(VoiceId v) {
    if (int s = Live(v); s >= 0) DoPause(s);
}
void AudioDevice::Resume(VoiceId v) {
    if (int s = Live(v); s >= 0) DoResume(s);
}
VoiceState AudioDevice::State(VoiceId v) {
    const int s = Live(v);
    return s >= 0 ? DoState(s) : VoiceState::Stopped;
}
float AudioDevice::Offset(VoiceId v) {
    const int s = Live(v);
    return s >= 0 ? DoOffset(s) : 0.0f;
}
void AudioDevice::SetOffset(VoiceId v, float seconds) {
    if (int s = Live(v); s >= 0) {
        const float len = slots_[static_cast<size_t>(s)].clip->length();
        // Seeking stops just short of the end, so a 2 s clip accepts at most 1.9999 s; the inner
        // max keeps the range valid for clips shorter than the margin.
        DoSetOffset(s, Sane(seconds, 0.0f, std::max(0.0f, len - 1e-4f), 0.0f));
    }
}
void AudioDevice::SetGain(VoiceId v, float gain) {
    if (int s = Live(v); s >= 0) DoSetGain(s, Sane(gain, 0.0f, 4.0f, 1.0f));
}
void AudioDevice::SetPitch(VoiceId v, float pitch) {
    if (int s = Live(v); s >= 0) DoSetPitch(s, Sane(pitch, 0.05f, 4.0f, 1.0f));
}
void AudioDevice::SetLoop(VoiceId v, bool loop) {
    if (int s = Live(v); s >= 0) DoSetLoop(s, loop);
}
void AudioDevice::SetPosition(VoiceId v, bool spatial, Vec3 position) {
    if (int s = Live(v); s >= 0) DoSetPosition(s, spatial, position);
}
AudioClipPtr AudioDevice::ClipOf(VoiceId v) {
    const int s = Live(v);
    return s >= 0 ? slots_[static_cast<size_t>(s)].clip : nullptr;
}

void AudioDevice::SetListener(Vec3 position, Quat rotation) {
    DoSetListener(position, rotation);
}

void AudioDevice::SetMasterGain(float gain) {
    masterGain_ = Sane(gain, 0.0f, 1.0f, 1.0f);
    DoSetMasterGain(masterGain_);
}

void AudioDevice::SetDevicePaused(bool paused) {
    if (paused == devicePaused_) return;
    devicePaused_ = paused;
    DoSetDevicePaused(paused);
}

void AudioDevice::Update(float realDeltaSeconds) {
    DoUpdate(std::isfinite(realDeltaSeconds) ? std::max(0.0f, realDeltaSeconds) : 0.0f);
    for (int i = 0; i < voiceCount(); ++i) SlotActive(i);  // release clips of voices that ended
}

std::unique_ptr<AudioDevice> OpenAudioDevice(AudioBackend backend, int voices) {
    if (backend == AudioBackend::Null) return std::make_unique<NullAudioDevice>(voices);
    std::string why;
    if (auto dev = OpenAlAudioDevice::Open(voices, &why)) return dev;
    log::Warning("Audio: {}; the game runs silent (null audio device)", why);
    return std::make_unique<NullAudioDevice>(voices);
}

}  // namespace eng
