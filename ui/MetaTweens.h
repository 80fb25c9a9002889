#pragma once
// Small tween helpers shared by the shop and meta-game screens: fades of images, labels and canvas groups,
// and scale/rotation moves, all on real time and linked to the animated object so they die with it. Each
// returns an empty handle for a missing target. Main thread only.
#include "engine/core/Math.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Selectable.h"

namespace meta_tweens {

eng::TweenHandle Fade(eng::Graphic* graphic, float alpha, float duration);
eng::TweenHandle Fade(eng::CanvasGroup* group, float alpha, float duration);
eng::TweenHandle Scale(eng::Transform* t, float scale, float duration);
eng::TweenHandle Scale(eng::Transform* t, eng::Vec3 scale, float duration);
void SetAlpha(eng::Graphic* graphic, float alpha);
void SetScale(eng::Transform* t, float scale);
// Kills every tween aimed at the object's transform, graphics and groups.
void Kill(eng::GameObject* object);
// Sets a group's alpha and whether it takes input (interactable and blocking raycasts together).
void SetGroup(eng::CanvasGroup* group, float alpha, bool interactable);
// Turns `t` about `axis` by a full turn every `secondsPerTurn`, forever (linear, real time).
eng::TweenHandle SpinForever(eng::Transform* t, float secondsPerTurn,
                             eng::Vec3 axis = eng::Vec3{0.0f, 1.0f, 0.0f});
// A "no thanks" button: pressable or not, and the alpha of its label and picture.
void SetButtonLook(eng::Button* button, bool interactable, float alpha);
void FadeButton(eng::Button* button, float alpha, float duration);

}  // namespace meta_tweens
