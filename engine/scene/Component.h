#pragma once
// Components: the behaviour attached to game objects.
//
// Lifecycle hooks, in the order a component meets them:
//   Awake        when the component is created, whether or not its object is active. Components created
//                together (a template, a scene) are all created before any of them is enabled, and are
//                created in template order, so a scene's first object is created first.
//   OnEnable     each time the component becomes enabled on an object that is active in the hierarchy.
//   Start        once, before the first physics step or frame update after it was first enabled.
//   FixedUpdate  every physics step (0.02 s of game time), then physics delivers trigger/contact hooks.
//   Update       every frame; LateUpdate after every frame's updates and routines.
//   OnDisable    when disabled, deactivated or destroyed while enabled.
//   OnDestroy    when destroyed.
//   OnApplicationPause / OnApplicationQuit   from the platform, to every enabled component of active objects.
// The per-frame and per-step hooks cost nothing for components that do not override them: the world drops a
// component from a hook's list the first time the base version runs. See World.h for the whole frame.
#include <string>
#include <type_traits>

#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"

namespace eng {

class GameObject;
class Transform;
class World;
class Collider;
struct Collision;

class Component : public Object {
public:
    ~Component() override;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    World& world() const;
    const std::string& name() const;
    bool CompareTag(const std::string& tag) const;

    bool enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // Enabled and on an object active in the hierarchy.
    bool isActiveAndEnabled() const;
    bool started() const { return started_; }
    // Destroy was called on this component or its object; it goes at the end of the frame.
    bool destroying() const;

    // Shortcuts to the object's lookups (see GameObject).
    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    // Routines owned by this component: stopped when it is destroyed or its object is deactivated.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    // Hooks (see the top of this file). Public so that engine services can deliver them.
    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void Update() { missingHooks_ |= kUpdateHook; }
    virtual void LateUpdate() { missingHooks_ |= kLateUpdateHook; }
    virtual void FixedUpdate() { missingHooks_ |= kFixedUpdateHook; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool /*paused*/) {}
    virtual void OnApplicationQuit() {}
    virtual void OnTriggerEnter(Collider& /*other*/) {}
    virtual void OnTriggerStay(Collider& /*other*/) {}
    virtual void OnTriggerExit(Collider& /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*contact*/) {}
    virtual void OnCollisionStay(const Collision& /*contact*/) {}
    virtual void OnCollisionExit(const Collision& /*contact*/) {}

    // The registered type name (set by the template loader), or empty. The string belongs to the type
    // registry, which outlives every component.
    const std::string& typeName() const;
    void SetTypeName(const std::string* name) { typeName_ = name; }

    static constexpr unsigned kUpdateHook = 1, kLateUpdateHook = 2, kFixedUpdateHook = 4;

private:
    friend class GameObject;
    friend class World;
    GameObject* owner_ = nullptr;
    const std::string* typeName_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool live_ = false;  // OnEnable ran and OnDisable has not
    bool started_ = false;
    bool destroying_ = false;
    unsigned missingHooks_ = 0;
    int listIndex_[3] = {-1, -1, -1};
    int startIndex_ = -1;
};

}  // namespace eng
