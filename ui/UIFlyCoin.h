#pragma once
// Sends coins from a picture to the wallet display: they fly to the icon of its first currency entry (1 s),
// and after 0.85 s the main-currency amount counts to the wallet's over 1 s. Main thread only.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/UiImage.h"

class UIFlyCoin : public eng::Component {
public:
    eng::WeakRef<eng::UiImage> image;

    void FlyCoins(int coins);
};
