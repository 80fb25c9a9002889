#pragma once
// The frozen, blurred picture of the level behind a screen (the pause menu, the fail screen): each time its
// object is shown, the main camera renders the level once into a small target (the screen's size divided by
// `downscale`), the picture is blurred (ParallelGaussianBlur, `sigma` pixels at that size) and drawn by the
// image on this object, under the screen's own dim. The class-wide switch `blurOn` (the --no-blur-backdrop
// option) turns it off; without graphics (headless runs) nothing is drawn and the image
// stays hidden, so the screen looks as it always did. Main thread only.
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace eng {
class UiImage;
}

class UIBlurredBackdrop : public eng::Component {
public:
    eng::WeakRef<eng::UiImage> image;
    int downscale = 4;
    float sigma = 6.0f;

    static inline bool blurOn = true;

    // Whether the last capture drew the level (false headless or when switched off).
    bool shown() const { return shown_; }

    void OnEnable() override;
    // Takes the picture now (OnEnable calls it).
    void Capture();

private:
    bool shown_ = false;
};
