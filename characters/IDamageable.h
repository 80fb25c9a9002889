#pragma once
// Something with one health value that can die (characters). The properties are plain members so callers
// reach them through the interface. Main thread only.
#include "engine/core/Event.h"

class IDamageable {
public:
    virtual ~IDamageable() = default;

    bool isDead = false;
    float currentHealth = 0.0f;
    float maximumHealth = 0.0f;  // health after a reset; 0 until a subclass sets it

    eng::Event<float> onHealthChanged;  // the value passed to SetHealth, before the clamp
    eng::Event<> onDead;

    virtual void Dead() = 0;
    virtual void SetHealth(float hp) = 0;
};
