#pragma once
// ForbiddenArea: a trigger zone that bullets may not cross. Every physics step in which a collider on the
// "Shell" layer stays in the zone, the bullet owning it (the ShellBase on the collider's object or above) is
// turned to face the zone's forward direction, with the zone's up as its up; it then flies on that way and
// leaves the zone along its forward axis. The step it enters turns it too: a fast bullet may cross a thin
// zone within one step and never be reported as staying. Needs a trigger collider on the same object, on a
// layer the bullet does not stop on (for example "Trigger"). Main thread only.
#include "engine/scene/Component.h"

namespace eng {
class Collider;
}

class ForbiddenArea : public eng::Component {
public:
    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerStay(eng::Collider& other) override;

private:
    void TurnShell(eng::Collider& other);
};
