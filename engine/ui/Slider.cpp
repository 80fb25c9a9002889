/*
 * Maps a number in a range to the anchors of a fill and a handle, and a pointer position back to
 * the number. Pointer input becomes a fraction of the track, then a value, and ends in SetValue,
 * which clamps, stores, redraws and notifies in that order. shown_ holds the value last drawn,
 * which is how Update notices a direct write to the field.
 */
#include "engine/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/GameObject.h"

namespace eng {

float Slider::Clamped(float v) const {
    // The range may run backwards, and std::clamp needs its bounds in order.
    const float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
    v = std::clamp(v, lo, hi);
    return wholeNumbers ? std::round(v) : v;
}

float Slider::normalizedValue() const {
    if (maxValue == minValue) return 0.0f;
    // Also holds for a backward range: from 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
    return std::clamp((value - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetValue(float v, bool notify) {
    v = Clamped(v);
    const bool changed = v != value;
    value = v;
    // Runs even when the value is unchanged, so a call also picks up a new range or direction. It
    // comes before the event, so handlers find the visuals up to date.
    UpdateVisuals();
    if (changed && notify) onValueChanged.Raise(value);
}

void Slider::SetNormalizedValue(float t, bool notify) {
    SetValue(minValue + (maxValue - minValue) * t, notify);
}

void Slider::UpdateVisuals() {
    const float t = normalizedValue();
    const bool reverse = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
    const int axis = direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
    if (RectTransform* f = fillRect.get()) {
        // Both anchors are reset first, so nothing remains from an earlier direction. At t = 0.3,
        // RightToLeft fills from 0.7 to 1.
        f->anchorMin = {0, 0};
        f->anchorMax = {1, 1};
        if (reverse)
            f->anchorMin[axis] = 1.0f - t;
        else
            f->anchorMax[axis] = t;
    }
    if (RectTransform* h = handleRect.get()) {
        // Equal anchors pin the handle to a point along the track, while 0 and 1 stretch it
        // across.
        h->anchorMin[axis] = h->anchorMax[axis] = reverse ? 1.0f - t : t;
        h->anchorMin[1 - axis] = 0.0f;
        h->anchorMax[1 - axis] = 1.0f;
        h->anchoredPosition[axis] = 0.0f;
    }
    shown_ = value;
}

void Slider::SetFromPointer(Vec2 screen) {
    RectTransform* track = nullptr;
    if (RectTransform* h = handleRect.get(); h && h->transform().parent())
        track = h->transform().parent()->gameObject().GetComponent<RectTransform>();
    else if (RectTransform* f = fillRect.get(); f && f->transform().parent())
        track = f->transform().parent()->gameObject().GetComponent<RectTransform>();
    if (!track) track = GetComponent<RectTransform>();
    Vec2 local;
    // A pointer that cannot be mapped to the track leaves the value as it is.
    if (!track || !track->ScreenToLocal(screen, local)) return;
    const UiRect& r = track->rect();
    const int axis = direction == Direction::LeftToRight || direction == Direction::RightToLeft ? 0 : 1;
    const float len = axis == 0 ? r.width : r.height;
    if (len <= 0) return;
    // On a track from -100 to 100, a local 50 gives 0.75, or 0.25 once reversed.
    float t = std::clamp((local[axis] - r.min()[axis]) / len, 0.0f, 1.0f);
    if (direction == Direction::RightToLeft || direction == Direction::TopToBottom) t = 1.0f - t;
    SetNormalizedValue(t);
}

void Slider::OnPointerDown(const PointerEventData& e) {
    // The base goes first, so pressed() is already true when value handlers run.
    Selectable::OnPointerDown(e);
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::OnDrag(const PointerEventData& e) {
    if (IsInteractable()) SetFromPointer(e.position);
}

void Slider::Start() {
    // Brings the initial value into range and places the visuals without raising an event.
    SetValue(value, false);
}

void Slider::Update() {
    Selectable::Update();
    // SetValue stores the clamped result in both value and shown_, so one direct write is handled
    // once.
    if (value != shown_) SetValue(value, false);
}

}  // namespace eng
