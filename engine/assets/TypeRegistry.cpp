/*
 * Looks up registered types and turns a JSON object's members into setters for one type.
 * CompileFields matches each key with a field binding, whose compile function reads the value
 * once; the setters it returns are run later on objects of that type. The Find functions return
 * pointers to entries the registry owns, or null when nothing is registered.
 */
#include "engine/assets/TypeRegistry.h"

#include "engine/core/Log.h"

namespace eng {

TypeRegistry& TypeRegistry::Shared() {
    static TypeRegistry registry;
    return registry;
}

std::vector<ObjectSetter> TypeInfo::CompileFields(const Json& object, ParseContext& ctx,
                                                  const std::string& path,
                                                  std::initializer_list<std::string_view> reserved) const {
    std::vector<ObjectSetter> out;
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool skip = false;
        for (std::string_view r : reserved) skip = skip || it.key() == r;
        if (skip) continue;
        const std::string sub = path + "/" + assets_detail::PathKey(it.key());
        auto f = fields.find(it.key());
        if (f == fields.end()) {
            // A misspelled key costs only its own value; the loop goes on with the other members.
            ctx.Error(sub, name + " has no field \"" + it.key() + "\"; the value is ignored");
            continue;
        }
        // An empty setter means the value was bad, so it is left out and the object keeps what the
        // field already holds.
        if (ObjectSetter s = f->second.compile(it.value(), ctx, sub)) out.push_back(std::move(s));
    }
    return out;
}

// The map's std::less<> comparator lets a string_view be looked up without building a std::string.
const ComponentType* TypeRegistry::FindComponent(std::string_view name) const {
    auto it = components_.find(name);
    return it == components_.end() ? nullptr : it->second.get();
}
const ComponentType* TypeRegistry::FindComponent(std::type_index type) const {
    auto it = componentsByType_.find(type);
    return it == componentsByType_.end() ? nullptr : it->second;
}
const AssetType* TypeRegistry::FindAsset(std::string_view name) const {
    auto it = assets_.find(name);
    return it == assets_.end() ? nullptr : it->second.get();
}
const AssetType* TypeRegistry::FindAsset(std::type_index type) const {
    auto it = assetsByType_.find(type);
    return it == assetsByType_.end() ? nullptr : it->second;
}
const RecordType* TypeRegistry::FindRecord(std::type_index type) const {
    auto it = recordsByType_.find(type);
    return it == recordsByType_.end() ? nullptr : it->second;
}
const EnumTable* TypeRegistry::FindEnum(std::type_index type) const {
    auto it = enums_.find(type);
    // Points into the map itself; unordered_map elements keep their address when it rehashes.
    return it == enums_.end() ? nullptr : &it->second;
}

namespace assets_detail {

std::string EnumNames(const EnumTable& t) {
    std::string s = "one of";
    // Names "Mix" and "Repeat" give: one of "Mix", "Repeat" or a number.
    for (size_t i = 0; i < t.values.size(); ++i) s += (i ? ", \"" : " \"") + t.values[i].first + "\"";
    return s + " or a number";
}

// Runs while an instance is being built, when no ParseContext is at hand, so it logs directly.
// ResolveRef sets slot.reported first, which limits this to one line per slot however many
// instances are made.
void ReportRefMismatch(const RefSlot& slot) {
    log::Error(
        "{}: the object \"{}\" has no component of the type this field holds; the reference stays empty",
        slot.where, slot.path);
}

}  // namespace assets_detail
}  // namespace eng
