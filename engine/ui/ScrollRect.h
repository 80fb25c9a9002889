#pragma once
// A scroll view: the content rectangle is dragged inside the viewport, glides on with inertia after release
// and stays inside the viewport's range (Clamped). With snapToPages the content settles on whole pages of the
// viewport's size along the scroll axis (horizontal if enabled, else vertical): a slow drag settles on the
// nearest page, a flick (a last pointer step longer than flickThreshold canvas units) moves one page from
// where the drag began. The glide to a page is an ease-out over snapDuration of real time.
//
// The content must be a direct child of the viewport (the viewport defaults to the scroll view's own
// rectangle). Positions are read from the fields and the last laid-out sizes, so a drag is seen at once
// without waiting for the next layout. onValueChanged gives normalizedPosition: x 0 = left edge shown,
// y 1 = top shown. Fields are plain data. Main thread only.
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/ui/PointerEvents.h"
#include "engine/ui/RectTransform.h"

namespace eng {

class ScrollRect : public Component, public IDragHandler {
public:
    enum class MovementType { Unrestricted, Clamped };

    WeakRef<RectTransform> content;
    WeakRef<RectTransform> viewport;
    bool horizontal = true;
    bool vertical = true;
    MovementType movementType = MovementType::Clamped;
    bool inertia = true;
    float decelerationRate = 0.135f;  // velocity kept after one second
    bool snapToPages = false;
    float snapDuration = 0.25f;
    float flickThreshold = 10.0f;
    Event<Vec2> onValueChanged;

    Vec2 normalizedPosition() const;
    void SetNormalizedPosition(Vec2 p);
    int pageCount() const;
    int currentPage() const;
    // Moves to a page (clamped); animated over snapDuration or at once.
    void GoToPage(int page, bool animate = true);
    Vec2 velocity() const { return velocity_; }
    void SetVelocity(Vec2 v) { velocity_ = v; }
    // Ends inertia and any page glide where the content is now.
    void StopMovement() {
        velocity_ = Vec2{0.0f};
        snapping_ = false;
    }
    bool dragging() const { return dragging_; }
    bool snapping() const { return snapping_; }

    void OnBeginDrag(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnEndDrag(const PointerEventData& e) override;
    void Update() override;

private:
    struct Bounds {
        UiRect view, content;  // both in the viewport's own space
    };
    RectTransform* View() const;
    bool GetBounds(Bounds& b) const;
    Vec2 ClampOffset(const Bounds& b) const;
    void Move(Vec2 delta);
    int pageAxis() const { return horizontal ? 0 : 1; }
    Vec2 PageTarget(int page) const;  // content anchoredPosition for a page

    bool dragging_ = false;
    bool snapping_ = false;
    Vec2 velocity_{0.0f};
    Vec2 lastStep_{0.0f};
    Vec2 prevPosition_{0.0f};
    int pageAtDragStart_ = 0;
    Vec2 snapFrom_{0.0f}, snapTo_{0.0f};
    float snapTime_ = 0;
};

}  // namespace eng
