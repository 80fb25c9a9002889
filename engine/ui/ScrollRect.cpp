/*
 * Moves a content rectangle inside a view in response to drags, inertia, page glides and direct
 * calls. Each of these works out a step and hands it to Move, which applies it, clamps the result
 * and raises the event. OnDrag moves the content at once, while Update either samples the drag
 * speed, advances a glide or runs the inertia, in that order of priority. The page methods all
 * measure along the one axis that pageAxis picks.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Time.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace eng {

RectTransform* ScrollRect::View() const {
    if (RectTransform* v = viewport.get()) return v;
    return GetComponent<RectTransform>();
}

bool ScrollRect::GetBounds(Bounds& b) const {
    RectTransform* c = content.get();
    RectTransform* v = View();
    if (!c || !v) return false;
    b.view = v->rect();
    const Vec2 pivot = c->PivotIn(b.view);
    const Vec2 size = c->SizeIn(b.view.size());
    // The minimum corner is the pivot point less the pivot's share of the size. A pivot of (0.5,
    // 1) at (50, 100) with size 200 x 400 gives a corner at (-50, -300).
    b.content = {pivot.x - c->pivot.x * size.x, pivot.y - c->pivot.y * size.y, size.x, size.y};
    return true;
}

Vec2 ScrollRect::ClampOffset(const Bounds& b) const {
    if (movementType == MovementType::Unrestricted) return {0, 0};
    // Each offset is the legal position minus the present one, so zero means in range. For a view
    // spanning 0 to 100 and a content 300 wide at x = 20, the legal range is -200 to 0 and the
    // offset is -20. The size tests also keep the lower bound of std::clamp below the upper.
    Vec2 off{0, 0};
    // Horizontal: a narrow content keeps its left edge at the view's; otherwise no gap at either side.
    if (b.content.width <= b.view.width)
        off.x = b.view.xMin() - b.content.xMin();
    else
        off.x =
            std::clamp(b.content.xMin(), b.view.xMax() - b.content.width, b.view.xMin()) - b.content.xMin();
    // Vertical: a short content keeps its top edge at the view's.
    if (b.content.height <= b.view.height)
        off.y = b.view.yMax() - b.content.yMax();
    else
        off.y =
            std::clamp(b.content.yMin(), b.view.yMax() - b.content.height, b.view.yMin()) - b.content.yMin();
    return off;
}

void ScrollRect::Move(Vec2 delta) {
    RectTransform* c = content.get();
    if (!c) return;
    if (!horizontal) delta.x = 0;
    if (!vertical) delta.y = 0;
    const Vec2 before = c->anchoredPosition;
    c->anchoredPosition += delta;
    // Bounds are taken after the step, so the offset corrects the new position. A correction on an
    // axis means its edge was reached, and the speed there is dropped.
    Bounds b;
    if (GetBounds(b)) {
        const Vec2 off = ClampOffset(b);
        if (horizontal) c->anchoredPosition.x += off.x;
        if (vertical) c->anchoredPosition.y += off.y;
        if (off.x != 0) velocity_.x = 0;
        if (off.y != 0) velocity_.y = 0;
    }
    // Pushing against an edge that puts the content back exactly where it was raises no event.
    if (c->anchoredPosition != before) onValueChanged.Raise(normalizedPosition());
}

Vec2 ScrollRect::normalizedPosition() const {
    Bounds b;
    if (!GetBounds(b)) return {0, 0};
    // An axis whose content fits has nothing to scroll and reports its left or top end. With a
    // view 100 wide and a content 300 wide whose left edge is 50 outside, x is 50 / 200 = 0.25.
    Vec2 n{0, 1};
    if (b.content.width > b.view.width)
        n.x = (b.view.xMin() - b.content.xMin()) / (b.content.width - b.view.width);
    if (b.content.height > b.view.height)
        n.y = (b.view.yMin() - b.content.yMin()) / (b.content.height - b.view.height);
    return n;
}

void ScrollRect::SetNormalizedPosition(Vec2 p) {
    Bounds b;
    if (!GetBounds(b)) return;
    // Inverts normalizedPosition: the wanted content edge minus the current one is the step. Axes
    // whose content fits get no step, and Move clamps values outside 0 to 1 when the movement is
    // Clamped.
    Vec2 d{0, 0};
    if (b.content.width > b.view.width)
        d.x = (b.view.xMin() - p.x * (b.content.width - b.view.width)) - b.content.xMin();
    if (b.content.height > b.view.height)
        d.y = (b.view.yMin() - p.y * (b.content.height - b.view.height)) - b.content.yMin();
    Move(d);
}

int ScrollRect::pageCount() const {
    Bounds b;
    if (!GetBounds(b)) return 1;
    const int a = pageAxis();
    const float page = b.view.size()[a];
    if (page <= 0) return 1;
    // Rounds to the nearest count: a content of 250 on a page of 100 gives 3, one of 240 gives 2.
    return std::max(1, static_cast<int>(std::lround(b.content.size()[a] / page)));
}

int ScrollRect::currentPage() const {
    Bounds b;
    if (!GetBounds(b)) return 0;
    const int a = pageAxis();
    const float page = b.view.size()[a];
    if (page <= 0) return 0;
    // Vertical pages count from the top, so the distance is taken between the top edges and grows
    // as the content moves up.
    const float scrolled = a == 0 ? b.view.xMin() - b.content.xMin() : b.content.yMax() - b.view.yMax();
    return std::clamp(static_cast<int>(std::lround(scrolled / page)), 0, pageCount() - 1);
}

Vec2 ScrollRect::PageTarget(int page) const {
    RectTransform* c = content.get();
    Bounds b;
    if (!c || !GetBounds(b)) return {0, 0};
    const int a = pageAxis();
    const float pageSize = b.view.size()[a];
    // With a 100 wide view at 0 and a 250 wide content also at 0, page 2 asks for a shift of -200.
    // The clamp below adds 50 back, so the view ends flush with the content's right edge at -150.
    Vec2 target = c->anchoredPosition;
    if (a == 0)
        target.x += (b.view.xMin() - static_cast<float>(page) * pageSize) - b.content.xMin();
    else
        target.y += (b.view.yMax() + static_cast<float>(page) * pageSize) - b.content.yMax();
    // The last page may be shorter than the view: stay inside the range.
    Bounds moved = b;
    moved.content.x += target.x - c->anchoredPosition.x;
    moved.content.y += target.y - c->anchoredPosition.y;
    const Vec2 off = ClampOffset(moved);
    target[a] += off[a];
    return target;
}

void ScrollRect::GoToPage(int page, bool animate) {
    RectTransform* c = content.get();
    if (!c) return;
    page = std::clamp(page, 0, pageCount() - 1);
    // Old speed must go, or inertia would resume once the glide has ended.
    velocity_ = {0, 0};
    const Vec2 target = PageTarget(page);
    // A zero duration has to take this path, because Update divides by snapDuration.
    if (!animate || snapDuration <= 0) {
        snapping_ = false;
        Move(target - c->anchoredPosition);
        return;
    }
    snapping_ = true;
    snapFrom_ = c->anchoredPosition;
    snapTo_ = target;
    snapTime_ = 0;
}

void ScrollRect::OnBeginDrag(const PointerEventData&) {
    dragging_ = true;
    snapping_ = false;
    velocity_ = {0, 0};
    lastStep_ = {0, 0};
    // Remembered before the content moves, so a flick that has already crossed half a page still
    // advances by one page only.
    pageAtDragStart_ = currentPage();
    // Starts the speed samples here instead of at the end of an earlier drag.
    if (RectTransform* c = content.get()) prevPosition_ = c->anchoredPosition;
}

void ScrollRect::OnDrag(const PointerEventData& e) {
    RectTransform* c = content.get();
    if (!c || !dragging_) return;
    const float scale = std::max(1e-6f, c->canvasScale());
    // Screen y runs down, canvas y up.
    const Vec2 step = Vec2{e.delta.x, -e.delta.y} / scale;
    // Kept before clamping, so a flick against an edge still counts as one.
    lastStep_ = step;
    Move(step);
}

void ScrollRect::OnEndDrag(const PointerEventData&) {
    dragging_ = false;
    // Without paging, velocity_ is left as it is for Update to glide on with.
    if (!snapToPages) return;
    const int a = pageAxis();
    const float step = lastStep_[a];
    int target = currentPage();
    if (std::abs(step) > flickThreshold) {
        // Content pulled left (or up) brings the next page in.
        const bool next = a == 0 ? step < 0 : step > 0;
        // May be one past either end; GoToPage clamps it.
        target = pageAtDragStart_ + (next ? 1 : -1);
    }
    GoToPage(target, true);
}

void ScrollRect::Update() {
    RectTransform* c = content.get();
    if (!c) return;
    const float dt = world().time().unscaledDeltaTime();
    if (dragging_) {
        if (dt > 0) {
            const Vec2 v = (c->anchoredPosition - prevPosition_) / dt;
            // Smooths the speed over several frames: at 60 frames a second each sample weighs
            // about a sixth, and from 0.1 s per frame it replaces the old value.
            velocity_ = glm::mix(velocity_, v, std::min(1.0f, dt * 10.0f));
        }
        prevPosition_ = c->anchoredPosition;
        return;
    }
    if (snapping_) {
        snapTime_ += dt;
        const float t = std::clamp(snapTime_ / snapDuration, 0.0f, 1.0f);
        const float ease = 1.0f - (1.0f - t) * (1.0f - t) * (1.0f - t);  // cubic ease-out
        // The step is measured from the present position, so rounding errors do not add up over
        // the glide. Halfway through the time, ease is already 0.875.
        Move(glm::mix(snapFrom_, snapTo_, ease) - c->anchoredPosition);
        if (t >= 1.0f) snapping_ = false;
        return;
    }
    if (inertia && dt > 0 && glm::length(velocity_) > 1.0f) {
        // Raising the rate to dt makes the decay independent of the frame rate: at 0.135, a speed
        // of 1000 falls to 135 after one second, however many frames that took.
        velocity_ *= std::pow(decelerationRate, dt);
        Move(velocity_ * dt);
    } else {
        velocity_ = {0, 0};
    }
}

}  // namespace eng
