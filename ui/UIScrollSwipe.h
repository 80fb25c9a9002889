#pragma once
// UIScrollSwipe: a strip of pages side by side that a finger swipes one page at a time. Any screen may use
// it with a UIScrollView whose content is the strip. A drag step that moves the strip more than
// kSwipeThreshold units left (right) marks the next (previous) page; the release goes to the marked page,
// or, with none marked, to the page whose position is nearest the strip's x (the first on ties), gliding
// there over kSwipeDuration of real time. Each page may have a switch (a page dot) turned on when the page
// is reached. While `isRunning` is set drags are ignored. Whenever the widget is shown it waits three frames
// (for the layout) and goes back to the first page. Main thread only.
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"
#include "engine/tween/Tween.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "ui/UIScrollView.h"

class UIScrollSwipe : public eng::Component {
public:
    struct ScrollPage {
        float pagePosition = 0.0f;
        eng::WeakRef<eng::Toggle> toggle;
    };
    static constexpr float kSwipeThreshold = 10.0f;
    static constexpr float kSwipeDuration = 0.2f;

    std::vector<ScrollPage> pages;
    eng::WeakRef<eng::RectTransform> pagesRect;
    eng::WeakRef<UIScrollView> scroll;
    int currentPage = 0;
    bool isRunning = false;
    int swipe = -1;
    float xTemp = 0.0f;

    void OnFingerStartDrag();
    void OnFingerDrag();
    void OnFingerRelease();
    void SwipePage(int pageID);
    // Whether the strip is gliding to a page.
    bool animating() const { return glide_.IsActive(); }

    void Awake() override;
    void OnEnable() override;

private:
    eng::Routine ResetWhenLaidOut();
    float StripX() const;
    eng::TweenHandle glide_;
    eng::RoutineHandle reset_;
    bool hooked_ = false;
};

// The page whose position is nearest `x` (the first on ties); -1 for no pages. Shared with the shop's strip.
int NearestPage(const std::vector<float>& positions, float x);
