#include "engine/ui/Toggle.h"

#include <vector>

#include "engine/scene/World.h"

namespace eng {

void Toggle::SetIsOn(bool on, bool notify) {
    if (on == isOn) {
        ShowGraphic();
        return;
    }
    isOn = on;
    ShowGraphic();
    if (on && group) {
        // The others in the group go off (each raises its own change).
        ToggleGroup* g = group.get();
        for (Toggle* t : world().FindObjectsOfType<Toggle>(true))
            if (t != this && t->group.get() == g && t->isOn) t->SetIsOn(false, notify);
    }
    if (notify) onValueChanged.Raise(isOn);
}

void Toggle::OnPointerClick(const PointerEventData&) {
    if (!IsInteractable()) return;
    if (isOn && group && !group->allowSwitchOff) return;  // the chosen one of a group stays chosen
    SetIsOn(!isOn);
}

void Toggle::Start() {
    ShowGraphic();
}

void Toggle::Update() {
    Selectable::Update();
    if (!shownValid_ || shown_ != isOn) ShowGraphic();
}

void Toggle::ShowGraphic() {
    if (Graphic* g = graphic.get()) g->SetEnabled(isOn);
    shown_ = isOn;
    shownValid_ = true;
}

}  // namespace eng
