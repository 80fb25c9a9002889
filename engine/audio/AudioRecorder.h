#pragma once
// Records what the engine plays into a WAVE file, at the engine's own clock.
//
// Attach() puts OpenAL Soft's loopback device in place of the audio system's device (before any emitter
// plays) and adds the recorder as a module after it. At the start of each frame the recorder mixes the
// samples that bring the file up to the frame's moment on the engine's real clock (simulated in headless
// runs): what the last frame started sounds from that frame's moment on, as its event-log line is stamped.
// So a recording of a headless run is what a player would have heard,
// lined up with the run's event log, and the same on a fast machine, a loaded one, or under a debugger.
// Finish() mixes up to the current moment and closes the file.
//
// Main thread only. The recorder must not outlive the audio system whose device it renders; the engine
// destroys modules in reverse order of adding, so one added by Attach() never does.
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/WavFile.h"
#include "engine/scene/Engine.h"

namespace eng {

class OpenAlAudioDevice;

class AudioRecorder final : public EngineModule {
public:
    static constexpr int kSampleRate = 44100;

    // Null, with the reason in *why, when the loopback device, the device change or the file fails.
    static AudioRecorder* Attach(Engine& engine, const std::filesystem::path& file, std::string* why);

    AudioRecorder(Engine& engine, OpenAlAudioDevice& device, const std::filesystem::path& file);

    void Input() override;
    // False when the file could not be written completely.
    bool Finish();
    double recordedSeconds() const { return static_cast<double>(rendered_) / kSampleRate; }

private:
    void RenderUpTo(double realtime);

    Engine& engine_;
    OpenAlAudioDevice& device_;
    WavWriter writer_;
    double start_ = 0.0;
    size_t rendered_ = 0;
    std::vector<float> block_;
};

}  // namespace eng
