#pragma once
// Popups: short-lived floating texts and icons over the interface or the world, run by Core::UIPopups.
//
// A popup kind is a component implementing IPopup. The manager keeps one template of each kind (an inactive
// object in the scene); every request makes a live copy, runs it with a DefaultPopupData and forgets it
// once it begins to close. All a popup's animation times derive from data.duration.
#include <functional>
#include <optional>
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "engine/ui/Sprite.h"

namespace eng {
class GameObject;
class Transform;
}  // namespace eng

// Marker of the data a popup can be run with.
class IPopupData {
public:
    virtual ~IPopupData() = default;
};

// Passed by copy.
struct DefaultPopupData : IPopupData {
    float duration = 1.0f;  // seconds of the popup's life
    std::string text;       // the text shown (the prefix of the count for CountIconPopup)
    float value = 0.0f;     // added to the running count (CountIconPopup)
    float size = 0.0f;      // text: font size; IconPopup: uniform local scale; 0 keeps the template's
    int animationType = 0;  // 0 float upwards, 1 punch the scale, other: no motion
    eng::Color color = eng::Color::White();
    eng::WeakRef<eng::Transform> parent;  // IconPopup: the new parent
    std::optional<eng::Vec3> anchoredPosition;
    std::optional<eng::Vec3> worldPosition;  // when present, the popup is placed over this world point
    eng::SpritePtr icon;
    std::function<void()> onPopupEvent;
};

class IPopup {
public:
    virtual ~IPopup() = default;
    virtual eng::GameObject* GetPopup() = 0;
    virtual void ProceedPopup(DefaultPopupData data) = 0;
    virtual void ClosePopup() = 0;
    // Read and write.
    virtual DefaultPopupData& data() = 0;
    virtual std::function<void()>& onClose() = 0;
};
