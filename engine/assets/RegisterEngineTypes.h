#pragma once
// Registration of every engine component, record and enumeration that templates can name, and the helper
// the per-folder registration functions share.
//
// RegisterEngineTypes(r) runs the functions of physics, UI, audio, animation and navigation (each also
// callable alone). Type names in data are the class names ("Rigidbody", "BoxCollider", "UiImage"); JSON
// keys are the designer-facing members' names as the headers spell them, or, for values kept private
// behind a validating setter, the name of the getter ("mass" for Rigidbody::SetMass). Runtime state
// (events, engine handles, live velocities) is never read from data. Calling it again re-registers the
// same entries in place, so it is safe to call more than once (every test fixture does). Main thread only,
// like the registry.
#include <cassert>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>

#include "engine/assets/TypeRegistry.h"

namespace eng {

class TypeRegistry;

void RegisterEngineTypes(TypeRegistry& registry);

// Binds JSON key `name` of the component type T (already registered with registry.Component<T>()) to a
// setter: `set(T&, const V&)` runs once per created component with the value read from the data. This is
// for components whose values live in private members behind setters that validate them or mark the
// physics body for a rebuild; FieldBinder only binds data members. The value is read the way a field of
// type V would be (numbers, enums by name, vectors, records, references {"ref": ...}), starting from V{}.
template <class T, class V, class Fn>
void BindSetter(TypeRegistry& registry, std::string name, Fn set) {
    static_assert(std::is_invocable_v<Fn&, T&, const V&>, "the setter must accept (T&, const V&)");
    // The registry hands out entries as const; the entry itself is a mutable object it owns, and binding a
    // field in place is what FieldBinder does too (a Property binder there would make this cast go away).
    auto* info = const_cast<ComponentType*>(registry.FindComponent(std::type_index(typeid(T))));
    assert(info && "register the component with TypeRegistry::Component<T>() before binding its setters");
    if (!info) return;
    info->fields[std::move(name)].compile = [set](const Json& j, ParseContext& ctx,
                                                  const std::string& path) -> ObjectSetter {
        assets_detail::Setter<V> read = assets_detail::Compile<V>(j, ctx, path);
        if (!read) return {};
        return [set, read = std::move(read)](void* object, const ApplyContext& a) {
            V value{};
            read(value, a);
            set(*static_cast<T*>(object), value);
        };
    };
}

// The same for a member setter of T or of one of its bases: BindSetter<BoxCollider>(r, "center",
// &Collider::SetCenter).
template <class T, class B, class Arg>
void BindSetter(TypeRegistry& registry, std::string name, void (B::*setter)(Arg)) {
    static_assert(std::is_base_of_v<B, T>, "the setter must belong to T or one of its bases");
    using V = std::remove_cvref_t<Arg>;
    BindSetter<T, V>(registry, std::move(name),
                     [setter](T& object, const V& value) { (object.*setter)(value); });
}

}  // namespace eng
