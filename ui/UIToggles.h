#pragma once
// UIToggles: a row of tabs of which one is on. Each tab has an active and an inactive look (two objects);
// SwitchToggle(i) shows tab i's active look and every other tab's inactive one, then raises OnSwitch(i).
// Attention markers (a dot on a tab with news) bob 5 units up and grow by a tenth, back and forth forever,
// on real time. The widget switches to tab 0 when it is first shown. Main thread only.
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/RectTransform.h"

class UIToggles : public eng::Component {
public:
    std::vector<eng::WeakRef<eng::GameObject>> activeToggle;
    std::vector<eng::WeakRef<eng::GameObject>> notActiveToggle;
    int current = 0;
    eng::Event<int> OnSwitch;
    std::vector<eng::WeakRef<eng::RectTransform>> togglesNotifications;

    void SwitchToggle(int index);

    void Start() override;
};
