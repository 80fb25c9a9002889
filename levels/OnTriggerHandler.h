#pragma once
// OnTriggerHandler: forwards the engine's trigger notifications of its object to editor-configured event
// lists (see ColliderEvent.h), so a level template can wire an entry volume to PuzzleArea.ProceedEntered,
// a pit to DeadTrigger.PlayerEnterCatch, a finish line to Finish.InteractFinish... Needs a trigger collider
// on the same object. Main thread only.
#include "engine/scene/Component.h"
#include "levels/ColliderEvent.h"

class OnTriggerHandler : public eng::Component {
public:
    ColliderEvent onTriggerEnter;
    ColliderEvent onTriggerStay;
    ColliderEvent onTriggerExit;

    void OnTriggerEnter(eng::Collider& other) override;
    void OnTriggerStay(eng::Collider& other) override;
    void OnTriggerExit(eng::Collider& other) override;
};
