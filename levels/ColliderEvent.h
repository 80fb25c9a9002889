#pragma once
// Editor-configured event lists for trigger and collision forwarders (OnTriggerHandler, OnCollisionHandler).
//
// A level template wires a trigger volume to an operation by naming it:
//     {"type": "OnTriggerHandler",
//      "onTriggerEnter": {"calls": [{"target": {"ref": "Area_1"}, "method": "PuzzleArea.ProceedEntered"}]}}
// Each call names a target object inside the same template and a receiver, "Class.Operation", from the
// table of receivers: operations that take the other collider. The level classes register theirs in
// RegisterStageTypes; other folders may add their own with ColliderReceivers::Register. At a raise, each call
// finds the receiver's component on its target object and calls it; a call whose receiver is unknown, whose
// target is gone or lacks the component logs one line (once per call) and is skipped. Code may also
// subscribe to `listeners`, raised after the calls.
//
// Collision lists hand their receivers the other body's collider (no game operation needs the whole
// contact); their code listeners get the collision itself.
//
// The receiver table is process-wide; registration and raises are main-thread only. Handlers may destroy
// the forwarder or the target: the calls are copied before the raise and each target is re-checked.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

namespace eng {
class Collider;
struct Collision;
}  // namespace eng

// One entry of an event list: which object, which receiver.
struct ColliderCall {
    eng::WeakRef<eng::GameObject> target;
    std::string method;
    bool reported = false;  // runtime: the problem with this call was logged already
};

class ColliderReceivers {
public:
    using Receiver = std::function<void(eng::GameObject& target, eng::Collider& other)>;

    // `name` is "Class.Operation"; T is looked up on the target object (a component or interface).
    template <class T>
    static void Register(const std::string& name, void (T::*operation)(eng::Collider&)) {
        Table()[name] = [operation](eng::GameObject& target, eng::Collider& other) {
            if (T* t = target.GetComponent<T>()) (t->*operation)(other);
        };
        Owners()[name] = [](eng::GameObject& target) { return target.GetComponent<T>() != nullptr; };
    }
    static bool Has(std::string_view name);
    // Calls the receiver on `target`. False when the receiver is unknown or the target lacks its component.
    static bool Call(std::string_view name, eng::GameObject& target, eng::Collider& other);

private:
    static std::map<std::string, Receiver, std::less<>>& Table();
    static std::map<std::string, std::function<bool(eng::GameObject&)>, std::less<>>& Owners();
};

class ColliderEvent {
public:
    std::vector<ColliderCall> calls;
    eng::Event<eng::Collider&> listeners;

    // Runs every call, then the listeners. `owner` names the forwarder in log lines.
    void Invoke(eng::Collider& other, const eng::GameObject& owner, std::string_view eventName);
};

class CollisionEvent {
public:
    std::vector<ColliderCall> calls;
    eng::Event<const eng::Collision&> listeners;

    void Invoke(const eng::Collision& collision, const eng::GameObject& owner, std::string_view eventName);
};

// Runs one list of calls against `other` (shared by both kinds of event).
void InvokeColliderCalls(std::vector<ColliderCall>& calls, eng::Collider& other, const eng::GameObject& owner,
                         std::string_view eventName);
