#pragma once
// The skin shop as the gunner and the idle stage see it: the skin selected in a shop category and the event
// raised when the player selects one. The shop screen implements it; gameplay finds it in the scene
// (World::FindObjectOfType<ISkinShop>), so it never names the screen above it.
//
// The shop's categories: 0 holds the weapons, 1 the characters (they are not ISkinType's numbers). Lifetime:
// the shop lives with the game scene; the skins it hands out too. Main thread only.
#include "engine/core/Event.h"

class ISkin;

class ISkinShop {
public:
    virtual ~ISkinShop() = default;

    // Raised with the chosen skin and its category each time one is selected (also for each category's saved
    // selection when the shop loads).
    virtual eng::Event<ISkin*, int>& itemSelectedEvent() = 0;
    // The skin of the category's selected slot, or null.
    virtual ISkin* GetSelectedSkin(int category) const = 0;

protected:
    ISkinShop() = default;
    ISkinShop(const ISkinShop&) = default;
    ISkinShop& operator=(const ISkinShop&) = default;
};
