#pragma once
// A row of progress points with an optional slider and percentage text (a tutorial road, a chapter bar).
// Initialize lays out the row; ProgressToNext completes the current point and, 1 s of real time later,
// makes the next one current. Animations on real time. Main thread only.
#include <vector>

#include "engine/scene/Object.h"
#include "engine/tween/TweenHandle.h"
#include "engine/ui/Sprite.h"
#include "ui/UIScreen.h"

namespace eng {
class Slider;
class Text;
class UiImage;
}  // namespace eng

class UIProgress : public UIScreen {
public:
    struct ProgressPoint {
        eng::WeakRef<eng::UiImage> progressPoint;
        eng::WeakRef<eng::UiImage> progressPointIcon;  // optional
    };

    std::vector<ProgressPoint> points;
    eng::SpritePtr currentSprite;
    eng::SpritePtr completeSprite;
    eng::SpritePtr completeIcon;
    float completeScale = 1.0f;
    bool currentPointFadeAnimation = true;
    eng::WeakRef<eng::Slider> progressSlider;
    eng::WeakRef<eng::Text> progressText;
    // The last completed point (index), -1 when none.
    int currentPoint = -1;
    int currentProgress = 0;
    int maxPoints = 0;

    void Initialize(int progress, int totalPoints, const std::vector<eng::SpritePtr>* icons = nullptr);
    void ProgressToNext(bool withSlider);
    float CurrentProgress() const;

private:
    void MakeCurrent(int index, float blinkTo, float blinkTime, float holderScale);
    void StopPoint(int index);
    void SetSliderText(float value);
    std::vector<eng::TweenHandle> pointTweens_;
    eng::TweenHandle slider_, next_;
};
