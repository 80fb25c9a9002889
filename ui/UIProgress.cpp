/*
 * Shows progress along a row of points, with an optional slider and percentage text. Initialize
 * puts the whole row into the state for a given progress at once; ProgressToNext then animates one
 * step from there, finishing the current point and making the next one current a second later.
 * Both use StopPoint to end a point's endless blink and MakeCurrent to start one. The handles
 * next_ and slider_ keep the delayed step and the slider's slide, so that Initialize can cancel
 * them before it rebuilds the row.
 */
#include "ui/UIProgress.h"

#include <cmath>
#include <string>

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "ui/UiTweens.h"

namespace {
// A point's holder: the object above its image (the row's slot).
eng::Transform* Holder(eng::UiImage* point) {
    if (!point) return nullptr;
    eng::Transform* parent = point->transform().parent();
    // An image with no parent stands as its own holder, so the result is null only for a null
    // point.
    return parent ? parent : &point->transform();
}
}  // namespace

float UIProgress::CurrentProgress() const {
    // With no points the progress is 0, which avoids a division by zero; 2 of 5 gives 0.4.
    return maxPoints > 0 ? static_cast<float>(currentProgress) / static_cast<float>(maxPoints) : 0.0f;
}

void UIProgress::SetSliderText(float value) {
    // Rounded to the nearest whole percent: 0.4 reads "40%" and 2 of 3 reads "67%".
    if (eng::Text* t = progressText.get())
        t->text = std::to_string(static_cast<int>(std::lround(value * 100.0f))) + "%";
}

void UIProgress::StopPoint(int index) {
    if (index < 0 || index >= static_cast<int>(points.size())) return;
    eng::UiImage* p = points[static_cast<size_t>(index)].progressPoint.get();
    if (!p) return;
    // The blink loops forever, so it has to be killed. The alpha stays wherever the blink had
    // brought it; callers that need a certain alpha set it themselves.
    eng::Tween::Kill(p);
    if (eng::Transform* h = Holder(p)) {
        eng::Tween::Kill(h);
        h->SetLocalScale(eng::Vec3{1.0f});
    }
    p->transform().SetLocalScale(eng::Vec3{1.0f});
}

void UIProgress::MakeCurrent(int index, float blinkTo, float blinkTime, float holderScale) {
    if (index < 0 || index >= static_cast<int>(points.size())) return;
    eng::UiImage* p = points[static_cast<size_t>(index)].progressPoint.get();
    if (!p) return;
    if (currentSprite) p->sprite = currentSprite;
    // The blink swings between the alpha the point has now and blinkTo, so the two must differ.
    // Initialize passes 0 for a point it has just made white; ProgressToNext passes 1 for one that
    // Initialize left transparent.
    if (currentPointFadeAnimation)
        ui_tweens::FadeGraphic(*p, blinkTo, blinkTime)
            .SetLoops(-1, eng::LoopType::Yoyo)
            .SetEase(blinkTo == 0.0f ? eng::Ease::Linear : eng::Ease::InOutSine);
    if (eng::Transform* h = Holder(p))
        ui_tweens::ScaleTo(*h, holderScale, 0.6f).SetEase(eng::Ease::InOutSine);
}

void UIProgress::Initialize(int progress, int totalPoints, const std::vector<eng::SpritePtr>* icons) {
    // A step still waiting from ProgressToNext would otherwise mark a point as current in the row
    // built below.
    next_.Kill();
    slider_.Kill();
    // Every point is first made transparent and hidden, also those past totalPoints, since an
    // earlier row may have been longer.
    for (size_t i = 0; i < points.size(); ++i) {
        StopPoint(static_cast<int>(i));
        eng::UiImage* p = points[i].progressPoint.get();
        if (!p) continue;
        p->color = eng::Color{1.0f, 1.0f, 1.0f, 0.0f};
        if (eng::Transform* h = Holder(p)) h->gameObject().SetActive(false);
        if (eng::UiImage* icon = points[i].progressPointIcon.get())
            icon->transform().SetLocalScale(eng::Vec3{1.0f});
    }
    maxPoints = totalPoints;
    // Bounded by both counts: asking for more points than the row has shows just those there are.
    for (int i = 0; i < totalPoints && i < static_cast<int>(points.size()); ++i) {
        ProgressPoint& pt = points[static_cast<size_t>(i)];
        if (eng::Transform* h = Holder(pt.progressPoint.get())) h->gameObject().SetActive(true);
        if (icons && i < static_cast<int>(icons->size()))
            if (eng::UiImage* icon = pt.progressPointIcon.get())
                icon->sprite = (*icons)[static_cast<size_t>(i)];
    }
    if (currentPoint >= 0 && currentPoint < static_cast<int>(points.size())) {
        StopPoint(currentPoint);
        if (eng::UiImage* p = points[static_cast<size_t>(currentPoint)].progressPoint.get();
            p && completeSprite)
            p->sprite = completeSprite;
    }
    // Takes in the current point as well. With progress 2, points 0, 1 and 2 turn white, but only
    // icons 0 and 1 get the finished look.
    for (int i = 0; i <= progress && i < static_cast<int>(points.size()); ++i) {
        ProgressPoint& pt = points[static_cast<size_t>(i)];
        if (eng::UiImage* p = pt.progressPoint.get()) p->color = eng::Color::White();
        if (i < progress)
            if (eng::UiImage* icon = pt.progressPointIcon.get(); icon && icon->sprite) {
                if (completeIcon) icon->sprite = completeIcon;
                icon->transform().SetLocalScale(eng::Vec3{completeScale});
            }
    }
    // Comes after the loop, because the blink to 0 needs the white set there as its other end.
    MakeCurrent(progress, 0.0f, 1.2f, 1.35f);
    currentProgress = progress;
    const float v = CurrentProgress();
    if (eng::Slider* s = progressSlider.get()) s->value = v;
    SetSliderText(v);
}

void UIProgress::ProgressToNext(bool withSlider) {
    const int index = currentProgress;
    if (index >= 0 && index < static_cast<int>(points.size())) {
        StopPoint(index);
        ProgressPoint& pt = points[static_cast<size_t>(index)];
        if (eng::UiImage* p = pt.progressPoint.get()) {
            if (completeSprite) p->sprite = completeSprite;
            // The finished sprite starts transparent and fades in, whatever alpha the stopped
            // blink had left.
            p->color = eng::Color{1.0f, 1.0f, 1.0f, 0.0f};
            ui_tweens::FadeGraphic(*p, 1.0f, 0.15f);
        }
        if (eng::UiImage* icon = pt.progressPointIcon.get(); icon && icon->sprite) {
            eng::UiImage* ic = icon;
            // The icon is swapped at scale 0, where the change can't be seen. Shrinking 0.35 s,
            // waiting 0.4 s and growing 0.35 s make 1.1 s in all.
            ui_tweens::ScaleTo(ic->transform(), 0.0f, 0.35f).OnComplete([this, ic] {
                if (completeIcon) ic->sprite = completeIcon;
                ui_tweens::ScaleTo(ic->transform(), completeScale, 0.35f).SetDelay(0.4f);
            });
        }
    }
    const int following = index + 1;
    // After the last point there is no next one to mark; the step still counts, and progress
    // reaches maxPoints.
    if (following < maxPoints && following < static_cast<int>(points.size()))
        next_ =
            ui_tweens::Delay(*this, 1.0f, [this, following] { MakeCurrent(following, 1.0f, 0.6f, 1.1f); });
    currentPoint = index;
    // Must come before the slider part, whose target is read from the new count.
    ++currentProgress;
    if (withSlider)
        if (eng::Slider* s = progressSlider.get()) {
            const float target = CurrentProgress();
            // The slider moves at half its range a second on average: from 0.4 to 0.6 takes 0.4 s.
            const float duration = std::abs(target - s->value) / 0.5f;
            // Two slides at once would both write the value. The new one starts from what the
            // slider shows now, so a quick second step goes on without a jump.
            slider_.Kill();
            slider_ = eng::Tween::To([s] { return s->value; },
                                     [this, s](float v) {
                                         // The text follows the slider's moving value, so the
                                         // percentage counts up along with the bar.
                                         s->value = v;
                                         SetSliderText(v);
                                     },
                                     target, duration)
                          .SetEase(eng::Ease::InOutSine)
                          .SetLink(gameObject())
                          .SetIgnoreTimeScale();
        }
}
