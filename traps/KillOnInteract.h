#pragma once
// KillOnInteract: the lethal part of a trap (a falling load, a rolling barrel, an electrified box). In
// OnCollision mode a body striking it is broken if it is a destructible and killed if it is a character
// (both may apply); in OnTrigger mode a shape entering its volume breaks a destructible, or else kills a
// character; in OnActivation mode nothing happens until ActivateKill, wired from an activator, kills every
// character with a shape inside the box of boundsSize (local units, turned with the object) on
// interactLayers. Shapes with no character or destructible above them are skipped.
//
// Lifetime: a component of the level; main thread only.
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Layers.h"

namespace eng {
class Collider;
}

class KillOnInteract : public eng::Component {
public:
    enum class InteractType { OnCollision = 0, OnTrigger = 1, OnActivation = 2 };

    InteractType interactType = InteractType::OnCollision;
    eng::Vec3 boundsSize{1.0f};
    eng::LayerMask interactLayers = eng::LayerMask::All();

    void ActivateKill();
    // The relay forms (a collision or trigger forwarder on another object may call these).
    void OnCollisionWith(eng::Collider& other);
    void OnTriggerWith(eng::Collider& other);

    void OnCollisionEnter(const eng::Collision& contact) override;
    void OnTriggerEnter(eng::Collider& other) override;
};
