#pragma once
// A value slider: pressing or dragging sets the value from the pointer's place along the track.
//
// The track is the parent rectangle of the handle (or of the fill when there is no handle, or the slider's
// own rectangle). The fill rectangle is stretched from the start of the track to the value and the handle is
// anchored at it. onValueChanged is raised when the value really changes. Setting `value` directly is
// picked up (clamped, visuals moved, no event) on the next frame. Fields are plain data. Main thread only.
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"

namespace eng {

class Slider : public Selectable, public IDragHandler {
public:
    enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };

    float minValue = 0.0f;
    float maxValue = 1.0f;
    bool wholeNumbers = false;
    float value = 0.0f;
    Direction direction = Direction::LeftToRight;
    WeakRef<RectTransform> fillRect;
    WeakRef<RectTransform> handleRect;
    Event<float> onValueChanged;

    void SetValue(float v, bool notify = true);
    float normalizedValue() const;
    void SetNormalizedValue(float t, bool notify = true);

    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void Start() override;
    void Update() override;
    // Moves the fill and handle to the current value.
    void UpdateVisuals();

private:
    float Clamped(float v) const;
    void SetFromPointer(Vec2 screen);
    float shown_ = -1e30f;
};

}  // namespace eng
