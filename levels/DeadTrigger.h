#pragma once
// DeadTrigger: a pit or a fall. A collider on the "Player" layer entering it fails the level (User.Fail,
// which guards against a level already over). Wired through OnTriggerHandler as
// "DeadTrigger.PlayerEnterCatch". Main thread only.
#include "engine/scene/Component.h"

namespace eng {
class Collider;
}

class DeadTrigger : public eng::Component {
public:
    void PlayerEnterCatch(eng::Collider& collider);
};
