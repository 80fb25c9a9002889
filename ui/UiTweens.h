#pragma once
// Small tween shortcuts for interface elements (canvas-group alpha, graphic alpha, anchored position), in
// the manner of the transform shortcuts: each is linked to the element's object, so it dies with it, and
// targets the element, so TweenManager::Kill(element) stops it. Real time by default: interface motion keeps
// its pace in slow motion; pass `realTime` false for game time. Main thread only.
#include <functional>

#include "engine/core/Math.h"
#include "engine/tween/TweenHandle.h"

namespace eng {
class CanvasGroup;
class Component;
class Graphic;
class RectTransform;
class Transform;
}  // namespace eng

namespace ui_tweens {

eng::TweenHandle FadeGroup(eng::CanvasGroup& group, float to, float duration, bool realTime = true);
eng::TweenHandle FadeGraphic(eng::Graphic& graphic, float to, float duration, bool realTime = true);
eng::TweenHandle MoveAnchored(eng::RectTransform& rect, eng::Vec2 to, float duration, bool realTime = true);
eng::TweenHandle MoveAnchoredX(eng::RectTransform& rect, float x, float duration, bool realTime = true);
eng::TweenHandle ScaleTo(eng::Transform& t, eng::Vec3 to, float duration, bool realTime = true);
eng::TweenHandle ScaleTo(eng::Transform& t, float to, float duration, bool realTime = true);
// A delayed call linked to `owner` (it never fires once the owner is gone).
eng::TweenHandle Delay(const eng::Component& owner, float seconds, std::function<void()> fn,
                       bool realTime = true);

}  // namespace ui_tweens
