#pragma once
// The in-level gun shop as the shop stage's kiosk sees it: whether it can be shown now. The gun shop screen
// implements it; the kiosk finds it in the scene (World::FindObjectOfType<IGunShop>). Main thread only.

class IGunShop {
public:
    virtual ~IGunShop() = default;
    virtual bool IsAvailable() const = 0;

protected:
    IGunShop() = default;
    IGunShop(const IGunShop&) = default;
    IGunShop& operator=(const IGunShop&) = default;
};
