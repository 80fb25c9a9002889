/*
 * Registers the component with the engine's audio system while it is enabled and withdraws it when
 * disabled; without an engine or audio system both do nothing.
 */
#include "engine/audio/AudioListener.h"

#include "engine/audio/AudioSystem.h"
#include "engine/scene/World.h"

namespace eng {

namespace {
AudioSystem* SystemOf(const Component& c) {
    Engine* e = c.world().engine();
    return e ? e->GetModule<AudioSystem>() : nullptr;
}
}  // namespace

void AudioListener::OnEnable() {
    if (AudioSystem* s = SystemOf(*this)) s->SetListener(this);
}

void AudioListener::OnDisable() {
    if (AudioSystem* s = SystemOf(*this)) s->ClearListener(this);
}

}  // namespace eng
