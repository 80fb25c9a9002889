#pragma once
// Haptic pulses: the phone's light/medium/heavy taps, felt on a desktop through a game controller's rumble.
//
// Light(), Medium(), Heavy(), Success() and Failure() each send one pulse, unless the global switch
// (enabled, the player's "Vibration" setting) is off, in which case nothing happens at all. When a game
// controller with rumble is connected (SDL GameController), the pulse becomes a (low motor, high motor,
// duration) rumble; each pulse replaces the one before, as on a phone. Without a controller nothing is felt,
// but the pulse is still recorded (kind and frame), so tests and bots can check the game asked for it.
// Never fails: no SDL, no controller or a controller without rumble are normal states.
//
// Controllers: with useControllers the module initialises SDL's game-controller subsystem, opens the
// controllers present at start, and follows hot-plugging through OnSdlEvent (the window's event pump passes
// every event). Lifetime: a module of one engine; Current() finds it. Main thread only.
#include <cstdint>
#include <vector>

#include "engine/scene/Engine.h"

namespace eng {

enum class HapticKind : uint8_t { Light, Medium, Heavy, Success, Failure };

struct HapticPulse {
    HapticKind kind = HapticKind::Light;
    uint64_t frame = 0;  // Time::frameCount() when it was sent
};

// The rumble a pulse becomes: motor strengths 0..65535 and a duration.
struct RumblePattern {
    uint16_t low = 0, high = 0;
    uint32_t milliseconds = 0;
};
RumblePattern RumbleFor(HapticKind kind);

struct HapticsOptions {
    bool useControllers = true;
};

class Haptics final : public EngineModule {
public:
    explicit Haptics(HapticsOptions options = {});
    ~Haptics() override;

    static Haptics* Current();

    void Light() { Pulse(HapticKind::Light); }
    void Medium() { Pulse(HapticKind::Medium); }
    void Heavy() { Pulse(HapticKind::Heavy); }
    void Success() { Pulse(HapticKind::Success); }
    void Failure() { Pulse(HapticKind::Failure); }
    void Pulse(HapticKind kind);

    bool enabled = true;

    // What was asked for (tests): the last pulse, if any, and how many were sent in all.
    bool hasPulsed() const { return count_ > 0; }
    HapticPulse lastPulse() const { return last_; }
    uint64_t pulseCount() const { return count_; }
    // Rumbles a controller accepted.
    uint64_t rumblesDelivered() const { return delivered_; }
    int controllersOpen() const { return static_cast<int>(controllers_.size()); }

    // Passes an SDL_Event (as const SDL_Event*) for controller hot-plugging; true when it was one.
    bool OnSdlEvent(const void* sdlEvent);

private:
    void OpenController(int deviceIndex);
    std::vector<void*> controllers_;  // SDL_GameController*
    HapticPulse last_{};
    uint64_t count_ = 0;
    uint64_t delivered_ = 0;
    bool sdlInitialised_ = false;
};

}  // namespace eng
