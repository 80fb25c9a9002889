#pragma once
// A burst of small pictures thrown up from a point of the interface that spin, fall under gravity and fade:
// the confetti and the smiles of the effects overlay. The engine's particle systems draw in the world,
// under the interface and only while the main camera is on (the win screen turns it off), so the overlay's
// bursts live on the canvas instead. Play creates `count` pieces as children; each lives `lifetime` seconds
// and is destroyed then. Real time throughout (a burst plays over a win screen or a paused game). Directions,
// speeds and spins come from the shared generator. Main thread only.
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"

namespace eng {
class RectTransform;
}

class UIParticleBurst : public eng::Component {
public:
    int count = 40;
    float lifetime = 1.6f;              // seconds
    eng::Vec2 pieceSize{28.0f, 16.0f};  // canvas units
    float minSpeed = 1100.0f;           // canvas units per second
    float maxSpeed = 1900.0f;
    float spreadDegrees = 30.0f;  // either side of straight up
    float gravity = 2600.0f;      // canvas units per second squared
    float maxSpin = 720.0f;       // degrees per second, either way
    // The pieces' picture by icon name ("star", "heart"…); empty: plain rectangles.
    std::string icon;
    // Pieces take the game's confetti colours at random; off: the picture's own colours.
    bool colorful = true;

    static constexpr int kMaxCount = 200;

    void Play();
    // Pieces in flight.
    int pieceCount() const { return static_cast<int>(pieces_.size()); }

    void Update() override;

private:
    struct Piece {
        eng::WeakRef<eng::RectTransform> rect;
        eng::Vec2 velocity{0.0f};
        float spin = 0.0f;
        float age = 0.0f;
    };
    std::vector<Piece> pieces_;
};
