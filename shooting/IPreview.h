#pragma once
// Implemented by preview objects (wear previews, the player's own preview objects): the shop's preview
// handler dresses a character preview with wear pieces and passes animation messages ("emotion",
// "emotion_instant", "get") to them. Main thread only.
#include <string>

#include "shooting/ISkin.h"

namespace eng {
class GameObject;
}

class IPreview {
public:
    virtual ~IPreview() = default;
    // Dresses `target` (the character preview) with the wear piece `skin`.
    virtual void SetWearPreview(ISkin* skin, eng::GameObject* target) = 0;
    virtual void SendCustomMessage(const std::string& message) = 0;

protected:
    IPreview() = default;
    IPreview(const IPreview&) = default;
    IPreview& operator=(const IPreview&) = default;
};
