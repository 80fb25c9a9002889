/*
 * Turns a contact, a trigger entry or an explicit activation into Destruct and Dead calls. The
 * engine callbacks pass on to the relay forms, and interactType is checked there, so only the
 * entry matching the mode acts.
 */
#include "traps/KillOnInteract.h"

#include "characters/Character.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "traps/IDestructible.h"

void KillOnInteract::OnCollisionEnter(const eng::Collision& contact) {
    if (contact.collider) OnCollisionWith(*contact.collider);
}

void KillOnInteract::OnTriggerEnter(eng::Collider& other) {
    OnTriggerWith(other);
}

void KillOnInteract::OnCollisionWith(eng::Collider& other) {
    if (interactType != InteractType::OnCollision) return;
    // Destruct can destroy the struck shape or this component, so both are held weakly and checked
    // again before the character lookup.
    eng::WeakRef<eng::Collider> otherRef(&other);
    eng::WeakRef<KillOnInteract> self(this);
    if (IDestructible* d = other.GetComponentInParent<IDestructible>()) d->Destruct(gameObject());
    eng::Collider* o = otherRef.get();
    if (!o || !self) return;
    if (Character* c = o->GetComponentInParent<Character>()) c->Dead();
}

void KillOnInteract::OnTriggerWith(eng::Collider& other) {
    if (interactType != InteractType::OnTrigger) return;
    if (IDestructible* d = other.GetComponentInParent<IDestructible>()) {
        d->Destruct(gameObject());
        return;
    }
    if (Character* c = other.GetComponentInParent<Character>()) c->Dead();
}

void KillOnInteract::ActivateKill() {
    if (interactType != InteractType::OnActivation) return;
    const eng::Transform& t = transform();
    // boundsSize is a full size, while the query takes half extents: size 2 at scale 3 gives 3
    // each way.
    const eng::Vec3 half = boundsSize * t.lossyScale() * 0.5f;
    // Victims are gathered before the first one dies, so a death cannot disturb the query. A
    // character with several shapes in the box is entered once per shape.
    std::vector<eng::WeakRef<Character>> found;
    for (eng::Collider* c : eng::Physics::OverlapBox(t.position(), half, t.rotation(), interactLayers))
        if (Character* ch = c->GetComponentInParent<Character>()) found.emplace_back(ch);
    for (auto& w : found)
        if (Character* ch = w.get()) ch->Dead();
}
