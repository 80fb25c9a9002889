#pragma once
// SkinnedWearPreview: the shop's preview of a wear piece. Put on the root of a wear piece's preview template;
// the shop's preview handler calls SetWearPreview with the character preview it dresses. The piece goes on
// that character (Equipmentizer::PutOn: a skinned piece is bound to the character's skeleton, a rigid one
// follows its head), and the piece's body mask, when it has one, is set as "_AlphaTex" on the character
// preview's own material instances — never on the shared body materials, so the gunner in the level and
// every other character keep their look. A piece without a mask leaves the body's "_AlphaTex" as it was.
//
// SendCustomMessage knows "show" and "hide" (the piece's models on or off); other messages are for other
// previews and are ignored. Main thread only.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "shooting/IPreview.h"

class SkinnedWearPreview : public eng::Component, public IPreview {
public:
    void SetWearPreview(ISkin* skin, eng::GameObject* target) override;
    void SendCustomMessage(const std::string& methodName) override;

    // The character this piece was put on last (null: none yet, or it is gone).
    eng::GameObject* wornBy() const { return wornBy_.get(); }

private:
    eng::WeakRef<eng::GameObject> wornBy_;
};
