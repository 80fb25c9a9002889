#pragma once
// The Slowshot brand mark drawn by code: a crosshair ring on a dark disc with a bullet leaving speed streaks
// through it, in the game's yellow and white. Painted once into a 256 × 256 image on first use and shared.
// Main thread only.
#include "engine/ui/Sprite.h"

class BrandLogo {
public:
    static constexpr int kSize = 256;
    static constexpr float kIrisHole = 0.65f;
    static eng::SpritePtr Sprite();
    static eng::SpritePtr Iris();
};
