/*
 * Builds short tweens that drive one property of an interface element: alpha, anchored position or
 * scale. The fades and moves pair a getter and setter over the live element and pass through Bind,
 * which gives the handle its target, link and clock. Scaling goes through the engine's transform
 * shortcut and a delay through its delayed call, so those two set the clock in their own way.
 */
#include "ui/UiTweens.h"

#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace ui_tweens {

namespace {
// The link matters because the tween lambdas hold raw pointers to the element. Callers return the
// result by value, so the handle is copied out before their local one ends.
eng::TweenHandle& Bind(eng::TweenHandle& h, const eng::Component& element, bool realTime) {
    h.SetTarget(&element).SetLink(element.gameObject()).SetIgnoreTimeScale(realTime);
    return h;
}
}  // namespace

eng::TweenHandle FadeGroup(eng::CanvasGroup& group, float to, float duration, bool realTime) {
    eng::CanvasGroup* g = &group;
    auto h = eng::Tween::To([g] { return g->alpha; }, [g](float a) { g->alpha = a; }, to, duration);
    return Bind(h, group, realTime);
}

eng::TweenHandle FadeGraphic(eng::Graphic& graphic, float to, float duration, bool realTime) {
    eng::Graphic* g = &graphic;
    auto h = eng::Tween::To([g] { return g->color.a; }, [g](float a) { g->color.a = a; }, to, duration);
    return Bind(h, graphic, realTime);
}

eng::TweenHandle MoveAnchored(eng::RectTransform& rect, eng::Vec2 to, float duration, bool realTime) {
    eng::RectTransform* r = &rect;
    auto h = eng::Tween::To([r] { return r->anchoredPosition; },
                            [r](eng::Vec2 p) { r->anchoredPosition = p; }, to, duration);
    return Bind(h, rect, realTime);
}

// Writes only x, so y stays free for layout code or another tween.
eng::TweenHandle MoveAnchoredX(eng::RectTransform& rect, float x, float duration, bool realTime) {
    eng::RectTransform* r = &rect;
    auto h = eng::Tween::To([r] { return r->anchoredPosition.x; },
                            [r](float v) { r->anchoredPosition.x = v; }, x, duration);
    return Bind(h, rect, realTime);
}

eng::TweenHandle ScaleTo(eng::Transform& t, eng::Vec3 to, float duration, bool realTime) {
    auto h = eng::DoScale(t, to, duration);
    h.SetIgnoreTimeScale(realTime);
    return h;
}

eng::TweenHandle ScaleTo(eng::Transform& t, float to, float duration, bool realTime) {
    return ScaleTo(t, eng::Vec3{to}, duration, realTime);
}

// Takes no target, only the link to the owner's object.
eng::TweenHandle Delay(const eng::Component& owner, float seconds, std::function<void()> fn, bool realTime) {
    auto h = eng::Tween::DelayedCall(seconds, std::move(fn), realTime);
    h.SetLink(owner.gameObject());
    return h;
}

}  // namespace ui_tweens
