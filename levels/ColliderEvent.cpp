/*
 * Runs wired calls that receive a collider, for trigger and for collision events alike. Both
 * Invoke methods go through InvokeColliderCalls, which resolves each method name against two
 * process-wide tables, one with the functions and one with the component checks, and then raise
 * their own listeners. The other collider is tracked weakly, since a receiver may destroy it
 * midway.
 */
#include "levels/ColliderEvent.h"

#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsTypes.h"

std::map<std::string, ColliderReceivers::Receiver, std::less<>>& ColliderReceivers::Table() {
    static std::map<std::string, Receiver, std::less<>> table;
    return table;
}

// Parallel to Table() and keyed by the same names: Register writes both, and Call refuses a name
// that lacks an entry in either.
std::map<std::string, std::function<bool(eng::GameObject&)>, std::less<>>& ColliderReceivers::Owners() {
    static std::map<std::string, std::function<bool(eng::GameObject&)>, std::less<>> owners;
    return owners;
}

bool ColliderReceivers::Has(std::string_view name) {
    return Table().find(name) != Table().end();
}

bool ColliderReceivers::Call(std::string_view name, eng::GameObject& target, eng::Collider& other) {
    auto it = Table().find(name);
    if (it == Table().end()) return false;
    auto owner = Owners().find(name);
    // Checked before the call because the registered function gives no sign when the component is
    // absent.
    if (owner == Owners().end() || !owner->second(target)) return false;
    // Copied: the receiver may register receivers itself.
    Receiver fn = it->second;
    fn(target, other);
    return true;
}

void InvokeColliderCalls(std::vector<ColliderCall>& calls, eng::Collider& other, const eng::GameObject& owner,
                         std::string_view eventName) {
    eng::WeakRef<eng::Collider> otherRef(&other);
    // By index with re-checks: a receiver may destroy the forwarder, the target or the other body.
    const size_t n = calls.size();
    // Calls appended by a receiver are left for the next raise. If a list of 3 shrinks to 1 during
    // its first call, the loop ends there.
    for (size_t i = 0; i < n && i < calls.size(); ++i) {
        eng::Collider* o = otherRef.get();
        // Once the other collider is gone the remaining calls have no argument to receive, so the
        // list ends here without a warning.
        if (!o) return;
        eng::GameObject* target = calls[i].target.get();
        // Copied so that the name stays valid if the receiver edits the list.
        const std::string method = calls[i].method;
        const bool called = target && ColliderReceivers::Call(method, *target, *o);
        if (called || i >= calls.size() || calls[i].reported) continue;
        // Set before logging and not reset here, so a call failing on every contact logs once.
        calls[i].reported = true;
        if (!ColliderReceivers::Has(method))
            eng::log::Warning("'{}' {}: no receiver named \"{}\"; the call is skipped", owner.name(),
                              eventName, method);
        else if (!target)
            eng::log::Warning("'{}' {}: the target of \"{}\" is missing; the call is skipped", owner.name(),
                              eventName, method);
        else
            eng::log::Warning("'{}' {}: '{}' has no component for \"{}\"; the call is skipped", owner.name(),
                              eventName, target->name(), method);
    }
}

void ColliderEvent::Invoke(eng::Collider& other, const eng::GameObject& owner, std::string_view eventName) {
    // InvokeColliderCalls does not tell whether the collider survived, so a separate weak
    // reference decides whether the listeners run.
    eng::WeakRef<eng::Collider> otherRef(&other);
    InvokeColliderCalls(calls, other, owner, eventName);
    if (eng::Collider* o = otherRef.get()) listeners.Raise(*o);
}

void CollisionEvent::Invoke(const eng::Collision& collision, const eng::GameObject& owner,
                            std::string_view eventName) {
    // A collision without a collider skips the wired calls, yet its listeners are still raised.
    if (eng::Collider* other = collision.collider) InvokeColliderCalls(calls, *other, owner, eventName);
    listeners.Raise(collision);
}
