/*
 * Turns an element's anchors, pivot and size fields into a local rectangle and a local-to-screen
 * matrix, then answers corner, bounds and hit queries from those two. Resolve stores both, parent
 * before child, since a child's matrix builds on its parent's. The query methods read the stored
 * values, so a field changed after Resolve does not show in them until the next one. parts() is a
 * separate cache of the components on the same object.
 */
#include "engine/ui/RectTransform.h"

#include <algorithm>
#include <cmath>

#include <glm/mat3x3.hpp>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/Mask.h"
#include "engine/ui/WorldAnchor.h"

namespace eng {

void RectTransform::SetOffsetMin(Vec2 v) {
    const Vec2 d = v - offsetMin();
    sizeDelta -= d;
    anchoredPosition += d * (Vec2{1.0f} - pivot);
}

void RectTransform::SetOffsetMax(Vec2 v) {
    const Vec2 d = v - offsetMax();
    sizeDelta += d;
    anchoredPosition += d * pivot;
}

void RectTransform::StretchToParent(float left, float bottom, float right, float top) {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    // Both offsets are zero from here, so the two setters below produce exactly the insets. Left
    // 10 and right 20 end as sizeDelta.x = -30, a width of 170 in a parent 200 wide.
    anchoredPosition = {0, 0};
    sizeDelta = {0, 0};
    SetOffsetMin({left, bottom});
    SetOffsetMax({-right, -top});
}

void RectTransform::SetFixed(Vec2 anchor, Vec2 size, Vec2 position, Vec2 pivotAt) {
    anchorMin = anchorMax = anchor;
    sizeDelta = size;
    anchoredPosition = position;
    pivot = pivotAt;
}

// The pivot's point lies the pivot's fraction of the way between the anchors, so a stretched
// element with pivot 0.5 and no offset sits at its parent's centre.
Vec2 RectTransform::PivotIn(const UiRect& parentRect) const {
    const Vec2 ps = parentRect.size();
    return parentRect.min() + anchorMin * ps + anchoredPosition + (anchorMax - anchorMin) * ps * pivot;
}

void RectTransform::Resolve(const UiRect& parentRect, const glm::mat3& parentToScreen, float canvasScale) {
    const Vec2 size = SizeIn(parentRect.size());
    // The origin is the pivot: size 100 x 40 with pivot 0.5 gives x and y from (-50, -20).
    rect_ = {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
    const Vec2 at = PivotIn(parentRect);
    const Transform& t = transform();
    const Vec3 s = t.localScale();
    // Only the turn about the screen normal applies to a flat rectangle. Most elements are not turned at all.
    const Quat& q = t.localRotation();
    float c = 1.0f, sn = 0.0f;
    if (q.x != 0.0f || q.y != 0.0f || q.z != 0.0f) {
        // A pure z turn is read straight from the quaternion, which holds the half angle, hence
        // the factor 2.
        const float angle =
            q.x == 0.0f && q.y == 0.0f ? 2.0f * std::atan2(q.z, q.w) : glm::radians(ToEuler(q).z);
        c = std::cos(angle);
        sn = std::sin(angle);
    }
    // Column-major: local (x, y, 1) -> parent (x, y, 1).
    glm::mat3 local(1.0f);
    local[0] = {c * s.x, sn * s.x, 0.0f};
    local[1] = {-sn * s.y, c * s.y, 0.0f};
    local[2] = {at.x, at.y, 1.0f};
    toScreen_ = parentToScreen * local;
    canvasScale_ = canvasScale;
    laidOut_ = true;
}

Vec2 RectTransform::LocalToScreen(Vec2 local) const {
    const glm::vec3 p = toScreen_ * glm::vec3(local, 1.0f);
    return {p.x, p.y};
}

void RectTransform::GetWorldCorners(Vec2 out[4]) const {
    out[0] = LocalToScreen({rect_.xMin(), rect_.yMin()});
    out[1] = LocalToScreen({rect_.xMin(), rect_.yMax()});
    out[2] = LocalToScreen({rect_.xMax(), rect_.yMax()});
    out[3] = LocalToScreen({rect_.xMax(), rect_.yMin()});
}

ClipRectF RectTransform::ScreenBounds() const {
    Vec2 c[4];
    GetWorldCorners(c);
    // Corner order says nothing about the extremes once the flip or a turn is applied, so all four
    // are compared.
    Vec2 lo = c[0], hi = c[0];
    for (const Vec2& p : c) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

bool RectTransform::ScreenToLocal(Vec2 screen, Vec2& local) const {
    if (!laidOut_) return false;
    const float det = glm::determinant(toScreen_);
    // A zero scale on either axis makes the matrix singular; local is then left unwritten.
    if (std::abs(det) < 1e-12f) return false;
    const glm::vec3 p = glm::inverse(toScreen_) * glm::vec3(screen, 1.0f);
    local = {p.x, p.y};
    return true;
}

bool RectTransform::ContainsScreenPoint(Vec2 screen) const {
    Vec2 local;
    // The short circuit matters: local holds no value when ScreenToLocal fails.
    return ScreenToLocal(screen, local) && rect_.Contains(local);
}

const UiParts& RectTransform::parts() {
    const auto& comps = gameObject().components();
    size_t sig = comps.size() * 0x9E3779B97F4A7C15ull;
    // A component destroyed at once stays in the list until the end of the frame: its liveness counts too.
    for (const auto& c : comps)
        sig = (sig ^ (reinterpret_cast<size_t>(c.get()) + (c->alive() ? 0u : 1u))) * 0x100000001B3ull;
    // A signature of 0 is also the unfilled state, so it never counts as a hit.
    if (sig == parts_.signature && sig != 0) return parts_;
    parts_ = {};
    parts_.signature = sig;
    for (const auto& cp : comps) {
        Component* c = cp.get();
        if (c == this || !c->alive()) continue;
        if (auto* g = dynamic_cast<Graphic*>(c)) {
            // Graphics beyond kMaxGraphics are left out; for the other kinds the first live
            // component wins.
            if (parts_.graphicCount < UiParts::kMaxGraphics) parts_.graphics[parts_.graphicCount++] = g;
        } else if (auto* cg = dynamic_cast<CanvasGroup*>(c)) {
            if (!parts_.canvasGroup) parts_.canvasGroup = cg;
        } else if (auto* lg = dynamic_cast<LayoutGroup*>(c)) {
            if (!parts_.group) parts_.group = lg;
        } else if (auto* f = dynamic_cast<ContentSizeFitter*>(c)) {
            if (!parts_.fitter) parts_.fitter = f;
        } else if (auto* le = dynamic_cast<LayoutElement*>(c)) {
            if (!parts_.layoutElement) parts_.layoutElement = le;
        } else if (auto* m = dynamic_cast<Mask*>(c)) {
            if (!parts_.mask) parts_.mask = m;
        } else if (auto* rm = dynamic_cast<RectMask2D*>(c)) {
            if (!parts_.rectMask) parts_.rectMask = rm;
        } else if (auto* fx = dynamic_cast<Shadow*>(c)) {
            if (!parts_.effect) parts_.effect = fx;
        } else if (auto* wa = dynamic_cast<WorldAnchor*>(c)) {
            if (!parts_.worldAnchor) parts_.worldAnchor = wa;
        }
    }
    return parts_;
}

RectTransform* CreateUiObject(World& world, const std::string& name, RectTransform* parent) {
    GameObject* g = world.CreateGameObject(name, parent ? &parent->transform() : nullptr);
    return g->AddComponent<RectTransform>();
}

}  // namespace eng
