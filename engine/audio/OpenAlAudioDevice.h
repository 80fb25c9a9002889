#pragma once
// The OpenAL Soft audio device: a fixed pool of sources on the default output device.
//
// Open() opens the default device, creates a context asking for a few stereo sources besides the mono ones
// (music and stereo effects; OpenAL Soft grants one stereo source unless asked), and generates the whole pool
// of sources up front: no source is ever generated per sound. Clips are uploaded as 16-bit buffers the first
// time they play and kept while the clip lives; a buffer is detached from every source before it is deleted
// (deleting an attached buffer is an error in OpenAL). World positions are converted from the engine's
// left-handed space (+Z forward) to OpenAL's right-handed one (-Z forward) by negating z. 2D voices are
// source-relative at the origin. Master volume is the listener gain; the device pause uses
// ALC_SOFT_pause_device when present, else pauses and later resumes the playing sources.
//
// OpenLoopback() opens OpenAL Soft's loopback device instead: nothing is heard and no clock runs; the mix
// advances only when Render() asks for the next frames (stereo float). A headless run that renders one game
// frame's worth of samples per frame records exactly what a player would hear, at game time, whatever the
// machine's load.
//
// One OpenAL device per process at a time: its context is made current process-wide. Main thread only.
// Library types stay in the .cpp.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioDevice.h"

namespace eng {

class OpenAlAudioDevice final : public AudioDevice {
public:
    // Null, with the reason in *why, when no device or context could be made.
    static std::unique_ptr<OpenAlAudioDevice> Open(int voices, std::string* why);
    // Null, with the reason in *why, when this OpenAL has no loopback device or cannot render the format.
    static std::unique_ptr<OpenAlAudioDevice> OpenLoopback(int voices, int sampleRate, std::string* why);
    ~OpenAlAudioDevice() override;

    // Loopback devices only: mixes the next frames into stereo (2 floats a frame). False on other devices.
    bool Render(float* stereo, int frames);
    bool isLoopback() const;
    int loopbackSampleRate() const;  // 0 on other devices

    const char* backendName() const override { return "openal"; }
    bool isNull() const override { return false; }
    // The output device's name as OpenAL Soft reports it ("No Output", "Wave File Writer", ...).
    std::string deviceName() const;

protected:
    void DoStart(int slot, const AudioClip& clip, const VoiceParams& p) override;
    void DoStop(int slot) override;
    void DoPause(int slot) override;
    void DoResume(int slot) override;
    VoiceState DoState(int slot) override;
    float DoOffset(int slot) override;
    void DoSetOffset(int slot, float seconds) override;
    void DoSetGain(int slot, float gain) override;
    void DoSetPitch(int slot, float pitch) override;
    void DoSetLoop(int slot, bool loop) override;
    void DoSetPosition(int slot, bool spatial, Vec3 position) override;
    void DoSetListener(Vec3 position, Quat rotation) override;
    void DoSetMasterGain(float gain) override;
    void DoSetDevicePaused(bool paused) override;
    void DoUpdate(float realDeltaSeconds) override;

private:
    struct Impl;
    OpenAlAudioDevice(int voices, std::unique_ptr<Impl> impl);
    static std::unique_ptr<OpenAlAudioDevice> Create(int voices, std::unique_ptr<Impl> impl,
                                                     std::vector<int> contextAttrs, std::string* why);
    std::unique_ptr<Impl> impl_;
};

}  // namespace eng
