/*
 * Turns the drag events of a scroll view into moves of one page at a time along a strip. Each drag
 * step compares the strip's x with that of the step before and leaves a target page in `swipe`;
 * the release then glides to that page or to the nearest one. Drag steps and releases are ignored
 * while a glide runs, and enabling the widget schedules a return to the first page.
 */
#include "ui/UIScrollSwipe.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"

// The strict comparison keeps the earlier page on a tie: with positions 0 and -100 and x at -50
// both are 50 away, and index 0 is returned.
int NearestPage(const std::vector<float>& positions, float x) {
    int best = -1;
    for (size_t i = 0; i < positions.size(); ++i)
        if (best < 0 || std::abs(positions[i] - x) < std::abs(positions[static_cast<size_t>(best)] - x))
            best = static_cast<int>(i);
    return best;
}

void UIScrollSwipe::Awake() {
    // OnEnable runs this again, so `hooked_` keeps the handlers from being subscribed twice and
    // each drag step from being handled twice.
    if (UIScrollView* s = scroll.get(); s && !hooked_) {
        hooked_ = true;
        s->onBeginDrag.Subscribe(lifetime(), [this] { OnFingerStartDrag(); });
        s->onDragStep.Subscribe(lifetime(), [this] { OnFingerDrag(); });
        s->onEndDrag.Subscribe(lifetime(), [this] { OnFingerRelease(); });
    }
}

void UIScrollSwipe::OnEnable() {
    Awake();  // a scroll view given after creation is hooked when the widget is shown
    // Hiding and showing the widget quickly restarts the wait instead of leaving two resets
    // pending.
    StopRoutine(reset_);
    reset_ = StartRoutine(ResetWhenLaidOut());
}

eng::Routine UIScrollSwipe::ResetWhenLaidOut() {
    for (int i = 0; i < 3; ++i) co_await eng::EndOfFrame();
    glide_.Kill();
    if (eng::RectTransform* strip = pagesRect.get()) strip->anchoredPosition.x = 0.0f;
    swipe = -1;
    currentPage = 0;
    if (UIScrollView* s = scroll.get()) s->StopMovement();
    if (!pages.empty())
        if (eng::Toggle* t = pages.front().toggle.get()) t->SetIsOn(true);
    eng::log::Info("yes");
}

float UIScrollSwipe::StripX() const {
    const eng::RectTransform* strip = pagesRect.get();
    return strip ? strip->anchoredPosition.x : 0.0f;
}

void UIScrollSwipe::OnFingerStartDrag() {
    xTemp = StripX();
}

void UIScrollSwipe::OnFingerDrag() {
    if (isRunning || animating()) return;
    const float x = StripX();
    // The mark is cleared on every step and xTemp follows the strip, so only the last step counts.
    // From 0 to -15 marks the next page; a further step to -18 moves just 3 units and clears the
    // mark, leaving the release to pick the nearest page.
    swipe = -1;
    if (x < xTemp - kSwipeThreshold && currentPage + 1 < static_cast<int>(pages.size()))
        swipe = currentPage + 1;
    else if (x > xTemp + kSwipeThreshold && currentPage > 0)
        swipe = currentPage - 1;
    xTemp = x;
}

void UIScrollSwipe::OnFingerRelease() {
    if (isRunning || animating()) return;
    if (swipe != -1) {
        SwipePage(swipe);
        return;
    }
    if (UIScrollView* s = scroll.get()) s->StopMovement();
    std::vector<float> positions;
    for (const ScrollPage& p : pages) positions.push_back(p.pagePosition);
    if (const int nearest = NearestPage(positions, StripX()); nearest >= 0) SwipePage(nearest);
}

void UIScrollSwipe::SwipePage(int pageID) {
    if (pageID < 0 || pageID >= static_cast<int>(pages.size())) return;
    const ScrollPage& page = pages[static_cast<size_t>(pageID)];
    if (eng::Toggle* t = page.toggle.get()) t->SetIsOn(true);
    // Leftover inertia would otherwise move the same x that the glide is writing.
    if (UIScrollView* s = scroll.get()) s->StopMovement();
    if (eng::RectTransform* strip = pagesRect.get()) {
        glide_.Kill();
        glide_ = eng::Tween::To([strip] { return strip->anchoredPosition.x; },
                                [strip](float x) { strip->anchoredPosition.x = x; }, page.pagePosition,
                                kSwipeDuration)
                     .SetEase(eng::Ease::OutQuad)
                     .SetIgnoreTimeScale()
                     .SetLink(strip->gameObject());
    }
    currentPage = pageID;
    swipe = -1;
    eng::log::Info("yes2");
}
