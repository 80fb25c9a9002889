/*
 * Dispatches wired calls by name: an event's Invoke walks its calls, looks each method up in a
 * process-wide table, asks the entry whether the target qualifies, and runs it before raising the
 * code listeners. The table is filled through Add by the Register templates, so a receiver must be
 * registered before the raise that needs it. The declared lists are a separate store that plays no
 * part in a raise.
 */
#include "levels/ActionEvent.h"

#include "engine/core/Log.h"

// A function-local static is built on first use, so registration works even during static
// initialisation. std::less<> lets find take a string_view without building a string.
std::map<std::string, ActionReceivers::Entry, std::less<>>& ActionReceivers::Table() {
    static std::map<std::string, Entry, std::less<>> table;
    return table;
}

std::vector<ActionReceivers::DeclaredList>& ActionReceivers::Lists() {
    static std::vector<DeclaredList> lists;
    return lists;
}

void ActionReceivers::AddList(DeclaredList list) {
    // Replacing in place keeps one entry per key and the order of first declaration; a new key
    // goes to the end.
    for (DeclaredList& l : Lists())
        if (l.key == list.key) {
            l = std::move(list);
            return;
        }
    Lists().push_back(std::move(list));
}

void ActionReceivers::Add(const std::string& name, bool takesString, Receiver call,
                          std::function<bool(eng::GameObject&)> owns) {
    // Registering a name again replaces its earlier entry.
    Table()[name] = Entry{takesString, std::move(call), std::move(owns)};
}

bool ActionReceivers::Has(std::string_view name) {
    return Table().find(name) != Table().end();
}

bool ActionReceivers::TakesString(std::string_view name) {
    auto it = Table().find(name);
    return it != Table().end() && it->second.takesString;
}

bool ActionReceivers::Owns(std::string_view name, eng::GameObject& target) {
    auto it = Table().find(name);
    return it != Table().end() && it->second.owns(target);
}

bool ActionReceivers::Call(std::string_view name, eng::GameObject& target, const std::string& value) {
    auto it = Table().find(name);
    // The stored function silently does nothing when the component is absent, so owns is asked
    // first to make the returned value truthful.
    if (it == Table().end() || !it->second.owns(target)) return false;
    // Copied: the receiver may register receivers itself.
    Receiver fn = it->second.call;
    fn(target, value);
    return true;
}

void InvokeActionCalls(std::vector<ActionCall>& calls, const std::string& value, const eng::GameObject& owner,
                       std::string_view eventName) {
    // Copied up front because a receiver may destroy the owner before a warning needs its name.
    const std::string ownerName = owner.name();
    // With n fixed, calls appended during the raise wait for the next one; the second bound in the
    // loop stops it if the list shrinks.
    const size_t n = calls.size();
    for (size_t i = 0; i < n && i < calls.size(); ++i) {
        eng::GameObject* target = calls[i].target.get();
        const std::string method = calls[i].method;
        const bool called = target && ActionReceivers::Call(method, *target, value);
        if (called || i >= calls.size() || calls[i].reported) continue;
        calls[i].reported = true;
        // The name is tested first, so a call with both an unknown receiver and a missing target
        // is reported as an unknown receiver.
        if (!ActionReceivers::Has(method))
            eng::log::Warning("'{}' {}: no receiver named \"{}\"; the call is skipped", ownerName, eventName,
                              method);
        else if (!target)
            eng::log::Warning("'{}' {}: the target of \"{}\" is missing; the call is skipped", ownerName,
                              eventName, method);
        else
            eng::log::Warning("'{}' {}: '{}' has no component for \"{}\"; the call is skipped", ownerName,
                              eventName, target->name(), method);
    }
}

void ActionEvent::Invoke(const eng::GameObject& owner, std::string_view eventName) {
    InvokeActionCalls(calls, std::string(), owner, eventName);
    listeners.Raise();
}

void StringEvent::Invoke(const std::string& value, const eng::GameObject& owner, std::string_view eventName) {
    InvokeActionCalls(calls, value, owner, eventName);
    listeners.Raise(value);
}
