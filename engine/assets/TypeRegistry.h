#pragma once
// The registry of types that data can name: components of templates, data assets, plain records nested in
// either, and enumerations. Registration is explicit (static libraries drop objects nobody references, so no
// static-initialiser tricks): each folder offers a Register...Types(TypeRegistry&) function that the program
// and the tests call at start-up. A few lines per type:
//
//     auto& r = eng::TypeRegistry::Shared();
//     r.Enum<OutType>({{"Mix", OutType::Mix}, {"Repeat", OutType::Repeat}});
//     r.Record<StageData>("StageData").Field("eventsNumber", &StageData::eventsNumber)
//                                     .Field("exludeFromLoop", &StageData::exludeFromLoop);
//     r.Component<Enemy>("Enemy").Field("health", &Enemy::health).Field("target", &Enemy::target);
//     r.Asset<Settings>("Settings").Field("bulletSpeed", &Settings::bulletSpeed);
//
// The JSON key is the field's name in the game's data, spelled exactly (typos included). A field may be any
// of: bool, any integer type, float, double, std::string, a registered enum (by name or number), Vec2/3/4,
// Quat, Color, AnimationCurve, Gradient, LayerMask (ValueReaders.h lists the JSON forms), a registered
// record, AssetRef<T> (a key string), WeakRef<T> or T* to a GameObject, Transform, component or interface
// inside the same template ({"ref": "Child/Path"} or {"ref": "Path", "component": "TypeName"}), and
// std::vector / std::map<std::string, .> / std::unordered_map<std::string, .> of any of these.
// Components and data assets need a default constructor; every field should have a default initialiser,
// because a value that cannot be read keeps it (after one error line naming the file and the JSON path).
//
// Registering a name again replaces that entry (tests re-register their types freely); giving a name to a
// different C++ type while templates that use it are loaded is a programmer error. Registration and
// lookups are main-thread only; entries live as long as the registry.
#include <cmath>
#include <functional>
#include <initializer_list>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/assets/AssetRef.h"
#include "engine/assets/DataAsset.h"
#include "engine/assets/ParseContext.h"
#include "engine/assets/ValueReaders.h"
#include "engine/scene/GameObject.h"

namespace eng {

using Json = nlohmann::json;
// Applies one compiled field value to an object of the registered type (passed as void*).
using ObjectSetter = std::function<void(void* object, const ApplyContext& context)>;

struct FieldBinding {
    // Reads the JSON value once and returns the setter that assigns it; empty when the value was bad.
    std::function<ObjectSetter(const Json& value, ParseContext& ctx, const std::string& path)> compile;
};

struct TypeInfo {
    std::string name;
    std::type_index type = typeid(void);
    std::map<std::string, FieldBinding, std::less<>> fields;

    // Compiles every member of `object` except the `reserved` ones; an unknown member is an error and is
    // skipped.
    std::vector<ObjectSetter> CompileFields(const Json& object, ParseContext& ctx, const std::string& path,
                                            std::initializer_list<std::string_view> reserved = {}) const;
};

struct ComponentType : TypeInfo {
    std::function<std::unique_ptr<Component>()> create;
    void* (*toObject)(Component*) = nullptr;
    bool (*isInstance)(const Component*) = nullptr;
};

struct AssetType : TypeInfo {
    std::function<std::unique_ptr<DataAsset>()> create;
    void* (*toObject)(DataAsset*) = nullptr;
};

struct RecordType : TypeInfo {};

struct EnumTable {
    std::vector<std::pair<std::string, int64_t>> values;
};

// The values a numeric field accepts (both ends included).
struct FieldRange {
    double min;
    double max;
};

template <class T>
class FieldBinder {
public:
    explicit FieldBinder(TypeInfo& info) : info_(&info) {}

    // Binds JSON key `name` to a data member of T (or of one of its bases).
    template <class M, class B>
    FieldBinder& Field(std::string name, M B::*member);
    // The same for a number that only makes sense within [range.min, range.max]: a value outside is an
    // error naming the file, the path and the range, and the default is kept.
    template <class M, class B>
    FieldBinder& Field(std::string name, M B::*member, FieldRange range);

private:
    TypeInfo* info_;
};

class TypeRegistry {
public:
    TypeRegistry() = default;
    TypeRegistry(const TypeRegistry&) = delete;
    TypeRegistry& operator=(const TypeRegistry&) = delete;

    // The process-wide registry the game and the asset service use.
    static TypeRegistry& Shared();

    template <class T>
    FieldBinder<T> Component(std::string name) {
        static_assert(std::is_base_of_v<::eng::Component, T>, "Component<T> registers a component type");
        static_assert(std::is_default_constructible_v<T>, "templates create components with T()");
        ComponentType& e = Entry(components_, componentsByType_, std::move(name), typeid(T));
        e.create = [] { return std::unique_ptr<::eng::Component>(std::make_unique<T>()); };
        e.toObject = [](::eng::Component* c) -> void* { return static_cast<T*>(c); };
        e.isInstance = [](const ::eng::Component* c) { return dynamic_cast<const T*>(c) != nullptr; };
        return FieldBinder<T>(e);
    }

    // Binds more fields to the component type T registered under `name`, keeping the fields it has (the
    // type is registered first when it is not). For a field whose type the component's own registration
    // cannot name: the registration that knows that type adds it afterwards. A later Component<T>(name)
    // starts the entry afresh without it.
    template <class T>
    FieldBinder<T> MoreFields(std::string_view name) {
        auto it = components_.find(name);
        if (it == components_.end() || it->second->type != std::type_index(typeid(T)))
            return Component<T>(std::string(name));
        return FieldBinder<T>(*it->second);
    }

    template <class T>
    FieldBinder<T> Asset(std::string name) {
        static_assert(std::is_base_of_v<DataAsset, T>,
                      "Asset<T> registers a class derived from eng::DataAsset");
        AssetType& e = Entry(assets_, assetsByType_, std::move(name), typeid(T));
        e.create = [] { return std::unique_ptr<DataAsset>(std::make_unique<T>()); };
        e.toObject = [](DataAsset* a) -> void* { return static_cast<T*>(a); };
        return FieldBinder<T>(e);
    }

    template <class T>
    FieldBinder<T> Record(std::string name) {
        static_assert(std::is_default_constructible_v<T>, "records are created with T()");
        return FieldBinder<T>(Entry(records_, recordsByType_, std::move(name), typeid(T)));
    }

    template <class E>
    void Enum(std::initializer_list<std::pair<const char*, E>> names) {
        static_assert(std::is_enum_v<E>, "Enum<E> registers an enumeration's names");
        EnumTable& t = enums_[std::type_index(typeid(E))];
        t.values.clear();
        for (auto& [n, v] : names) t.values.emplace_back(n, static_cast<int64_t>(v));
    }

    const ComponentType* FindComponent(std::string_view name) const;
    const ComponentType* FindComponent(std::type_index type) const;
    const AssetType* FindAsset(std::string_view name) const;
    const AssetType* FindAsset(std::type_index type) const;
    const RecordType* FindRecord(std::type_index type) const;
    const EnumTable* FindEnum(std::type_index type) const;

private:
    template <class E>
    static E& Entry(std::map<std::string, std::unique_ptr<E>, std::less<>>& byName,
                    std::unordered_map<std::type_index, E*>& byType, std::string name, std::type_index type);

    std::map<std::string, std::unique_ptr<ComponentType>, std::less<>> components_;
    std::unordered_map<std::type_index, ComponentType*> componentsByType_;
    std::map<std::string, std::unique_ptr<AssetType>, std::less<>> assets_;
    std::unordered_map<std::type_index, AssetType*> assetsByType_;
    std::map<std::string, std::unique_ptr<RecordType>, std::less<>> records_;
    std::unordered_map<std::type_index, RecordType*> recordsByType_;
    std::unordered_map<std::type_index, EnumTable> enums_;
};

// ---- how each field type is read (implementation) ----

namespace assets_detail {

template <class T>
using Setter = std::function<void(T&, const ApplyContext&)>;

template <class T>
struct VectorOf : std::false_type {};
template <class T, class A>
struct VectorOf<std::vector<T, A>> : std::true_type {
    using Elem = T;
};
template <class T>
struct MapOf : std::false_type {};
template <class T, class C, class A>
struct MapOf<std::map<std::string, T, C, A>> : std::true_type {
    using Elem = T;
};
template <class T, class H, class E, class A>
struct MapOf<std::unordered_map<std::string, T, H, E, A>> : std::true_type {
    using Elem = T;
};
template <class T>
struct WeakRefOf : std::false_type {};
template <class T>
struct WeakRefOf<WeakRef<T>> : std::true_type {
    using Target = T;
};
template <class T>
struct RefTarget {
    using Type = typename WeakRefOf<T>::Target;
};
template <class T>
struct RefTarget<T*> {
    using Type = T;
};
template <class T>
struct AssetRefOf : std::false_type {};
template <class T>
struct AssetRefOf<AssetRef<T>> : std::true_type {
    using Target = T;
};

template <class T>
constexpr bool IsLeaf =
    std::is_arithmetic_v<T> || std::is_enum_v<T> || std::is_same_v<T, std::string> ||
    std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> || std::is_same_v<T, Vec4> ||
    std::is_same_v<T, Quat> || std::is_same_v<T, Color> || std::is_same_v<T, AnimationCurve> ||
    std::is_same_v<T, Gradient> || std::is_same_v<T, LayerMask> || AssetRefOf<T>::value;

// Plain values are read once into a value that is copied into each instance; the rest (records and
// references) compile into setters that run per instance.
template <class T>
constexpr bool IsPlain() {
    if constexpr (IsLeaf<T>)
        return true;
    else if constexpr (VectorOf<T>::value)
        return IsPlain<typename VectorOf<T>::Elem>();
    else if constexpr (MapOf<T>::value)
        return IsPlain<typename MapOf<T>::Elem>();
    else
        return false;
}

std::string EnumNames(const EnumTable& t);

template <class X>
bool ReadAssetRef(const Json& j, AssetRef<X>& out, ParseContext& ctx, const std::string& path) {
    if (j.is_null()) {
        out = AssetRef<X>();
        return true;
    }
    if (!j.is_string()) {
        ctx.Error(path, "expected an asset key string, got " + Describe(j) + "; the reference stays empty");
        return false;
    }
    const std::string key = j.get<std::string>();
    Assets* a = ctx.assets();
    if (!a || key.empty()) {
        out = AssetRef<X>(key);  // nothing to load it with now: it loads on first use
        return true;
    }
    if (!a->Has(key)) {
        ctx.Error(path, "no asset has the key \"" + key + "\"; the reference stays empty");
        return false;
    }
    if constexpr (std::is_same_v<X, Template>) {
        // While templates compile, a referenced template is loaded once they are done (it may place the one
        // being compiled without that being a cycle); a template that refers to itself loads on first use.
        if (a->IsCompiling(key)) {
            out = AssetRef<X>(key);
            return true;
        }
        if (a->IsCompilingAny()) {
            a->PreloadTemplateLater(key);
            out = AssetRef<X>(key);
            return true;
        }
    }
    auto asset = a->template Load<X>(key);
    if (!asset) {
        ctx.Error(path, "the asset \"" + key + "\" could not be loaded; the reference stays empty");
        return false;
    }
    out = AssetRef<X>(key, std::move(asset));
    return true;
}

template <class T>
bool ReadPlain(const Json& j, T& out, ParseContext& ctx, const std::string& path) {
    if constexpr (std::is_same_v<T, bool>) {
        return ReadBool(j, out, ctx, path);
    } else if constexpr (std::is_integral_v<T>) {
        int64_t s = 0;
        uint64_t u = 0;
        if (!ReadInteger(j, static_cast<int64_t>(std::numeric_limits<T>::min()),
                         static_cast<uint64_t>(std::numeric_limits<T>::max()), s, u, ctx, path))
            return false;
        out = std::is_signed_v<T> ? static_cast<T>(s) : static_cast<T>(u);
        return true;
    } else if constexpr (std::is_floating_point_v<T>) {
        double d = 0;
        if (!ReadNumber(j, d, ctx, path)) return false;
        if (!(std::fabs(d) <= static_cast<double>(std::numeric_limits<T>::max()))) {
            ctx.Error(path,
                      "the number " + Describe(j) + " is too large for this field; the default is kept");
            return false;
        }
        out = static_cast<T>(d);
        return true;
    } else if constexpr (std::is_same_v<T, std::string>) {
        return ReadString(j, out, ctx, path);
    } else if constexpr (std::is_enum_v<T>) {
        const EnumTable* table = ctx.registry().FindEnum(typeid(T));
        if (j.is_number_integer()) {
            out = static_cast<T>(j.get<int64_t>());
            return true;
        }
        if (j.is_string() && table)
            for (auto& [n, v] : table->values)
                if (n == j.get<std::string>()) {
                    out = static_cast<T>(v);
                    return true;
                }
        ctx.Error(path, "expected " + (table ? EnumNames(*table) : std::string("a number")) + ", got " +
                            Describe(j) + "; the default is kept");
        return false;
    } else if constexpr (std::is_same_v<T, Vec2> || std::is_same_v<T, Vec3> || std::is_same_v<T, Vec4>) {
        return ReadVector(j, static_cast<int>(T::length()), &out[0], ctx, path);
    } else if constexpr (std::is_same_v<T, Quat>) {
        return ReadQuat(j, out, ctx, path);
    } else if constexpr (std::is_same_v<T, Color>) {
        return ReadColor(j, out, ctx, path);
    } else if constexpr (std::is_same_v<T, AnimationCurve>) {
        return ReadCurve(j, out, ctx, path);
    } else if constexpr (std::is_same_v<T, Gradient>) {
        return ReadGradient(j, out, ctx, path);
    } else if constexpr (std::is_same_v<T, LayerMask>) {
        return ReadLayerMask(j, out, ctx, path);
    } else if constexpr (AssetRefOf<T>::value) {
        return ReadAssetRef(j, out, ctx, path);
    } else if constexpr (VectorOf<T>::value) {
        if (!j.is_array()) {
            ctx.Error(path, "expected a list, got " + Describe(j) + "; the default is kept");
            return false;
        }
        T v;
        v.resize(j.size());
        // A bad element keeps its default; the list keeps its length so indexes still match the data.
        for (size_t i = 0; i < j.size(); ++i) ReadPlain(j[i], v[i], ctx, path + "/" + std::to_string(i));
        out = std::move(v);
        return true;
    } else if constexpr (MapOf<T>::value) {
        if (!j.is_object()) {
            ctx.Error(path,
                      "expected an object of named entries, got " + Describe(j) + "; the default is kept");
            return false;
        }
        T m;
        for (auto it = j.begin(); it != j.end(); ++it) {
            typename MapOf<T>::Elem e{};
            if (ReadPlain(it.value(), e, ctx, path + "/" + PathKey(it.key()))) m[it.key()] = std::move(e);
        }
        out = std::move(m);
        return true;
    } else {
        static_assert(IsPlain<T>(), "not a plain value type");
        return false;
    }
}

// One error line for a reference whose target has no component of the field's type.
void ReportRefMismatch(const RefSlot& slot);

template <class X>
X* ResolveRef(const RefSlot& slot, const ApplyContext& a) {
    if (slot.node < 0 || static_cast<size_t>(slot.node) >= a.count) return nullptr;
    GameObject* g = a.nodes[slot.node];
    if constexpr (std::is_same_v<std::remove_cv_t<X>, GameObject>) {
        return g;
    } else if constexpr (std::is_same_v<std::remove_cv_t<X>, Transform>) {
        return &g->transform();
    } else {
        X* found = nullptr;
        const auto& comps = g->components();
        if (slot.componentIndex >= 0) {
            if (static_cast<size_t>(slot.componentIndex) < comps.size())
                found = dynamic_cast<X*>(comps[static_cast<size_t>(slot.componentIndex)].get());
        } else {
            for (auto& c : comps)
                if ((found = dynamic_cast<X*>(c.get()))) break;
        }
        if (!found && !slot.reported) {
            slot.reported = true;
            ReportRefMismatch(slot);
        }
        return found;
    }
}

template <class X>
std::shared_ptr<RefSlot> ReadRef(const Json& j, ParseContext& ctx, const std::string& path, bool& isNull) {
    isNull = j.is_null();
    if (isNull) return nullptr;
    if (!ctx.allowsObjectRefs()) {
        ctx.Error(path, "references to objects are only allowed inside templates; the reference stays empty");
        return nullptr;
    }
    auto ref = j.is_object() ? j.find("ref") : j.end();
    if (!j.is_object() || ref == j.end() || !ref->is_string()) {
        ctx.Error(path, "expected a reference {\"ref\": \"Child/Path\"}, got " + Describe(j) +
                            "; the reference stays empty");
        return nullptr;
    }
    std::string component;
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (it.key() == "ref") continue;
        if (it.key() == "component" && it.value().is_string()) {
            component = it.value().get<std::string>();
            continue;
        }
        ctx.Error(path + "/" + PathKey(it.key()), "unknown reference member; it is ignored");
    }
    return ctx.AddRef(ref->get<std::string>(), std::move(component), path);
}

template <class T>
Setter<T> Compile(const Json& j, ParseContext& ctx, const std::string& path) {
    if constexpr (IsPlain<T>()) {
        T v{};
        if (!ReadPlain(j, v, ctx, path)) return {};
        return [v = std::move(v)](T& out, const ApplyContext&) { out = v; };
    } else if constexpr (WeakRefOf<T>::value || std::is_pointer_v<T>) {
        using X = typename RefTarget<T>::Type;
        bool isNull = false;
        auto slot = ReadRef<X>(j, ctx, path, isNull);
        if (isNull) return [](T& out, const ApplyContext&) { out = nullptr; };
        if (!slot) return {};
        return [slot = std::shared_ptr<const RefSlot>(std::move(slot))](T& out, const ApplyContext& a) {
            out = ResolveRef<X>(*slot, a);
        };
    } else if constexpr (VectorOf<T>::value) {
        using E = typename VectorOf<T>::Elem;
        if (!j.is_array()) {
            ctx.Error(path, "expected a list, got " + Describe(j) + "; the default is kept");
            return {};
        }
        std::vector<Setter<E>> elems;
        for (size_t i = 0; i < j.size(); ++i)
            elems.push_back(Compile<E>(j[i], ctx, path + "/" + std::to_string(i)));
        return [elems = std::move(elems)](T& out, const ApplyContext& a) {
            out.clear();
            out.resize(elems.size());
            for (size_t i = 0; i < elems.size(); ++i)
                if (elems[i]) elems[i](out[i], a);
        };
    } else if constexpr (MapOf<T>::value) {
        using E = typename MapOf<T>::Elem;
        if (!j.is_object()) {
            ctx.Error(path,
                      "expected an object of named entries, got " + Describe(j) + "; the default is kept");
            return {};
        }
        std::vector<std::pair<std::string, Setter<E>>> entries;
        for (auto it = j.begin(); it != j.end(); ++it)
            if (auto s = Compile<E>(it.value(), ctx, path + "/" + PathKey(it.key())))
                entries.emplace_back(it.key(), std::move(s));
        return [entries = std::move(entries)](T& out, const ApplyContext& a) {
            out.clear();
            for (auto& [k, s] : entries) s(out[k], a);
        };
    } else {
        static_assert(
            std::is_class_v<T> && std::is_default_constructible_v<T>,
            "this field type cannot be read from data: register it as a Record or use a supported type");
        const RecordType* record = ctx.registry().FindRecord(typeid(T));
        if (!record) {
            ctx.Error(path, std::string("the field's record type is not registered (") + typeid(T).name() +
                                "); the default is kept");
            return {};
        }
        if (!j.is_object()) {
            ctx.Error(path,
                      "expected a " + record->name + " object, got " + Describe(j) + "; the default is kept");
            return {};
        }
        auto setters = record->CompileFields(j, ctx, path);
        return [setters = std::move(setters)](T& out, const ApplyContext& a) {
            for (auto& s : setters) s(&out, a);
        };
    }
}

}  // namespace assets_detail

template <class T>
template <class M, class B>
FieldBinder<T>& FieldBinder<T>::Field(std::string name, M B::*member) {
    static_assert(std::is_base_of_v<B, T> || std::is_same_v<B, T>, "the member must belong to T or a base");
    static_assert(!std::is_function_v<M>, "Field binds data members, not functions");
    info_->fields[std::move(name)].compile = [member](const Json& j, ParseContext& ctx,
                                                      const std::string& path) -> ObjectSetter {
        assets_detail::Setter<M> s = assets_detail::Compile<M>(j, ctx, path);
        if (!s) return {};
        return [member, s = std::move(s)](void* object, const ApplyContext& a) {
            s(static_cast<T*>(object)->*member, a);
        };
    };
    return *this;
}

template <class T>
template <class M, class B>
FieldBinder<T>& FieldBinder<T>::Field(std::string name, M B::*member, FieldRange range) {
    static_assert(std::is_arithmetic_v<M> && !std::is_same_v<M, bool>, "a range bounds a numeric field");
    Field(name, member);
    FieldBinding& binding = info_->fields[name];
    binding.compile = [plain = std::move(binding.compile), range](const Json& j, ParseContext& ctx,
                                                                  const std::string& path) -> ObjectSetter {
        if (j.is_number() && !(j.get<double>() >= range.min && j.get<double>() <= range.max)) {
            ctx.Error(path, fmt::format("{} is outside {} to {}; the default is kept",
                                        assets_detail::Describe(j), range.min, range.max));
            return {};
        }
        return plain(j, ctx, path);
    };
    return *this;
}

template <class E>
E& TypeRegistry::Entry(std::map<std::string, std::unique_ptr<E>, std::less<>>& byName,
                       std::unordered_map<std::type_index, E*>& byType, std::string name,
                       std::type_index type) {
    auto& slot = byName[name];
    if (!slot) slot = std::make_unique<E>();
    // Entries are reused in place so that compiled templates holding a pointer to one stay valid.
    if (slot->type != type && slot->type != std::type_index(typeid(void))) byType.erase(slot->type);
    slot->name = std::move(name);
    slot->type = type;
    slot->fields.clear();
    byType[type] = slot.get();
    return *slot;
}

}  // namespace eng
