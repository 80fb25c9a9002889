#pragma once
// The audio service of one engine: the device, master volume, the listener, and the emitters to keep in sync.
//
// Added as a module (engine.AddModule<AudioSystem>()). It opens the device at construction (Auto: OpenAL
// Soft, or the null device with one warning when there is no output). Every frame, at the end of the frame,
// it copies each enabled AudioSource's settings (volume, pitch, loop, mute, position) to its voices, the
// active AudioListener's pose to the device, and lets the device advance (the null device's clock runs on
// real time, so sounds keep their length in slow motion). An application pause pauses the whole device and
// a resume continues every voice where it was.
//
// Lifetime: emitters and the listener register while enabled and unregister when disabled; the engine
// destroys its world before its modules, so none outlives the system. Main thread only.
#include <memory>
#include <vector>

#include "engine/audio/AudioDevice.h"
#include "engine/scene/Engine.h"

namespace eng {

class AudioSource;
class AudioListener;

struct AudioOptions {
    AudioBackend backend = AudioBackend::Auto;
    int voices = 32;
};

class AudioSystem final : public EngineModule {
public:
    explicit AudioSystem(AudioOptions options = {});
    // Uses a device made elsewhere (tests).
    explicit AudioSystem(std::unique_ptr<AudioDevice> device);
    ~AudioSystem() override;

    // The current engine's audio system, or null.
    static AudioSystem* Current();

    AudioDevice& device() { return *device_; }
    // Puts another output in place of the device the system opened, for a tool or test that chooses it once
    // the engine is made (a headless run rendered to a wave file). Only before anything plays: with an
    // emitter registered it refuses, with one error line, and returns false.
    bool ReplaceDevice(std::unique_ptr<AudioDevice> device);
    // True when nothing is heard (the null device).
    bool silent() const { return device_->isNull(); }

    // 0..1, applied on top of every voice (the listener gain).
    void SetMasterVolume(float volume);
    float masterVolume() const { return device_->masterGain(); }

    // A fire-and-forget 2D sound not tied to an emitter (UI); VoiceId 0 if it could not play.
    VoiceId PlayOneShot2D(const AudioClipPtr& clip, float volume = 1.0f, float pitch = 1.0f,
                          int priority = 128);

    // Registration, called by the components.
    void Register(AudioSource* source);
    void Unregister(AudioSource* source);
    void SetListener(AudioListener* listener);
    void ClearListener(AudioListener* listener);
    AudioListener* listener() const { return listener_; }

    // EngineModule
    void ApplicationPause(bool paused) override;
    void EndFrame() override;

private:
    std::unique_ptr<AudioDevice> device_;
    std::vector<AudioSource*> sources_;
    AudioListener* listener_ = nullptr;
    std::vector<AudioListener*> listenerStack_;  // enabled listeners; the last one hears
    bool warnedListeners_ = false;
};

}  // namespace eng
