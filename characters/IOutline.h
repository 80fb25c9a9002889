#pragma once
// Anything that can show a highlight outline: characters, trap activators, explosives. The path drawing
// switches it on for whatever the drawn path touches; turns end switch it off. Main thread only.
class IOutline {
public:
    virtual ~IOutline() = default;

    bool outlineEnabled = false;  // whether the outline is currently shown

    virtual void SetOutline(bool state) = 0;
};
