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

    void Awake() override { instance = static_cast<T*>(this); }
    void OnDestroy() override {
        if (instance == static_cast<T*>(this)) instance = nullptr;
    }
};
