#pragma once
// An on/off switch (sound, music, vibration settings). A click flips isOn and raises onValueChanged; the
// check graphic is shown only while on. Setting isOn directly is picked up on the next frame without an
// event; SetIsOn(value, false) changes it silently at once. Fields are plain data. Main thread only.
#include "engine/ui/Selectable.h"

namespace eng {

class ToggleGroup : public Component {
public:
    bool allowSwitchOff = false;
};

class Toggle : public Selectable, public IPointerClickHandler {
public:
    bool isOn = true;
    WeakRef<Graphic> graphic;  // the check mark
    WeakRef<ToggleGroup> group;
    Event<bool> onValueChanged;

    void SetIsOn(bool on, bool notify = true);
    void OnPointerClick(const PointerEventData& e) override;
    void Start() override;
    void Update() override;

private:
    void ShowGraphic();
    bool shown_ = false;
    bool shownValid_ = false;
};

}  // namespace eng
