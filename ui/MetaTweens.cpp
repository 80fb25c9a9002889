/*
 * Starts real-time tweens on alpha, scale and rotation, and sets the same values at once where no
 * motion is wanted. The immediate setters do not stop a tween that is already running, which would
 * go on writing its own values, so call Kill first when one may be active.
 */
#include "ui/MetaTweens.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"

namespace meta_tweens {

eng::TweenHandle Fade(eng::Graphic* graphic, float alpha, float duration) {
    if (!graphic) return {};
    // The tween's functions hold the graphic weakly, so a step after its destruction reads 0 and
    // writes nothing.
    eng::WeakRef<eng::Graphic> g(graphic);
    return eng::Tween::To([g] { return g ? g->color.a : 0.0f; },
                          [g](float a) {
                              if (g) g->color.a = a;
                          },
                          alpha, duration)
        .SetTarget(graphic)
        .SetLink(*graphic)
        .SetUpdate(eng::UpdateType::Real);
}

// Changes alpha only: a group faded to 0 keeps its input flags until SetGroup changes them.
eng::TweenHandle Fade(eng::CanvasGroup* group, float alpha, float duration) {
    if (!group) return {};
    eng::WeakRef<eng::CanvasGroup> g(group);
    return eng::Tween::To([g] { return g ? g->alpha : 0.0f; },
                          [g](float a) {
                              if (g) g->alpha = a;
                          },
                          alpha, duration)
        .SetTarget(group)
        .SetLink(*group)
        .SetUpdate(eng::UpdateType::Real);
}

eng::TweenHandle Scale(eng::Transform* t, float scale, float duration) {
    return Scale(t, eng::Vec3{scale}, duration);
}

eng::TweenHandle Scale(eng::Transform* t, eng::Vec3 scale, float duration) {
    if (!t) return {};
    return eng::DoScale(*t, scale, duration).SetUpdate(eng::UpdateType::Real);
}

void SetAlpha(eng::Graphic* graphic, float alpha) {
    if (graphic) graphic->color.a = alpha;
}

void SetScale(eng::Transform* t, float scale) {
    if (t) t->SetLocalScale(eng::Vec3{scale});
}

// Fades are aimed at the graphic or group itself, not at the transform, hence the walk over all
// components. Children are not visited, so a label on a child object needs its own call.
void Kill(eng::GameObject* object) {
    if (!object) return;
    eng::Tween::Kill(&object->transform());
    for (auto& c : object->components()) eng::Tween::Kill(c.get());
}

void SetGroup(eng::CanvasGroup* group, float alpha, bool interactable) {
    if (!group) return;
    group->alpha = alpha;
    group->interactable = interactable;
    group->blocksRaycasts = interactable;
}

// The axis is multiplied into Euler degrees, so its length counts: (0, 1, 0) makes one turn per
// loop, (0, 2, 0) two. A time of zero or less starts nothing.
eng::TweenHandle SpinForever(eng::Transform* t, float secondsPerTurn, eng::Vec3 axis) {
    if (!t || secondsPerTurn <= 0.0f) return {};
    // Relative and incremental together let each loop go on from where the last one ended.
    return eng::DoLocalRotate(*t, axis * 360.0f, secondsPerTurn, eng::RotateMode::FastBeyond360)
        .SetRelative(true)
        .SetEase(eng::Ease::Linear)
        .SetLoops(-1, eng::LoopType::Incremental)
        .SetUpdate(eng::UpdateType::Real);
}

void SetButtonLook(eng::Button* button, bool interactable, float alpha) {
    if (!button) return;
    button->interactable = interactable;
    if (auto* t = button->GetComponentInChildren<eng::Text>()) t->color.a = alpha;
    if (auto* img = button->GetComponent<eng::UiImage>()) img->color.a = alpha;
}

// Leaves interactable as it is; a button that should stop taking presses needs SetButtonLook as
// well.
void FadeButton(eng::Button* button, float alpha, float duration) {
    if (!button) return;
    if (auto* t = button->GetComponentInChildren<eng::Text>()) Fade(t, alpha, duration);
    if (auto* img = button->GetComponent<eng::UiImage>()) Fade(img, alpha, duration);
}

}  // namespace meta_tweens
