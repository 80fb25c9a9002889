#pragma once
// Small tween helpers shared by the shop and meta-game screens: fades of images, labels and canvas groups,
// and scale/rotation moves, all on real time and linked to the animated object so they die with it. Each
// returns an empty handle for a missing target. Main thread only.
#include "engine/core/Math.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace meta_tweens {

eng::TweenHandle Fade(eng::Graphic* graphic, float alpha, float duration);
eng::TweenHandle Fade(eng::CanvasGroup* group, float alpha, float duration);
eng::TweenHandle Scale(eng::Transform* t, float scale, float duration);
eng::TweenHandle Scale(eng::Transform* t, eng::Vec3 scale, float duration);
void SetAlpha(eng::Graphic* graphic, float alpha);
void SetScale(eng::Transform* t, float scale);
// Kills every tween aimed at the object's transform, graphics and groups.
void Kill(eng::GameObject* object);

}  // namespace meta_tweens
