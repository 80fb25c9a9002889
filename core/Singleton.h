#pragma once
// Scene singletons: the one way this game keeps a class-wide `instance` of a component.
//
// `Singleton<T>` is the base of a component with one instance per scene:
//
//     class DrawingManager : public Core::Singleton<DrawingManager> { ... };
//
// The instance is set when the component is created (Awake) and cleared when that same component is destroyed
// (OnDestroy, or its destructor when a world is torn down without game hooks), so a reloaded scene's copy
// takes over and the older copy's destruction leaves the newer one in place. It reads as none once its object
// is destroyed: nothing ever points at a destroyed component.
//
// The two services that outlive scene loads (the sound service, the advertising adapter) keep the first
// instance of the process instead: `Singleton<T, InstanceRule::FirstOfProcess>`. A later copy is refused
// while the first lives; Awake's ClaimInstance() tells which one it is.
//
// A class that overrides Awake or OnDestroy calls the base version (or ClaimInstance in Awake). A class that
// cannot derive from the base (the player is a character first, and becomes the instance when it is
// assigned, not when created) holds an `InstanceRef<T>` itself and calls Claim and Release. Main thread only.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace Core {

// Which object a class-wide instance names when there is more than one.
enum class InstanceRule {
    LatestCreated,   // the newest object: a reloaded scene's copy replaces the old scene's
    FirstOfProcess,  // the first object, for as long as it lives: later copies are refused
};

// The class-wide instance: reads as the registered object (T*, ->, a test in an if), or none.
template <class T, InstanceRule rule = InstanceRule::LatestCreated>
class InstanceRef {
public:
    T* get() const { return ref_.get(); }
    T* operator->() const { return ref_.get(); }
    // Implicit, so that the instance reads as the plain pointer (or weak reference) it stands for.
    operator T*() const { return ref_.get(); }         // NOLINT(google-explicit-constructor)
    operator eng::WeakRef<T>() const { return ref_; }  // NOLINT(google-explicit-constructor)

    // Registers `object` under the class's rule; whether it is the instance now.
    bool Claim(T* object) {
        if constexpr (rule == InstanceRule::FirstOfProcess)
            if (T* current = get(); current && current != object) return false;
        Set(object);
        return true;
    }
    // Clears the instance when `object` is the registered one (an older copy's end changes nothing). Takes
    // the object's base so that destructors can call it: nothing is cast to a half-destroyed T.
    void Release(const eng::Object* object) {
        if (owner_ != object) return;
        owner_ = nullptr;
        ref_.Reset();
    }
    // Whether `object` is the registered one, also in its destructor (when it already reads as none).
    bool IsHeldBy(const eng::Object* object) const { return object && owner_ == object; }

    // Sets the instance by hand, whatever the rule (tools and tests that stand in for a scene).
    InstanceRef& operator=(T* object) {
        Set(object);
        return *this;
    }

private:
    void Set(T* object) {
        ref_.Reset(object);
        owner_ = object;
    }
    eng::WeakRef<T> ref_;
    const eng::Object* owner_ = nullptr;  // the registered object's identity, valid to compare until cleared
};

// The base of a scene-singleton component (see the top of this file).
template <class T, InstanceRule rule = InstanceRule::LatestCreated>
class Singleton : public eng::Component {
public:
    static inline InstanceRef<T, rule> instance;

    void Awake() override { ClaimInstance(); }
    void OnDestroy() override { instance.Release(this); }
    ~Singleton() override { instance.Release(this); }

protected:
    // Makes this component the instance under the class's rule; whether it is. Awake calls it.
    bool ClaimInstance() { return instance.Claim(static_cast<T*>(this)); }
};

}  // namespace Core
