#pragma once
// OnCollisionHandler: forwards the engine's contact notifications of its body to editor-configured event
// lists (see ColliderEvent.h); receivers get the other body's collider, code listeners the collision.
// Main thread only.
#include "engine/scene/Component.h"
#include "levels/ColliderEvent.h"

class OnCollisionHandler : public eng::Component {
public:
    CollisionEvent onCollisionEnter;
    CollisionEvent onCollisionStay;
    CollisionEvent onCollisionExit;

    void OnCollisionEnter(const eng::Collision& collision) override;
    void OnCollisionStay(const eng::Collision& collision) override;
    void OnCollisionExit(const eng::Collision& collision) override;
};
