#pragma once
// The in-level gun shop screen. Not built yet: the gun shop, its upgrades and offline earnings come later.
// Until then IsAvailable() answers false, so the shop stage's kiosk and the screens that would open it
// skip it. Main thread only.
#include "engine/scene/Component.h"
#include "levels/IGunShop.h"

class UIGameShop : public eng::Component, public IGunShop {
public:
    // Whether the gun shop can be shown: always false until it exists.
    bool IsAvailable() const override { return false; }
};
