#pragma once
// The base of every screen of the interface: a panel under the main canvas that fades in and out.
//
// A screen is shown and hidden, never created or destroyed while a level runs; it lives exactly as long as
// the game scene. Show activates the object, makes its canvas group interactable and fades the group's alpha
// from 0 to 1 over kFadeTime of real time; Hide takes the input away at once, fades to 0 and then calls
// onScreenClose and deactivates the object. A Show while the screen is active does nothing (its fade is not
// restarted) — except while a Hide is still fading out: that fade is cancelled and the screen fades back in,
// so a screen asked for again during its fade-out does not vanish a moment later. A Hide on an inactive
// screen does nothing, and does not call onScreenClose. A screen fading out no longer catches touches (its
// group stops blocking raycasts at once), so the level's first touch is not swallowed by the start screen
// going away; the blocking it was designed with comes back once the fade has ended (or with a Show).
//
// Every screen reports on the class-wide onAnyScreenShown when it comes up (its object activated, by Show or
// by the scene) and when it goes (its object deactivated, at the end of a Hide's fade), once each way: the
// event log's "screen" lines hear it. A screen class that overrides OnEnable or OnDisable calls the base.
//
// Screens are not held by reference by the rest of the game: they are found through the registry,
// UIManager::GetModule<T>(). Main thread only.
#include <functional>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/tween/TweenHandle.h"

namespace eng {
class CanvasGroup;
}
class UIManager;

class UIScreen : public eng::Component {
public:
    static constexpr float kFadeTime = 0.3f;

    // The screen's canvas group (alpha and input). Null in data: the group on the screen's own object.
    eng::WeakRef<eng::CanvasGroup> canvas;
    // Called once each time a Hide has finished fading out, before the object is deactivated.
    std::function<void()> onScreenClose;

    UIManager* manager() const;

    virtual void Show();
    virtual void Hide();
    virtual void Reset() {}

    // Whether the screen is shown (its object active and no Hide fading it out).
    bool isShown() const;

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    // A screen came up (true) or went (false).
    static eng::Event<UIScreen&, bool> onAnyScreenShown;

protected:
    // Raises onAnyScreenShown when `shown` differs from what was last reported.
    void ReportShown(bool shown);
    bool reportedShown_ = false;
    // The group, resolving a missing reference to the object's own group.
    eng::CanvasGroup* group();
    // The running fade of Show or Hide.
    eng::TweenHandle fadeTween_;
    bool hiding_ = false;
    // The group's designed blocksRaycasts, read when the group is first resolved.
    bool blocksRaycasts_ = true;
    bool blockingKnown_ = false;
};
