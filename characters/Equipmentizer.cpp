/*
 * Ties a wearable to a body in one of two ways. PutOn looks up the body's renderer and head bone,
 * applies the mask, then either hands a skinned piece to Equip, which swaps its bone list for the
 * body's bones, or hangs a rigid piece on the head bone. Start runs the same rebinding on
 * autoTarget when autoEquip is set. Nothing is copied back from the wear, so the body's skeleton
 * alone drives the result.
 */
#include "characters/Equipmentizer.h"

#include <string>
#include <unordered_map>

#include "characters/HumanoidBody.h"
#include "characters/HumanoidBones.h"
#include "engine/core/Log.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderData.h"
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
    // The new list keeps the length and order of the old one, because the mesh's vertices address
    // bones by index. An unmatched bone leaves an empty entry instead of shifting those after it.
    std::vector<eng::WeakRef<eng::Transform>> bound(own->bones.size());
    for (size_t i = 0; i < own->bones.size(); ++i) {
        const eng::Transform* mine = own->bones[i].get();
        const std::string name = mine ? mine->gameObject().name() : std::string();
        // The test of `mine` keeps a missing bone, whose name is empty here, from matching a
        // target bone with an empty name.
        if (auto it = byName.find(name); mine && it != byName.end())
            bound[i] = it->second;
        else
            eng::log::Warning("Unable to map bone \"{}\" to target skeleton.", name);
    }
    own->bones = std::move(bound);
}

eng::SkinnedMeshRenderer* Equipmentizer::BodyRendererOf(eng::GameObject& body) {
    if (auto* humanoid = body.GetComponentInChildren<HumanoidBody>(true))
        if (eng::SkinnedMeshRenderer* r = humanoid->bodyRenderer()) return r;
    return body.GetComponentInChildren<eng::SkinnedMeshRenderer>(true);
}

eng::ImagePtr Equipmentizer::LoadMask(const std::string& key) {
    return key.empty() ? nullptr : eng::LoadTexture(key);
}

bool Equipmentizer::PutOn(eng::GameObject& wear, eng::GameObject& body, const eng::ImagePtr& mask) {
    eng::SkinnedMeshRenderer* bodyRenderer = BodyRendererOf(body);
    auto* humanoid = body.GetComponentInChildren<HumanoidBody>(true);
    eng::Transform* head = humanoid ? humanoid->Bone(humanoid::kHead) : nullptr;
    auto* own = wear.GetComponentInChildren<Equipmentizer>(true);
    const bool skinned = own && own->GetComponent<eng::SkinnedMeshRenderer>();
    // A skinned piece needs just the body's renderer, while a rigid one needs a head bone as well.
    // The test comes before the mask is set, so a refused wear leaves the body's materials
    // untouched.
    if (!bodyRenderer || (!skinned && !head)) {
        eng::log::Warning("Wear \"{}\" on \"{}\": the body has {}; it is not worn", wear.name(), body.name(),
                          bodyRenderer ? "no head bone" : "no skinned renderer");
        return false;
    }
    if (mask)
        for (const eng::MaterialPtr& m : bodyRenderer->materials()) {
            m->SetTexture("_AlphaTex", mask);
            m->EnableKeyword(kAlphaMaskKeyword);
        }
    if (skinned) {
        own->Equip(bodyRenderer);
        return true;
    }
    // `humanoid` cannot be null from here on: a piece that is not skinned got past the check above
    // because a head bone was found through it.
    const HumanoidStyle style = humanoid->ResolvedStyle();
    // A 1.62 m body with headSize 1.2 gives s = 0.9 and hs = 1.2, so the piece is scaled by 1.08
    // and raised 0.12 × 1.08 ≈ 0.13 above the head bone.
    const float s = style.height / 1.8f, hs = style.headSize;
    eng::Transform& t = wear.transform();
    t.SetParent(head, false);
    // The skull's centre above the head bone (HumanoidBuilder draws it there).
    t.SetLocalPosition(eng::Vec3{0.0f, 0.12f * s * hs, 0.005f * s});
    t.SetLocalRotation(eng::Quat{1.0f, 0.0f, 0.0f, 0.0f});
    t.SetLocalScale(eng::Vec3{s * hs});
    if (body.layer() != wear.layer()) wear.SetLayerRecursively(body.layer());
    return true;
}
