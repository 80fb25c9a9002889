/*
 * Turns a haptic kind into a rumble on every open game controller and keeps a record of the
 * pulses. Controllers are opened at construction and then follow SDL's device events, which must
 * be passed to OnSdlEvent. Pulse reads the resulting list, and with no controllers it still
 * records.
 */
#include "engine/platform/Haptics.h"

#include <SDL.h>

#include <algorithm>

#include "engine/core/Log.h"

namespace eng {

RumblePattern RumbleFor(HapticKind kind) {
    switch (kind) {
        case HapticKind::Light: return {0x1800, 0x3800, 30};
        case HapticKind::Medium: return {0x4000, 0x6000, 60};
        case HapticKind::Heavy: return {0xB000, 0x9000, 120};
        case HapticKind::Success: return {0x2800, 0x8000, 90};
        case HapticKind::Failure: return {0xC000, 0x3000, 220};
    }
    // Reached by a value outside the listed kinds, which gets a default pattern.
    return {};
}

Haptics::Haptics(HapticsOptions options) {
    if (!options.useControllers) return;
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        log::Warning("Haptics: game controllers unavailable ({}); pulses are recorded but not felt",
                     SDL_GetError());
        return;
    }
    sdlInitialised_ = true;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) OpenController(i);
}

Haptics::~Haptics() {
    // The controllers must be closed before their subsystem shuts down.
    for (void* c : controllers_) SDL_GameControllerClose(static_cast<SDL_GameController*>(c));
    if (sdlInitialised_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

Haptics* Haptics::Current() {
    Engine* e = Engine::TryCurrent();
    return e ? e->GetModule<Haptics>() : nullptr;
}

void Haptics::OpenController(int deviceIndex) {
    if (!SDL_IsGameController(deviceIndex)) return;
    SDL_GameController* c = SDL_GameControllerOpen(deviceIndex);
    if (!c) return;
    // A device can be reported again after it was opened, and SDL then returns the same handle.
    // Listing it twice would make Pulse rumble it twice.
    if (std::find(controllers_.begin(), controllers_.end(), c) == controllers_.end())
        controllers_.push_back(c);
}

bool Haptics::OnSdlEvent(const void* sdlEvent) {
    if (!sdlEvent || !sdlInitialised_) return false;
    const SDL_Event& e = *static_cast<const SDL_Event*>(sdlEvent);
    // SDL gives a device index in `which` when a controller is added, but an instance id when one
    // is removed.
    if (e.type == SDL_CONTROLLERDEVICEADDED) {
        OpenController(e.cdevice.which);
        return true;
    }
    if (e.type == SDL_CONTROLLERDEVICEREMOVED) {
        SDL_GameController* gone = SDL_GameControllerFromInstanceID(e.cdevice.which);
        auto it = std::find(controllers_.begin(), controllers_.end(), static_cast<void*>(gone));
        if (gone && it != controllers_.end()) {
            SDL_GameControllerClose(gone);
            controllers_.erase(it);
        }
        return true;
    }
    return false;
}

void Haptics::Pulse(HapticKind kind) {
    if (!enabled) return;
    Engine* e = Engine::TryCurrent();
    // Recorded before any controller is tried. With two controllers, one pulse raises count_ by 1
    // and delivered_ by up to 2.
    last_ = {kind, e ? e->time().frameCount() : 0};
    ++count_;
    const RumblePattern r = RumbleFor(kind);
    for (void* c : controllers_)
        if (SDL_GameControllerRumble(static_cast<SDL_GameController*>(c), r.low, r.high, r.milliseconds) == 0)
            ++delivered_;
}

}  // namespace eng
