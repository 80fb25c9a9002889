/*
 * Swaps a loopback device into the audio system and pulls mixed stereo blocks from it into a file.
 * Attach sets this up, Input renders up to the current real time, and Finish renders the rest and
 * closes the file. The frame count `rendered_` says how far the file has got.
 */
#include "engine/audio/AudioRecorder.h"

#include <cmath>
#include <vector>

#include "engine/audio/AudioSystem.h"
#include "engine/audio/OpenAlAudioDevice.h"
#include "engine/core/Log.h"

namespace eng {

AudioRecorder* AudioRecorder::Attach(Engine& engine, const std::filesystem::path& file, std::string* why) {
    AudioSystem* audio = engine.GetModule<AudioSystem>();
    if (!audio) {
        if (why) *why = "the engine has no audio system";
        return nullptr;
    }
    auto device = OpenAlAudioDevice::OpenLoopback(32, kSampleRate, why);
    if (!device) return nullptr;
    // Taken before the move below empties `device`; the recorder keeps using the object after the
    // audio system owns it.
    OpenAlAudioDevice& loopback = *device;
    if (!audio->ReplaceDevice(std::move(device))) {
        if (why) *why = "sounds are already playing on the audio system's device";
        return nullptr;
    }
    auto& recorder = engine.AddModule<AudioRecorder>(engine, loopback, file);
    if (!recorder.writer_.isOpen()) {
        if (why) *why = "cannot write " + file.string();
        return nullptr;
    }
    return &recorder;
}

AudioRecorder::AudioRecorder(Engine& engine, OpenAlAudioDevice& device, const std::filesystem::path& file)
    : engine_(engine), device_(device), start_(engine.time().realtimeSinceStartup()) {
    writer_.Open(file, 2, kSampleRate);
}

void AudioRecorder::Input() {
    RenderUpTo(engine_.time().realtimeSinceStartup());
}

void AudioRecorder::RenderUpTo(double realtime) {
    if (!writer_.isOpen()) return;
    // The target counts from start_, not from the last call, so rounding errors do not add up: 0.5
    // s is frame 22050.
    const auto target = static_cast<size_t>(std::llround(std::max(0.0, realtime - start_) * kSampleRate));
    if (target <= rendered_) return;
    // One frame of the game is a few thousand samples; a long stall is mixed in pieces of a second.
    while (rendered_ < target) {
        const size_t n = std::min<size_t>(target - rendered_, kSampleRate);
        // Two floats per frame, left and right.
        block_.resize(n * 2);
        device_.Render(block_.data(), static_cast<int>(n));
        writer_.Append(block_.data(), n);
        rendered_ += n;
    }
}

bool AudioRecorder::Finish() {
    if (!writer_.isOpen()) return false;
    // Has to come before Close, or the sound since the last Input would be missing.
    RenderUpTo(engine_.time().realtimeSinceStartup());
    const bool ok = writer_.Close();
    log::Info("Audio: {:.1f} s recorded", recordedSeconds());
    return ok;
}

}  // namespace eng
