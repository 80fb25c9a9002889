#include "engine/audio/RegisterAudioTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"

namespace eng {

void RegisterAudioTypes(TypeRegistry& r) {
    // The clip is a shared handle with no asset key; code assigns it.
    r.Component<AudioSource>("AudioSource")
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("mute", &AudioSource::mute)
        .Field("spatialBlend", &AudioSource::spatialBlend)
        .Field("priority", &AudioSource::priority)
        .Field("followTimeScale", &AudioSource::followTimeScale);
    r.Component<AudioListener>("AudioListener");
}

}  // namespace eng
