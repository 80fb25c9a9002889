#pragma once
// The silent audio device: no output, but every voice keeps time as if it played (see AudioDevice.h).
// Offsets advance by the real time passed to Update() times the voice's pitch; a voice ends at its clip's end
// or wraps when looping; nothing advances while the device is paused. Main thread only.
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace eng {

class NullAudioDevice final : public AudioDevice {
public:
    explicit NullAudioDevice(int voices = 32);

    const char* backendName() const override { return "null"; }
    bool isNull() const override { return true; }

    // What the books say about a slot (tests).
    float gainOf(int slot) const { return voices_[static_cast<size_t>(slot)].gain; }
    // Voices that would be heard now: playing, at a gain above zero.
    int audibleVoices() const;
    Vec3 listenerPosition() const { return listenerPosition_; }

protected:
    void DoStart(int slot, const AudioClip& clip, const VoiceParams& p) override;
    void DoStop(int slot) override { voices_[static_cast<size_t>(slot)].state = VoiceState::Stopped; }
    void DoPause(int slot) override;
    void DoResume(int slot) override;
    VoiceState DoState(int slot) override { return voices_[static_cast<size_t>(slot)].state; }
    float DoOffset(int slot) override { return voices_[static_cast<size_t>(slot)].offset; }
    void DoSetOffset(int slot, float seconds) override {
        voices_[static_cast<size_t>(slot)].offset = seconds;
    }
    void DoSetGain(int slot, float gain) override { voices_[static_cast<size_t>(slot)].gain = gain; }
    void DoSetPitch(int slot, float pitch) override { voices_[static_cast<size_t>(slot)].pitch = pitch; }
    void DoSetLoop(int slot, bool loop) override { voices_[static_cast<size_t>(slot)].loop = loop; }
    void DoSetPosition(int, bool, Vec3) override {}
    void DoSetListener(Vec3 position, Quat) override { listenerPosition_ = position; }
    void DoSetMasterGain(float) override {}
    void DoSetDevicePaused(bool) override {}
    void DoUpdate(float realDeltaSeconds) override;

private:
    struct Voice {
        VoiceState state = VoiceState::Stopped;
        float length = 0.0f, offset = 0.0f, gain = 1.0f, pitch = 1.0f;
        bool loop = false;
    };
    std::vector<Voice> voices_;
    Vec3 listenerPosition_{};
};

}  // namespace eng
