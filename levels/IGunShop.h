#pragma once
// The in-level gun shop as the shop stage's kiosk sees it: whether it can be shown now, showing it, and its
// close. The gun shop screen implements it; the kiosk finds it in the scene
// (World::FindObjectOfType<IGunShop>). Main thread only.
#include "engine/core/Event.h"

class IGunShop {
public:
    virtual ~IGunShop() = default;
    virtual bool IsAvailable() const = 0;
    // Shows the shop; false when it could not be shown after all (bought out meanwhile).
    virtual bool OpenShop() = 0;
    // Raised when the shop closes (a purchase or the no-thanks).
    virtual eng::Event<>& ShopClosed() = 0;

protected:
    IGunShop() = default;
    IGunShop(const IGunShop&) = default;
    IGunShop& operator=(const IGunShop&) = default;
};
