#pragma once
// Equipmentizer: binds a wearable skinned mesh (a hat, a vest) to the bones of another skeleton by bone name,
// so it follows that body's animation. Bones the target lacks stay empty, with one log line each. Main
// thread only.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace eng {
class SkinnedMeshRenderer;
}

class Equipmentizer : public eng::Component {
public:
    bool autoEquip = false;
    eng::WeakRef<eng::SkinnedMeshRenderer> autoTarget;

    // Rebinds this object's skinned mesh to the bones of `target` with the same names (the root bone stays).
    void Equip(eng::SkinnedMeshRenderer* target);

    void Start() override;
};
