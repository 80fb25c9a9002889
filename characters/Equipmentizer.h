#pragma once
// Equipmentizer: binds a wearable skinned mesh (a hat, a vest) to the bones of another skeleton by bone name,
// so it follows that body's animation. Bones the target lacks stay empty, with one log line each.
//
// PutOn dresses a body with a wear piece, whichever kind it is: a skinned piece with its own Equipmentizer is
// re-bound to the body's skeleton; a rigid piece (a cap, sunglasses: a model whose root is authored at the
// centre of a 1.8 m gunner's head) is parented to the body's head bone and sized to the body's height and
// head. A mask given with it is set as "_AlphaTex" on the body renderer's own material instances (with the
// lit shader's ALPHA_MASK variant on), so only this body hides the parts the garment covers. Main thread
// only.
#include <string>

#include "engine/render/Image.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace eng {
class GameObject;
class SkinnedMeshRenderer;
}  // namespace eng

class Equipmentizer : public eng::Component {
public:
    bool autoEquip = false;
    eng::WeakRef<eng::SkinnedMeshRenderer> autoTarget;

    // Rebinds this object's skinned mesh to the bones of `target` with the same names (the root bone stays).
    void Equip(eng::SkinnedMeshRenderer* target);

    void Start() override;

    // Dresses `body` (an object with a HumanoidBody or a skinned renderer in its tree) with `wear`. False,
    // with one log line, when the body has nothing to wear it on; the wear is then left where it was.
    // The lit shader's variant that cuts away what "_AlphaTex" marks transparent.
    static constexpr const char* kAlphaMaskKeyword = "ALPHA_MASK";
    static bool PutOn(eng::GameObject& wear, eng::GameObject& body, const eng::ImagePtr& mask = nullptr);
    // The body's skinned renderer (the HumanoidBody's body, else the first in its tree); null: none.
    static eng::SkinnedMeshRenderer* BodyRendererOf(eng::GameObject& body);
    // The mask picture of a wear piece by resource key (empty key or missing file: null, the file logged).
    static eng::ImagePtr LoadMask(const std::string& key);
};
