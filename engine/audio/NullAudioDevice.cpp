/*
 * Imitates playback by bookkeeping alone: a slot stores its clip's length, offset and state, and
 * DoUpdate moves the offsets of playing slots until they end or wrap.
 */
#include "engine/audio/NullAudioDevice.h"

#include <cmath>

namespace eng {

NullAudioDevice::NullAudioDevice(int voices) : AudioDevice(voices) {
    voices_.resize(static_cast<size_t>(voiceCount()));
}

void NullAudioDevice::DoStart(int slot, const AudioClip& clip, const VoiceParams& p) {
    voices_[static_cast<size_t>(slot)] = {VoiceState::Playing, clip.length(), 0.0f, p.gain, p.pitch, p.loop};
}

int NullAudioDevice::audibleVoices() const {
    int n = 0;
    for (const Voice& v : voices_) n += v.state == VoiceState::Playing && v.gain > 0.0f;
    return n;
}

void NullAudioDevice::DoPause(int slot) {
    Voice& v = voices_[static_cast<size_t>(slot)];
    if (v.state == VoiceState::Playing) v.state = VoiceState::Paused;
}

void NullAudioDevice::DoResume(int slot) {
    Voice& v = voices_[static_cast<size_t>(slot)];
    if (v.state == VoiceState::Paused) v.state = VoiceState::Playing;
}

void NullAudioDevice::DoUpdate(float dt) {
    if (devicePaused()) return;
    for (Voice& v : voices_) {
        if (v.state != VoiceState::Playing) continue;
        v.offset += dt * v.pitch;
        if (v.offset < v.length) continue;
        // A looping clip of zero length ends like any other, since fmod by zero gives NaN.
        // Otherwise the overshoot is kept, even across several loops: offset 5.5 in a 2 second
        // clip becomes 1.5.
        if (v.loop && v.length > 0.0f) {
            v.offset = std::fmod(v.offset, v.length);
        } else {
            v.offset = 0.0f;
            v.state = VoiceState::Stopped;
        }
    }
}

}  // namespace eng
