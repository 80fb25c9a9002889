/*
 * Passes each enter, stay and exit contact on to the matching event list, unfiltered, together
 * with the owning object and the name of the event.
 */
#include "levels/OnCollisionHandler.h"

#include "engine/physics/PhysicsTypes.h"
#include "engine/scene/GameObject.h"

void OnCollisionHandler::OnCollisionEnter(const eng::Collision& collision) {
    onCollisionEnter.Invoke(collision, gameObject(), "onCollisionEnter");
}
void OnCollisionHandler::OnCollisionStay(const eng::Collision& collision) {
    onCollisionStay.Invoke(collision, gameObject(), "onCollisionStay");
}
void OnCollisionHandler::OnCollisionExit(const eng::Collision& collision) {
    onCollisionExit.Invoke(collision, gameObject(), "onCollisionExit");
}
