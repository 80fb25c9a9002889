/*
 * Keeps one tab of a row lit and animates the attention markers. Start selects tab 0, which also
 * raises OnSwitch.
 */
#include "ui/UIToggles.h"

#include <algorithm>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tween.h"
#include "ui/MetaTweens.h"

void UIToggles::Start() {
    SwitchToggle(0);
    for (auto& ref : togglesNotifications) {
        eng::RectTransform* marker = ref.get();
        if (!marker) continue;
        // The 5 is the end value of y, not an offset: a marker resting at 0 bobs between 0 and 5.
        // The link ends the tween with its marker, whose raw pointer it holds.
        eng::Tween::To([marker] { return marker->anchoredPosition.y; },
                       [marker](float v) { marker->anchoredPosition.y = v; }, 5.0f, 0.3f)
            .SetLoops(-1, eng::LoopType::Yoyo)
            .SetIgnoreTimeScale()
            .SetLink(marker->gameObject());
        meta_tweens::Scale(&marker->transform(), 1.1f, 0.3f).SetLoops(-1, eng::LoopType::Yoyo);
    }
}

void UIToggles::SwitchToggle(int index) {
    current = index;
    // The two lists may differ in length, so each access is checked on its own.
    const size_t n = std::max(activeToggle.size(), notActiveToggle.size());
    for (size_t i = 0; i < n; ++i) {
        if (i < activeToggle.size())
            if (eng::GameObject* on = activeToggle[i].get()) on->SetActive(false);
        if (i < notActiveToggle.size())
            if (eng::GameObject* off = notActiveToggle[i].get()) off->SetActive(true);
    }
    // An index outside the lists leaves all tabs off, yet is still stored and raised.
    if (index >= 0 && static_cast<size_t>(index) < n) {
        if (static_cast<size_t>(index) < activeToggle.size())
            if (eng::GameObject* on = activeToggle[static_cast<size_t>(index)].get()) on->SetActive(true);
        if (static_cast<size_t>(index) < notActiveToggle.size())
            if (eng::GameObject* off = notActiveToggle[static_cast<size_t>(index)].get())
                off->SetActive(false);
    }
    OnSwitch.Raise(index);
}
