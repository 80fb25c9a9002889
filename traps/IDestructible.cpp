/*
 * Defines the shared break event and names a break's cause by looking for an Explosive on the
 * host.
 */
#include "traps/IDestructible.h"

#include "engine/scene/GameObject.h"
#include "traps/Explosive.h"

eng::Event<eng::Component&, std::string_view> IDestructible::onAnyDestruct;

std::string_view IDestructible::CauseOf(const eng::GameObject& host) {
    return host.GetComponent<Explosive>() ? kByBlast : kByTrap;
}
