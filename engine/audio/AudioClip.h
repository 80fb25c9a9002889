#pragma once
// A clip: PCM audio in memory, mono or stereo, at its own sample rate.
//
// Samples are kept as interleaved floats in [-1, 1] whatever they were made from (16-bit or float); the
// device converts them once when it first plays the clip. A clip is immutable after creation and shared
// (std::shared_ptr<const AudioClip>) between emitters and the device, so it lives while anyone plays it.
// Bad input (a channel count other than 1 or 2, a non-positive rate, a sample count that is not a whole
// number of frames, non-finite samples) is reported once and gives a silent, empty or repaired clip rather
// than a failure. Creating clips is thread-safe; everything else about audio is main-thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class AudioClip : public std::enable_shared_from_this<AudioClip> {
public:
    static std::shared_ptr<const AudioClip> FromFloat(std::string name, int channels, int sampleRate,
                                                      std::vector<float> interleaved);
    static std::shared_ptr<const AudioClip> FromPcm16(std::string name, int channels, int sampleRate,
                                                      const std::vector<int16_t>& interleaved);

    const std::string& name() const { return name_; }
    int channels() const { return channels_; }
    int sampleRate() const { return sampleRate_; }
    size_t frames() const { return samples_.size() / static_cast<size_t>(channels_); }
    // Seconds.
    float length() const { return static_cast<float>(frames()) / static_cast<float>(sampleRate_); }
    const std::vector<float>& samples() const { return samples_; }
    // A process-unique id (device buffers are keyed by it).
    uint64_t id() const { return id_; }

    // Largest absolute sample, and the root-mean-square level over all samples.
    float Peak() const;
    float Rms() const;
    // Samples as signed 16-bit, clamped.
    std::vector<int16_t> ToPcm16() const;

    AudioClip(std::string name, int channels, int sampleRate, std::vector<float> samples);

private:
    std::string name_;
    int channels_ = 1;
    int sampleRate_ = 44100;
    std::vector<float> samples_;
    uint64_t id_ = 0;
};

using AudioClipPtr = std::shared_ptr<const AudioClip>;

}  // namespace eng
