#pragma once
// Registers a screen component for templates together with the field every screen shares (its canvas).
#include "engine/assets/TypeRegistry.h"
#include "ui/UIScreen.h"

template <class T>
eng::FieldBinder<T> RegisterScreen(eng::TypeRegistry& r, const char* name) {
    auto b = r.Component<T>(name);
    b.Field("canvas", &UIScreen::canvas);
    return b;
}
