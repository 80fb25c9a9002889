/*
 * Dresses a preview character in this piece and turns the piece's models on or off on request.
 */
#include "effects/SkinnedWearPreview.h"

#include "characters/Equipmentizer.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "shooting/ISkin.h"

void SkinnedWearPreview::SetWearPreview(ISkin* skin, eng::GameObject* target) {
    if (!skin || !target) return;
    const eng::ImagePtr mask = Equipmentizer::LoadMask(skin->GetWearAlphaMask());
    // Remembered only when PutOn succeeds, so a failed attempt keeps the earlier wearer.
    if (Equipmentizer::PutOn(gameObject(), *target, mask)) wornBy_ = target;
}

void SkinnedWearPreview::SendCustomMessage(const std::string& methodName) {
    if (methodName != "show" && methodName != "hide") return;
    const bool show = methodName == "show";
    eng::Transform& t = transform();
    // Only direct children are switched; the root's own active flag stays untouched.
    for (int i = 0; i < t.childCount(); ++i) t.GetChild(i)->gameObject().SetActive(show);
}
