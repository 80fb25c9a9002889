#pragma once
// A category tab of the skin shop: a button with the category's title in its normal look, and an active look
// (another panel with the same title) shown in the button's place while the category is open. A tab of a
// category still to come reads "Soon", does nothing and keeps its normal look. Main thread only.
#include <array>
#include <functional>
#include <string>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"

class UIShopTab : public eng::Component {
public:
    eng::WeakRef<eng::GameObject> activeTab;
    eng::WeakRef<eng::Button> button;
    std::array<eng::WeakRef<eng::Text>, 2> tabTitles;  // the normal and the active look's labels

    // Both labels read `title`; a press on the button runs `buttonEvent` (and only it).
    void LoadTab(const std::string& title, std::function<void()> buttonEvent);
    // The active look shown and the button hidden (true), or the reverse.
    void SetTab(bool enabled);

private:
    eng::Connection click_;
};
