/*
 * Answers a component's queries and routine calls through its owning GameObject and that object's
 * World. Apart from typeName, these methods need owner_ to be set first.
 */
#include "engine/scene/Component.h"

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace eng {

namespace {
// Has static lifetime, so typeName can return a reference to it.
const std::string kNoType;
}

Component::~Component() = default;

Transform& Component::transform() const {
    return owner_->transform();
}
World& Component::world() const {
    return owner_->world();
}
const std::string& Component::name() const {
    return owner_->name();
}
bool Component::CompareTag(const std::string& tag) const {
    return owner_->CompareTag(tag);
}
const std::string& Component::typeName() const {
    return typeName_ ? *typeName_ : kNoType;
}

void Component::SetEnabled(bool enabled) {
    owner_->world().SetEnabled(*this, enabled);
}

// Destroying the object marks its components too, without setting each one's flag.
bool Component::destroying() const {
    return destroying_ || owner_->destroying();
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_->activeInHierarchy();
}

RoutineHandle Component::StartRoutine(Routine routine) {
    // A refused start returns an empty handle.
    if (!alive() || destroying_ || !owner_->activeInHierarchy()) {
        log::Warning("Routine not started: '{}' is inactive or being destroyed", owner_->name());
        return {};
    }
    // Passing this as owner is what lets StopAllRoutines find the routine.
    return world().routines().Start(std::move(routine), this);
}

void Component::StopRoutine(RoutineHandle handle) {
    world().routines().Stop(handle);
}
void Component::StopAllRoutines() {
    world().routines().StopAllOwnedBy(this);
}

}  // namespace eng
