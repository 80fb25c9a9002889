#pragma once
// Something the player picks up or triggers by touching it: the finish line and the keys.
//
// Interact(host) acts once and tells whether it did. Neither Finish nor Key supports the onInteract callback
// (nothing in the game uses it), and Key keeps no done flag: those accessors throw std::logic_error("not
// implemented"), a programmer error, never a content problem. Main thread only.

namespace eng {
class GameObject;
template <class... Args>
class Event;
}  // namespace eng

class IInteractable {
public:
    virtual ~IInteractable() = default;
    virtual bool Interact(eng::GameObject* host) = 0;
    virtual bool isDone() const = 0;
    virtual void SetIsDone(bool done) = 0;
    virtual eng::Event<>& onInteract() = 0;
};
