/*
 * Makes a wearable mesh follow another skeleton by replacing its bone references with the target's
 * bones of the same name, on start when autoEquip is set or whenever Equip is called.
 */
#include "characters/Equipmentizer.h"

#include <string>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"

void Equipmentizer::Start() {
    if (autoEquip) Equip(autoTarget.get());
}

void Equipmentizer::Equip(eng::SkinnedMeshRenderer* target) {
    auto* own = GetComponent<eng::SkinnedMeshRenderer>();
    if (!own || !target) {
        eng::log::Warning("Equipmentizer on \"{}\": {}; the wear keeps its bones", gameObject().name(),
                          own ? "no target skeleton to equip onto" : "no skinned mesh on this object");
        return;
    }
    std::unordered_map<std::string, eng::Transform*> byName;
    // If two target bones share a name, the later one in the list wins.
    for (const auto& bone : target->bones)
        if (eng::Transform* t = bone.get()) byName[t->gameObject().name()] = t;
    // The new list keeps the size and order of the old one, because the mesh's skin weights refer
    // to bones by index; an unmatched slot stays empty rather than shifting the others.
    std::vector<eng::WeakRef<eng::Transform>> bound(own->bones.size());
    for (size_t i = 0; i < own->bones.size(); ++i) {
        const eng::Transform* mine = own->bones[i].get();
        const std::string name = mine ? mine->gameObject().name() : std::string();
        if (auto it = byName.find(name); mine && it != byName.end())
            bound[i] = it->second;
        else
            eng::log::Warning("Unable to map bone \"{}\" to target skeleton.", name);
    }
    own->bones = std::move(bound);
}
