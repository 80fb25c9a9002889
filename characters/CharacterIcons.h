#pragma once
// The icons characters show above their heads (an enemy's fear and anger, a hostage's call for help), shown
// by the interface's popup manager as an icon popup that follows the character on screen.
//
// Icons are Database.sprites entries whose value names one of the engine's drawn icons (eng::IconFactory). A
// missing Database entry logs once per key and shows the popup without an icon. The characters sit below the
// interface: Show raises the class-wide onIconShown, which the popup manager subscribes to when it is
// created; with no popup manager in the scene (a test world, a scene without UI) nothing is shown and no
// sprite is looked up. Main thread only.
#include <string>

#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/ui/Sprite.h"

namespace eng {
class Transform;
}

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

    // Raised by Show with the request and its icon (null when the Database has none).
    static eng::Event<const Request&, const eng::SpritePtr&> onIconShown;

    static void Show(const Request& request);
    // How many icons were requested since the process started (diagnostics and tests).
    static int requestedCount() { return requested_; }
    // The same for one sprite key ("angry", "help", "wtf_2").
    static int requestedCount(const std::string& spriteKey);

private:
    static int requested_;
};
