#pragma once
// One row of the timers list: the timer's icon, name and time left ("mm:ss") or count ("LVL n/total").
// Main thread only.
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

class UICounterManager;
struct CounterData;

class UICounter : public eng::Component {
public:
    eng::WeakRef<eng::UiImage> timerIcon;
    eng::WeakRef<eng::UiImage> timerBackground;
    eng::WeakRef<eng::Text> timerNameText;
    eng::WeakRef<eng::Text> timerTimeText;

    CounterData* timerData() const { return timerData_; }
    void FillTimer(CounterData* data);
    // The text of a value: "LVL value/total" for manual timers, else minutes and seconds "mm:ss".
    static std::string FormatValue(const CounterData& data, float value);
    void Refresh(float value);

    static UICounter* CreateRow(eng::World& world, eng::RectTransform* parent);

    // Forgets the entry (its manager is going away or has finished it).
    void Detach() { timerData_ = nullptr; }

    void OnDestroy() override;

private:
    CounterData* timerData_ = nullptr;
};
