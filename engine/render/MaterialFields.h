#pragma once
// Template fields that hold materials: a component's MaterialPtr (or list of them, or named table of them)
// read from a MaterialDesc in data, the same form renderers take (RenderData.h, RegisterRenderTypes.h):
//
//     eng::BindMaterialField<Character>(registry, "emotions", &Character::emotions);
//     {"type": "Character", "emotions": [{"shader": "Faces/Lit", "texture": "faces/angry"}]}
//
// BindBuiltField is the general form: the value is read as a V once, when the template is compiled,
// `build(value, ctx, path)` turns it into the object every instance then receives through `apply`. So a
// material (and its texture) is built once per template, not once per created object, and instances share
// it. The component must be registered (TypeRegistry::Component<T>) first. Main thread only.
#include <cassert>
#include <filesystem>
#include <map>
#include <string>
#include <typeindex>
#include <vector>

#include "engine/assets/Assets.h"
#include "engine/assets/TypeRegistry.h"
#include "engine/render/RenderData.h"

namespace eng {

template <class T, class V, class Build, class Apply>
void BindBuiltField(TypeRegistry& registry, const std::string& name, Build build, Apply apply) {
    // The registry hands out entries as const; binding a field in place is what FieldBinder does too.
    auto* info = const_cast<ComponentType*>(registry.FindComponent(std::type_index(typeid(T))));
    assert(info && "register the component with TypeRegistry::Component<T>() before binding built fields");
    if (!info) return;
    info->fields[name].compile = [build, apply](const Json& j, ParseContext& ctx,
                                                const std::string& path) -> ObjectSetter {
        assets_detail::Setter<V> read = assets_detail::Compile<V>(j, ctx, path);
        if (!read) return {};
        V value{};
        read(value, ApplyContext{});  // plain values and records: nothing to resolve per instance
        auto built = build(value, ctx, path);
        return [apply, built = std::move(built)](void* object, const ApplyContext&) {
            apply(*static_cast<T*>(object), built);
        };
    };
}

// The assets root a template is read from (empty: the current service's).
inline std::filesystem::path AssetsRootOf(const ParseContext& ctx) {
    return ctx.assets() ? ctx.assets()->root() : std::filesystem::path();
}

template <class T, class B>
void BindMaterialField(TypeRegistry& r, const std::string& name, MaterialPtr B::*member) {
    BindBuiltField<T, MaterialDesc>(
        r, name,
        [](const MaterialDesc& d, ParseContext& ctx, const std::string&) {
            return BuildMaterial(d, AssetsRootOf(ctx));
        },
        [member](T& c, const MaterialPtr& m) { c.*member = m; });
}

template <class T, class B>
void BindMaterialField(TypeRegistry& r, const std::string& name, std::vector<MaterialPtr> B::*member) {
    BindBuiltField<T, std::vector<MaterialDesc>>(
        r, name,
        [](const std::vector<MaterialDesc>& v, ParseContext& ctx, const std::string&) {
            std::vector<MaterialPtr> out;
            for (auto& d : v) out.push_back(BuildMaterial(d, AssetsRootOf(ctx)));
            return out;
        },
        [member](T& c, const std::vector<MaterialPtr>& m) { c.*member = m; });
}

template <class T, class B>
void BindMaterialField(TypeRegistry& r, const std::string& name,
                       std::map<std::string, MaterialPtr> B::*member) {
    BindBuiltField<T, std::map<std::string, MaterialDesc>>(
        r, name,
        [](const std::map<std::string, MaterialDesc>& v, ParseContext& ctx, const std::string&) {
            std::map<std::string, MaterialPtr> out;
            for (auto& [k, d] : v) out[k] = BuildMaterial(d, AssetsRootOf(ctx));
            return out;
        },
        [member](T& c, const std::map<std::string, MaterialPtr>& m) { c.*member = m; });
}

}  // namespace eng
