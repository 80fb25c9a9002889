#pragma once
// Finish: a finish line. The player touching it (InteractFinish, wired through OnTriggerHandler as
// "Finish.InteractFinish") wins the level once. While the level is still running, the level's earnings are
// credited to the wallet first, through the stage so that they are never credited twice (the stage's own
// finish may already have done it). onInteract is not supported (throws std::logic_error). Main thread only.
#include "engine/scene/Component.h"
#include "levels/IInteractable.h"

namespace eng {
class Collider;
}

class Finish : public eng::Component, public IInteractable {
public:
    bool isDoneFlag = false;  // "isDone" in the data

    void InteractFinish(eng::Collider& collider);
    bool Interact(eng::GameObject* host) override;
    bool isDone() const override { return isDoneFlag; }
    void SetIsDone(bool done) override { isDoneFlag = done; }
    eng::Event<>& onInteract() override;
};
