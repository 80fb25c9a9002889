/*
 * Restarts the staggered pop-in of a page's slots each time it is enabled.
 */
#include "ui/UIShopPage.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "ui/MetaTweens.h"
#include "ui/UIShopSlot.h"

void UIShopPage::OnEnable() {
    int i = 0;
    for (auto& ref : slots) {
        UIShopSlot* slot = ref.get();
        if (!slot) continue;
        eng::Transform& t = slot->transform();
        eng::Tween::Kill(&t);
        t.SetLocalScale(eng::Vec3{0.0f});
        meta_tweens::Scale(&t, 1.0f, 0.45f)
            .SetEase(eng::Ease::OutBack)
            .SetDelay(0.05f * static_cast<float>(i));
        // Counted only for slots that exist, so a missing one leaves no gap in the stagger.
        ++i;
    }
}
