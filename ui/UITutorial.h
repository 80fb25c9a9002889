#pragma once
// The tutorial overlay: animated hand hints over the game, each started by one call and looping until
// HideAll.
//
// Hints: a pulsing caption (ShowTutorialText), a tapping finger (ClickAnimatation), a two-way swipe
// (SwipeAnimation), a one-way swipe with a caption (SwipeOneDirection), a figure-eight for steering the
// bullet (InfinityCursor) and a finger following a path through level points (ShowFingerPath). Starting a
// hint activates its own group but never shows the module: its object must already be active (the gunner
// shows it before the figure-eight; HideAll deactivates it). HideAll stops every loop at once and fades the
// module out over kHideFade of real time (as quick in bullet time as at full speed) before deactivating the
// groups and the module; the figure-eight's group fades in on real time too. In the idle state (no hint
// started since the last HideAll) it does nothing. With hideOnClick, a press of the primary pointer hides
// everything.
//
// The transparent two-way swipe loop is kept in a field too, so HideAll stops it and a second call replaces
// the first (the other loops behave the same way). Times are game time unless marked real. Main thread only.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/scene/Object.h"
#include "engine/tween/TweenHandle.h"
#include "ui/UIScreen.h"

namespace eng {
class CanvasGroup;
class RectTransform;
class Text;
class TrailRenderer;
}  // namespace eng

class UITutorial : public UIScreen {
public:
    bool hideOnClick = false;
    eng::WeakRef<eng::CanvasGroup> clickGroup;
    eng::WeakRef<eng::RectTransform> cursorClick;
    eng::WeakRef<eng::CanvasGroup> clickWaves;
    eng::WeakRef<eng::RectTransform> cursorSwipe;
    eng::WeakRef<eng::Text> tutorTextSwipe;
    eng::WeakRef<eng::TrailRenderer> swipeLine;
    eng::WeakRef<eng::CanvasGroup> infinityGroup;
    eng::WeakRef<eng::RectTransform> infinityCursor;
    eng::WeakRef<eng::CanvasGroup> tutorialGroup;
    eng::WeakRef<eng::Text> tutorialText;
    eng::WeakRef<eng::CanvasGroup> pathCursorCanvas;
    eng::WeakRef<eng::RectTransform> pathCursor;
    eng::WeakRef<eng::TrailRenderer> pathTrail;

    eng::SequenceHandle swipeSeque;
    eng::SequenceHandle sequence;
    eng::TweenHandle tutorialTextTween;

    static constexpr float kHideFade = 0.35f;
    // Canvas units per unit of the figure-eight's offsets (the scene's interface scale), and its speed.
    float infinityScale = 160.0f;
    static constexpr float kInfinitySpeed = 2.0f;  // offset units per second
    static constexpr float kPathSpeed = 350.0f;    // canvas units per second
    static inline const eng::Vec2 kInfinityRest{52.2f, -56.5f};

    void HideAll();
    void ShowTutorialText(const std::optional<std::string>& text = std::nullopt);
    void InfinityCursor();
    // Converts the points in place into main-canvas points, then loops the path finger through them.
    void ShowFingerPath(std::vector<eng::Vec3>* worldPositions, std::function<void()> onUpdate = nullptr,
                        std::function<void()> onStepComplete = nullptr);
    void SwipeAnimation(bool transparent);
    void SwipeOneDirection(bool right, const std::string& text);
    void ClickAnimatation();

    bool isAnyTutorialRunning() const { return isAnyTutorialRunning_; }

    void Awake() override;
    void Update() override;

private:
    // Every starting operation: the module is running, and a HideAll fade still under way is called off so
    // that the new hint is not deactivated a moment later.
    void BeginHint();
    // A looping walk of `rect`'s anchored position along a Catmull-Rom path through `points`.
    eng::TweenHandle WalkPath(eng::RectTransform& rect, std::vector<eng::Vec3> points, float speed,
                              bool realTime);
    bool isAnyTutorialRunning_ = false;
    eng::SequenceHandle twoWaySwipe_;
    eng::TweenHandle swipeYoyo_, pathTween_, infinityTween_, hideFade_;
    std::vector<eng::TweenHandle> extras_;  // group fades and one-off tweens started by the hints
};
