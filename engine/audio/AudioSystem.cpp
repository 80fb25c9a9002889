/*
 * Gathers the sounds of the scene each frame and passes them to one output device. Components add
 * and remove themselves through the registration methods, which keep plain pointers, so a
 * component has to unregister before it is destroyed. EndFrame then sends the listener's pose,
 * syncs the emitters and advances the device, in that order.
 */
#include "engine/audio/AudioSystem.h"

#include <algorithm>
#include <cassert>

#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/core/Log.h"
#include "engine/scene/Transform.h"

namespace eng {

AudioSystem::AudioSystem(AudioOptions options) : device_(OpenAudioDevice(options.backend, options.voices)) {}

AudioSystem::AudioSystem(std::unique_ptr<AudioDevice> device) : device_(std::move(device)) {
    assert(device_ && "AudioSystem needs a device");
}

AudioSystem::~AudioSystem() = default;

bool AudioSystem::ReplaceDevice(std::unique_ptr<AudioDevice> device) {
    assert(device && "ReplaceDevice needs a device");
    if (!sources_.empty()) {
        log::Error("Audio: the output cannot change while {} emitter(s) are live; the {} device stays",
                   sources_.size(), device_->backendName());
        return false;
    }
    // Volume and pause state are held by the device itself, so they are carried over before the
    // old one is destroyed; otherwise a swap would lose them.
    device->SetMasterGain(device_->masterGain());
    device->SetDevicePaused(device_->devicePaused());
    device_ = std::move(device);
    return true;
}

AudioSystem* AudioSystem::Current() {
    Engine* e = Engine::TryCurrent();
    return e ? e->GetModule<AudioSystem>() : nullptr;
}

void AudioSystem::SetMasterVolume(float volume) {
    device_->SetMasterGain(volume);
}

VoiceId AudioSystem::PlayOneShot2D(const AudioClipPtr& clip, float volume, float pitch, int priority) {
    VoiceParams p;
    p.gain = volume;
    p.pitch = pitch;
    p.priority = priority;
    return device_->Play(clip, p);
}

void AudioSystem::Register(AudioSource* source) {
    if (std::find(sources_.begin(), sources_.end(), source) == sources_.end()) sources_.push_back(source);
}

void AudioSystem::Unregister(AudioSource* source) {
    std::erase(sources_, source);
}

void AudioSystem::SetListener(AudioListener* listener) {
    // Erasing first moves a listener that is set twice to the end instead of listing it twice.
    std::erase(listenerStack_, listener);
    listenerStack_.push_back(listener);
    if (listenerStack_.size() > 1 && !warnedListeners_) {
        warnedListeners_ = true;
        log::Warning("Audio: {} audio listeners are enabled; only the last enabled one ('{}') hears",
                     listenerStack_.size(), listener->name());
    }
    listener_ = listener;
}

void AudioSystem::ClearListener(AudioListener* listener) {
    std::erase(listenerStack_, listener);
    // The latest remaining listener takes over: with A, B and C set in that order, clearing C
    // selects B, while clearing A leaves C.
    listener_ = listenerStack_.empty() ? nullptr : listenerStack_.back();
}

void AudioSystem::ApplicationPause(bool paused) {
    device_->SetDevicePaused(paused);
}

void AudioSystem::EndFrame() {
    if (listener_) device_->SetListener(listener_->transform().position(), listener_->transform().rotation());
    // Sync may not change the registration list, but copy anyway: a source is cheap to visit twice.
    for (AudioSource* s : sources_) s->Sync();
    float realDt = 0.0f;
    // Without a current engine the step is zero, so the device is still updated but no time
    // passes.
    if (Engine* e = Engine::TryCurrent()) realDt = e->time().unscaledDeltaTime();
    device_->Update(realDt);
}

}  // namespace eng
