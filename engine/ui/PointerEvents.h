#pragma once
// Pointer events as the canvas delivers them to widgets, and the roles a component takes to receive them.
//
// The UiSystem finds, for a press, the topmost raycast graphic under the pointer and walks up from it to the
// first enabled component with the role (down/up/click and drag are looked up separately, so a button inside
// a scroll view gets the click and the scroll view the drag). A press belongs to the component that took it
// until release; once the pointer has moved past the drag threshold the drag target begins dragging and, if
// it differs from the press target, the press is cancelled (up without click). Positions are screen pixels
// (top-left origin, y down). Main thread only.
#include "engine/core/Math.h"

namespace eng {

struct PointerEventData {
    Vec2 position{0.0f};       // current screen position
    Vec2 delta{0.0f};          // since the previous pointer event
    Vec2 pressPosition{0.0f};  // where the press began
    bool dragging = false;
};

class IPointerDownHandler {
public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};

class IPointerUpHandler {
public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};

class IPointerClickHandler {
public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};

class IDragHandler {
public:
    virtual ~IDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& /*e*/) {}
    virtual void OnDrag(const PointerEventData& e) = 0;
    virtual void OnEndDrag(const PointerEventData& /*e*/) {}
};

}  // namespace eng
