#pragma once
// The icons characters show above their heads (an enemy's fear and anger, a hostage's call for help), through
// the popup manager's IconPopup kind: an interface icon that follows the character on screen.
//
// Icons are Database.sprites entries whose value names one of the engine's drawn icons (eng::IconFactory). A
// missing Database entry logs once per key and shows the popup without an icon; no popup manager in the scene
// (a test world, a scene without UI) shows nothing. Main thread only.
#include <string>

#include "engine/core/Math.h"

namespace eng {
class Transform;
}

class IconPopup;

class CharacterIcons {
public:
    struct Request {
        std::string spriteKey;
        eng::Transform* parent = nullptr;
        eng::Vec3 worldPosition{0.0f};
        float size = 1.0f;
        float duration = 1.0f;
        int animationType = 1;
    };

    // The popup shown, or null when the scene has no popup manager (or no IconPopup template).
    static IconPopup* Show(const Request& request);
    // How many icons were requested since the process started (diagnostics and tests).
    static int requestedCount() { return requested_; }
    // The same for one sprite key ("angry", "help", "wtf_2").
    static int requestedCount(const std::string& spriteKey);

private:
    static int requested_;
};
