#pragma once
// Reading and writing RIFF WAVE files (PCM 16-bit, and IEEE float 32-bit on reading).
//
// Used to check what the audio device really rendered (OpenAL Soft's wave writer) and to dump the
// synthesised sound bank for listening. A file that cannot be read or is not a WAVE file gives nullptr and
// one log line naming the file and the problem. Thread-safe (no shared state).
#include <cstddef>
#include <filesystem>
#include <fstream>
#include <memory>

#include "engine/audio/AudioClip.h"

namespace eng {

AudioClipPtr ReadWav(const std::filesystem::path& path);
// Writes the clip as 16-bit PCM; false (and one log line) when the file cannot be written.
bool WriteWav(const std::filesystem::path& path, const AudioClip& clip);

// Writes a 16-bit PCM file a block at a time, so a long recording never sits in memory; Close() (or the
// destructor) fills in the header's sizes. Open and Close report a failure in one log line.
class WavWriter {
public:
    WavWriter() = default;
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;
    ~WavWriter();

    bool Open(const std::filesystem::path& path, int channels, int sampleRate);
    // `frames` frames of interleaved samples, clamped to [-1, 1].
    void Append(const float* interleaved, size_t frames);
    // False when a write failed. Closing a closed writer does nothing.
    bool Close();
    bool isOpen() const { return file_ != nullptr; }
    size_t frames() const { return frames_; }

private:
    std::unique_ptr<std::ofstream> file_;
    std::filesystem::path path_;
    size_t channels_ = 1;
    size_t frames_ = 0;
    bool failed_ = false;
};

}  // namespace eng
