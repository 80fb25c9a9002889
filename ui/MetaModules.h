#pragma once
// Finding the meta-game screens: through the UI registry first (UIManager::GetModule), and, when the scene
// has no registry or the screen is not listed in it, by searching the scene (inactive objects included), so
// a screen placed outside the registry is still found. Main thread only.
#include "engine/scene/Component.h"
#include "engine/scene/World.h"
#include "ui/UIManager.h"

namespace meta_modules {

template <class T>
T* Find(const eng::Component& from) {
    if (T* m = UIManager::GetModule<T>()) return m;
    return from.world().FindObjectOfType<T>(true);
}

}  // namespace meta_modules
