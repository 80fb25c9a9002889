#include "levels/OnTriggerHandler.h"

#include "engine/scene/GameObject.h"

// The handler is found through the owner each time: a call may destroy this component's object, whose
// memory stays valid until the end of the frame, so the raise itself is safe.
void OnTriggerHandler::OnTriggerEnter(eng::Collider& other) {
    onTriggerEnter.Invoke(other, gameObject(), "onTriggerEnter");
}
void OnTriggerHandler::OnTriggerStay(eng::Collider& other) {
    onTriggerStay.Invoke(other, gameObject(), "onTriggerStay");
}
void OnTriggerHandler::OnTriggerExit(eng::Collider& other) {
    onTriggerExit.Invoke(other, gameObject(), "onTriggerExit");
}
