#pragma once
// Editor-configured event lists that carry no argument or one string (a trap activator's onHitActivation, a
// crate's onDestruct, a reward screen's choice), beside the collider-passing lists of ColliderEvent.h.
//
// A template wires such a list by naming the target object and a receiver, "Class.Operation":
//     "onHitActivation": {"calls": [{"target": {"ref": "Crane"}, "method": "Crane.ActivateTrap"}]}
// Receivers are registered by name with ActionReceivers::Register, either operations without argument or
// operations taking a string; a string list hands its value to string receivers and calls plain ones without
// it, a plain list cannot call a string receiver (the levels check reports such a call). At a raise each call
// finds the receiver's component on its target; a call whose receiver is unknown, whose target is gone or
// lacks the component logs one line (once per call) and is skipped. Code may subscribe to `listeners`,
// raised after the calls.
//
// Components that hold lists declare them with ActionReceivers::DeclareList so that `slowshot levels check`
// can find and validate every wired call of a level. Tables are process-wide; main thread only. Receivers may
// destroy the owner or the target: the calls are re-checked by index.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Object.h"

// One entry of an action list: which object, which receiver.
struct ActionCall {
    eng::WeakRef<eng::GameObject> target;
    std::string method;
    bool reported = false;  // runtime: the problem with this call was logged already
};

class ActionEvent;
class StringEvent;

class ActionReceivers {
public:
    template <class T>
    static void Register(const std::string& name, void (T::*operation)()) {
        Add(
            name, false,
            [operation](eng::GameObject& target, const std::string&) {
                if (T* t = target.GetComponent<T>()) (t->*operation)();
            },
            [](eng::GameObject& target) { return target.GetComponent<T>() != nullptr; });
    }
    template <class T>
    static void Register(const std::string& name, void (T::*operation)(const std::string&)) {
        Add(
            name, true,
            [operation](eng::GameObject& target, const std::string& value) {
                if (T* t = target.GetComponent<T>()) (t->*operation)(value);
            },
            [](eng::GameObject& target) { return target.GetComponent<T>() != nullptr; });
    }
    static bool Has(std::string_view name);
    // True when the receiver takes a string (it cannot sit on a plain list).
    static bool TakesString(std::string_view name);
    // True when `target` holds the component the receiver calls.
    static bool Owns(std::string_view name, eng::GameObject& target);
    // Calls the receiver on `target`; false when the receiver is unknown or the target lacks its component.
    static bool Call(std::string_view name, eng::GameObject& target, const std::string& value);

    // A list field of a component class, for the levels check.
    struct DeclaredList {
        std::string key;  // the class and the field: a list declared again replaces the first declaration
        std::string event;
        bool carriesString = false;
        std::function<const std::vector<ActionCall>*(eng::Component&)> calls;
    };
    template <class T>
    static void DeclareList(const std::string& event, ActionEvent T::*field);
    template <class T>
    static void DeclareList(const std::string& event, StringEvent T::*field);
    static const std::vector<DeclaredList>& DeclaredLists() { return Lists(); }

private:
    using Receiver = std::function<void(eng::GameObject&, const std::string&)>;
    struct Entry {
        bool takesString = false;
        Receiver call;
        std::function<bool(eng::GameObject&)> owns;
    };
    static void Add(const std::string& name, bool takesString, Receiver call,
                    std::function<bool(eng::GameObject&)> owns);
    static std::map<std::string, Entry, std::less<>>& Table();
    static std::vector<DeclaredList>& Lists();
    static void AddList(DeclaredList list);
};

// Runs one list of calls with `value` (empty for plain lists); `owner` names the list's holder in log lines.
void InvokeActionCalls(std::vector<ActionCall>& calls, const std::string& value, const eng::GameObject& owner,
                       std::string_view eventName);

class ActionEvent {
public:
    std::vector<ActionCall> calls;
    eng::Event<> listeners;

    void Invoke(const eng::GameObject& owner, std::string_view eventName);
};

class StringEvent {
public:
    std::vector<ActionCall> calls;
    eng::Event<const std::string&> listeners;

    void Invoke(const std::string& value, const eng::GameObject& owner, std::string_view eventName);
};

template <class T>
void ActionReceivers::DeclareList(const std::string& event, ActionEvent T::*field) {
    AddList({std::string(typeid(T).name()) + "." + event, event, false,
             [field](eng::Component& c) -> const std::vector<ActionCall>* {
                 T* t = dynamic_cast<T*>(&c);
                 return t ? &(t->*field).calls : nullptr;
             }});
}
template <class T>
void ActionReceivers::DeclareList(const std::string& event, StringEvent T::*field) {
    AddList({std::string(typeid(T).name()) + "." + event, event, true,
             [field](eng::Component& c) -> const std::vector<ActionCall>* {
                 T* t = dynamic_cast<T*>(&c);
                 return t ? &(t->*field).calls : nullptr;
             }});
}
