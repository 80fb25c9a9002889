#pragma once
// A base for scene singletons: a class-wide `instance` of the derived type, set when the component is created
// and cleared when that same component is destroyed (so a reloaded scene's copy takes over, and nothing
// points at a destroyed object).
//
//     class DrawingManager : public Singleton<DrawingManager> { ... };
//
// A derived class that overrides Awake or OnDestroy calls the base version. Main thread only.
#include "engine/scene/Component.h"

template <class T>
class Singleton : public eng::Component {
public:
    static inline T* instance = nullptr;

    void Awake() override {
        instance = static_cast<T*>(this);
        owner_ = this;
    }
    void OnDestroy() override { Forget(); }
    // A world torn down without game hooks still leaves no dangling instance.
    ~Singleton() override { Forget(); }

private:
    // The base's own address: compared without casting a half-destroyed object to the derived type.
    static inline const Singleton* owner_ = nullptr;
    void Forget() {
        if (owner_ != this) return;
        owner_ = nullptr;
        instance = nullptr;
    }
};
