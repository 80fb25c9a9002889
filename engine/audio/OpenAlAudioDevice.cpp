/*
 * Plays voices through OpenAL, where a slot number indexes a source made once at creation. Open
 * and OpenLoopback each obtain a device and hand it to Create, which builds the context and the
 * sources before the object exists, so a constructed device has at least one source. DoStart
 * uploads a clip's samples on first use and points the slot's source at the shared buffer;
 * DoUpdate later frees buffers whose clips have died. The AL calls act on whichever context is
 * current, so this one must stay current while the device is in use.
 */
#include "engine/audio/OpenAlAudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "engine/core/Log.h"

namespace eng {

// The vectors sources, boundClip and pausedByDevice run in parallel, indexed by slot. There is no
// destructor that releases the handles: Create and the openers close them on failure, and
// ~OpenAlAudioDevice does so afterwards.
struct OpenAlAudioDevice::Impl {
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    std::vector<ALuint> sources;
    std::vector<uint64_t> boundClip;   // clip id bound to each source (0 none)
    std::vector<bool> pausedByDevice;  // fallback device pause
    struct Buffer {
        ALuint id = 0;
        std::weak_ptr<const AudioClip> clip;
    };
    // Keyed by clip id, so several slots playing the same clip share one upload.
    std::unordered_map<uint64_t, Buffer> buffers;
    LPALCDEVICEPAUSESOFT pauseDevice = nullptr;
    LPALCDEVICERESUMESOFT resumeDevice = nullptr;
    int errorsReported = 0;
    bool loopback = false;  // renders only when Render() asks
    int sampleRate = 0;

    void Check(const char* what, const std::string& detail) {
        // Reading the error also clears it, so this happens even once the report limit is reached;
        // a leftover error would otherwise be blamed on a later call.
        const ALenum err = alGetError();
        if (err == AL_NO_ERROR || errorsReported >= 3) return;
        ++errorsReported;
        log::Warning("Audio: OpenAL error 0x{:x} while {} '{}'; that sound is skipped{}", err, what, detail,
                     errorsReported == 3 ? " (further OpenAL errors are not reported)" : "");
    }
};

namespace {
// Mono sources and the stereo sources asked of the context; their sum is the pool.
constexpr int kStereoSources = 4;
}  // namespace

namespace {
struct LoopbackApi {
    LPALCLOOPBACKOPENDEVICESOFT open = nullptr;
    LPALCISRENDERFORMATSUPPORTEDSOFT formatSupported = nullptr;
    LPALCRENDERSAMPLESSOFT render = nullptr;
};

// Looks the entry points up once, on first use. They are queried on the null device because they
// are needed before a device exists; without the extension they stay null, which OpenLoopback
// checks for.
const LoopbackApi& Loopback() {
    static const LoopbackApi api = [] {
        LoopbackApi a;
        if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return a;
        a.open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
            alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
        a.formatSupported = reinterpret_cast<LPALCISRENDERFORMATSUPPORTEDSOFT>(
            alcGetProcAddress(nullptr, "alcIsRenderFormatSupportedSOFT"));
        a.render =
            reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
        return a;
    }();
    return api;
}
}  // namespace

std::unique_ptr<OpenAlAudioDevice> OpenAlAudioDevice::Open(int voices, std::string* why) {
    auto impl = std::make_unique<Impl>();
    impl->device = alcOpenDevice(nullptr);
    if (!impl->device) {
        if (why) *why = "no OpenAL output device could be opened";
        return nullptr;
    }
    return Create(voices, std::move(impl), {}, why);
}

std::unique_ptr<OpenAlAudioDevice> OpenAlAudioDevice::OpenLoopback(int voices, int sampleRate,
                                                                   std::string* why) {
    const LoopbackApi& api = Loopback();
    if (!api.open || !api.formatSupported || !api.render) {
        if (why) *why = "this OpenAL has no loopback rendering (ALC_SOFT_loopback)";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->device = api.open(nullptr);
    if (!impl->device) {
        if (why) *why = "the OpenAL loopback device could not be opened";
        return nullptr;
    }
    if (!api.formatSupported(impl->device, sampleRate, ALC_STEREO_SOFT, ALC_FLOAT_SOFT)) {
        if (why) *why = "the OpenAL loopback device cannot render stereo float at that rate";
        alcCloseDevice(impl->device);
        return nullptr;
    }
    impl->loopback = true;
    impl->sampleRate = sampleRate;
    return Create(voices, std::move(impl),
                  {ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT, ALC_FLOAT_SOFT,
                   ALC_FREQUENCY, sampleRate},
                  why);
}

// Takes over an impl whose device is already open. On failure it undoes what was built so far,
// closes the device and returns null.
std::unique_ptr<OpenAlAudioDevice> OpenAlAudioDevice::Create(int voices, std::unique_ptr<Impl> impl,
                                                             std::vector<int> contextAttrs,
                                                             std::string* why) {
    // At least one mono source must remain beside the stereo ones: a request for 2 voices becomes
    // 5 (1 mono, 4 stereo), while 32 gives 28 and 4.
    voices = std::max(voices, kStereoSources + 1);
    // The list is key and value pairs ended by a zero, so these go after the caller's loopback
    // format pairs; anything appended after the zero would be ignored.
    for (int a : {ALC_MONO_SOURCES, voices - kStereoSources, ALC_STEREO_SOURCES, kStereoSources, 0})
        contextAttrs.push_back(a);
    impl->context = alcCreateContext(impl->device, contextAttrs.data());
    if (!impl->context || !alcMakeContextCurrent(impl->context)) {
        if (why) *why = "the OpenAL context could not be created";
        if (impl->context) alcDestroyContext(impl->context);
        alcCloseDevice(impl->device);
        return nullptr;
    }
    // Clears any earlier error so the check in the loop judges only alGenSources.
    alGetError();
    for (int i = 0; i < voices; ++i) {
        ALuint s = 0;
        alGenSources(1, &s);
        if (alGetError() != AL_NO_ERROR) break;
        // Under OpenAL's default distance model a mono world sound has full gain up to 4 units,
        // half at 8 (4 / 8) and 0.05 at 80 (4 / 80), and gets no quieter beyond that.
        alSourcef(s, AL_REFERENCE_DISTANCE, 4.0f);
        alSourcef(s, AL_MAX_DISTANCE, 80.0f);
        impl->sources.push_back(s);
    }
    if (impl->sources.empty()) {
        if (why) *why = "OpenAL gave no sources";
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(impl->context);
        alcCloseDevice(impl->device);
        return nullptr;
    }
    if (static_cast<int>(impl->sources.size()) < voices)
        log::Warning("Audio: OpenAL gave {} of the {} voices asked for; playing with fewer",
                     impl->sources.size(), voices);
    impl->boundClip.assign(impl->sources.size(), 0);
    impl->pausedByDevice.assign(impl->sources.size(), false);
    // A loopback device has no output to pause: its sources are paused one by one instead.
    if (!impl->loopback && alcIsExtensionPresent(impl->device, "ALC_SOFT_pause_device")) {
        impl->pauseDevice =
            reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(impl->device, "alcDevicePauseSOFT"));
        impl->resumeDevice =
            reinterpret_cast<LPALCDEVICERESUMESOFT>(alcGetProcAddress(impl->device, "alcDeviceResumeSOFT"));
    }
    // The base class is given the number of sources really made, not the number asked for, so that
    // its slots match the vectors here.
    const int n = static_cast<int>(impl->sources.size());
    return std::unique_ptr<OpenAlAudioDevice>(new OpenAlAudioDevice(n, std::move(impl)));
}

// Zero frames on a loopback device succeeds without touching the buffer; a negative count is
// refused.
bool OpenAlAudioDevice::Render(float* stereo, int frames) {
    if (!impl_->loopback || frames < 0) return false;
    if (frames > 0) Loopback().render(impl_->device, stereo, frames);
    return true;
}

bool OpenAlAudioDevice::isLoopback() const {
    return impl_->loopback;
}

int OpenAlAudioDevice::loopbackSampleRate() const {
    return impl_->loopback ? impl_->sampleRate : 0;
}

OpenAlAudioDevice::OpenAlAudioDevice(int voices, std::unique_ptr<Impl> impl)
    : AudioDevice(voices), impl_(std::move(impl)) {
    log::Info("Audio: OpenAL device '{}' with {} voices", deviceName(), voices);
}

// The order matters: sources let go of their buffers before these are deleted, the context is no
// longer current when it is destroyed, and the device closes last because OpenAL refuses to close
// one that still has a context.
OpenAlAudioDevice::~OpenAlAudioDevice() {
    alcMakeContextCurrent(impl_->context);
    for (ALuint s : impl_->sources) {
        alSourceStop(s);
        alSourcei(s, AL_BUFFER, 0);
    }
    alDeleteSources(static_cast<ALsizei>(impl_->sources.size()), impl_->sources.data());
    for (auto& [id, b] : impl_->buffers) alDeleteBuffers(1, &b.id);
    alcMakeContextCurrent(nullptr);
    alcDestroyContext(impl_->context);
    alcCloseDevice(impl_->device);
}

std::string OpenAlAudioDevice::deviceName() const {
    const ALCchar* name = alcGetString(impl_->device, ALC_DEVICE_SPECIFIER);
    return name ? name : "";
}

void OpenAlAudioDevice::DoStart(int slot, const AudioClip& clip, const VoiceParams& p) {
    Impl& m = *impl_;
    const ALuint src = m.sources[static_cast<size_t>(slot)];
    auto it = m.buffers.find(clip.id());
    if (it == m.buffers.end()) {
        Impl::Buffer b;
        alGenBuffers(1, &b.id);
        const std::vector<int16_t> pcm = clip.ToPcm16();
        alBufferData(b.id, clip.channels() == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() * sizeof(int16_t)), clip.sampleRate());
        if (alGetError() != AL_NO_ERROR) {
            alDeleteBuffers(1, &b.id);
            // Drops any error left by the delete, so it is not reported against another sound.
            alGetError();
            log::Warning("Audio: clip '{}' could not be uploaded to OpenAL; it plays silent", clip.name());
            return;  // the source stays stopped, so the voice reads as ended
        }
        // The device keeps only a weak reference: DoUpdate frees the buffer once the clip is gone.
        b.clip = clip.weak_from_this();
        it = m.buffers.emplace(clip.id(), b).first;
    }
    // OpenAL rejects a buffer change on a playing or paused source, so a reused slot is stopped
    // first.
    alSourceStop(src);
    alSourcei(src, AL_BUFFER, static_cast<ALint>(it->second.id));
    m.boundClip[static_cast<size_t>(slot)] = clip.id();
    // A flag left from the slot's previous voice would make DoState report Playing even after this
    // one ends.
    m.pausedByDevice[static_cast<size_t>(slot)] = false;
    alSourcef(src, AL_GAIN, p.gain);
    alSourcef(src, AL_PITCH, p.pitch);
    alSourcei(src, AL_LOOPING, p.loop ? AL_TRUE : AL_FALSE);
    DoSetPosition(slot, p.spatial, p.position);
    alSourcePlay(src);
    m.Check("starting", clip.name());
}

void OpenAlAudioDevice::DoStop(int slot) {
    alSourceStop(impl_->sources[static_cast<size_t>(slot)]);
    // Without this, ending the device pause would start the stopped voice again.
    impl_->pausedByDevice[static_cast<size_t>(slot)] = false;
}
void OpenAlAudioDevice::DoPause(int slot) {
    const ALuint s = impl_->sources[static_cast<size_t>(slot)];
    if (DoState(slot) == VoiceState::Playing) alSourcePause(s);
}
void OpenAlAudioDevice::DoResume(int slot) {
    // The state check is needed because alSourcePlay on a stopped or playing source starts it from
    // the beginning.
    if (DoState(slot) == VoiceState::Paused) alSourcePlay(impl_->sources[static_cast<size_t>(slot)]);
}

VoiceState OpenAlAudioDevice::DoState(int slot) {
    // A voice held only by the device pause still counts as playing, so it is not mistaken for one
    // that was paused on its own.
    if (impl_->pausedByDevice[static_cast<size_t>(slot)]) return VoiceState::Playing;
    ALint st = AL_STOPPED;
    alGetSourcei(impl_->sources[static_cast<size_t>(slot)], AL_SOURCE_STATE, &st);
    if (st == AL_PLAYING) return VoiceState::Playing;
    if (st == AL_PAUSED) return VoiceState::Paused;
    // This includes sources that have never played, which OpenAL reports as AL_INITIAL.
    return VoiceState::Stopped;
}

float OpenAlAudioDevice::DoOffset(int slot) {
    ALfloat sec = 0.0f;
    alGetSourcef(impl_->sources[static_cast<size_t>(slot)], AL_SEC_OFFSET, &sec);
    return sec;
}
void OpenAlAudioDevice::DoSetOffset(int slot, float seconds) {
    alSourcef(impl_->sources[static_cast<size_t>(slot)], AL_SEC_OFFSET, seconds);
}
void OpenAlAudioDevice::DoSetGain(int slot, float gain) {
    alSourcef(impl_->sources[static_cast<size_t>(slot)], AL_GAIN, gain);
}
void OpenAlAudioDevice::DoSetPitch(int slot, float pitch) {
    alSourcef(impl_->sources[static_cast<size_t>(slot)], AL_PITCH, pitch);
}
void OpenAlAudioDevice::DoSetLoop(int slot, bool loop) {
    alSourcei(impl_->sources[static_cast<size_t>(slot)], AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
}

void OpenAlAudioDevice::DoSetPosition(int slot, bool spatial, Vec3 position) {
    const ALuint s = impl_->sources[static_cast<size_t>(slot)];
    if (spatial) {
        alSourcei(s, AL_SOURCE_RELATIVE, AL_FALSE);
        // A sound at (2, 1, 5), five units along the engine's forward axis, becomes (2, 1, -5).
        alSource3f(s, AL_POSITION, position.x, position.y, -position.z);
    } else {
        // A relative position is an offset from the listener, so zero keeps the sound on it as it
        // moves. Both values are set again because the slot may have held a world sound before.
        alSourcei(s, AL_SOURCE_RELATIVE, AL_TRUE);
        alSource3f(s, AL_POSITION, 0.0f, 0.0f, 0.0f);
    }
}

void OpenAlAudioDevice::DoSetListener(Vec3 position, Quat rotation) {
    const Vec3 f = rotation * Vec3(0.0f, 0.0f, 1.0f);
    const Vec3 u = rotation * Vec3(0.0f, 1.0f, 0.0f);
    // OpenAL wants the forward vector followed by the up vector. With no rotation this gives (0,
    // 0, -1) and (0, 1, 0), its own default orientation.
    const ALfloat orientation[6] = {f.x, f.y, -f.z, u.x, u.y, -u.z};
    alListener3f(AL_POSITION, position.x, position.y, -position.z);
    alListenerfv(AL_ORIENTATION, orientation);
}

void OpenAlAudioDevice::DoSetMasterGain(float gain) {
    alListenerf(AL_GAIN, gain);
}

void OpenAlAudioDevice::DoSetDevicePaused(bool paused) {
    Impl& m = *impl_;
    // Both functions are required, since a device paused without a way to resume would stay
    // silent.
    if (m.pauseDevice && m.resumeDevice) {
        (paused ? m.pauseDevice : m.resumeDevice)(m.device);
        return;
    }
    for (size_t i = 0; i < m.sources.size(); ++i) {
        if (paused) {
            ALint st = AL_STOPPED;
            // Asks OpenAL directly, because DoState reports flagged sources as playing. Voices
            // already paused by their owner are not flagged and so stay paused on resume; a second
            // pause call finds nothing playing and leaves the flags alone.
            alGetSourcei(m.sources[i], AL_SOURCE_STATE, &st);
            if (st == AL_PLAYING) {
                alSourcePause(m.sources[i]);
                m.pausedByDevice[i] = true;
            }
        } else if (m.pausedByDevice[i]) {
            m.pausedByDevice[i] = false;
            alSourcePlay(m.sources[i]);
        }
    }
}

// The time step is unused because OpenAL moves the voices itself; this only sweeps out buffers
// whose clip has expired.
void OpenAlAudioDevice::DoUpdate(float) {
    Impl& m = *impl_;
    for (auto it = m.buffers.begin(); it != m.buffers.end();) {
        if (!it->second.clip.expired()) {
            ++it;
            continue;
        }
        for (size_t i = 0; i < m.sources.size(); ++i)
            if (m.boundClip[i] == it->first) {
                alSourceStop(m.sources[i]);
                alSourcei(m.sources[i], AL_BUFFER, 0);
                m.boundClip[i] = 0;
            }
        alDeleteBuffers(1, &it->second.id);
        it = m.buffers.erase(it);
    }
}

}  // namespace eng
