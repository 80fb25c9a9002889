#pragma once
// The four popup kinds and their shared run: fade in, fill, place, move, close after a part of the duration.
//
// Run (D = data.duration, every tween and delayed call in real time): the group fades from 0 to 1 over
// D × fadeFactor; the content is filled; with a world position the popup is placed over it; animationType 0
// floats it 35 canvas units up over D, 1 punches its scale by 0.2 (vibrato 3, elasticity 1), others keep it
// still; ClosePopup runs after D × closeFactor. Close: onClose is called (the manager drops the popup), the
// group fades out over D × fadeFactor, then the object is deactivated and destroyed 2 s later.
//
// Copies: a template names the data template it was made from (`templateKey`); Core::UIPopups creates a copy
// from it. Tweens are linked to the popup's object, so a popup destroyed early takes its animations along.
// Main thread only.
#include <functional>
#include <string>

#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/tween/TweenHandle.h"
#include "ui/IPopup.h"

namespace eng {
class CanvasGroup;
class Text;
class UiImage;
class RectTransform;
}  // namespace eng

class PopupBase : public eng::Component, public IPopup {
public:
    eng::WeakRef<eng::CanvasGroup> group;
    // The resource key of the template a copy is made from ("ui/popups/text_popup").
    std::string templateKey;

    eng::GameObject* GetPopup() override { return &gameObject(); }
    void ProceedPopup(DefaultPopupData data) override;
    void ClosePopup() override;
    DefaultPopupData& data() override { return data_; }
    std::function<void()>& onClose() override { return onClose_; }

    bool closing() const { return closing_; }
    // Seconds after its deactivation that a closed popup is destroyed.
    static constexpr float kDestroyDelay = 2.0f;

protected:
    virtual float fadeFactor() const = 0;
    virtual float closeFactor() const = 0;
    // Step 3 of the run: labels and pictures.
    virtual void Fill() = 0;
    // Step 4: the three interface kinds align their rectangle to the world point.
    virtual void Place(const eng::Vec3& worldPoint);
    virtual void BeforeClose() {}

    void SetText(eng::Text* label, const std::string& text);
    void SetIcon(eng::UiImage* image);

    DefaultPopupData data_;
    std::function<void()> onClose_;
    eng::TweenHandle motionTween_;
    eng::TweenHandle closeTween_;
    bool closing_ = false;
};

class TextPopup : public PopupBase {
public:
    eng::WeakRef<eng::Text> popupText;

protected:
    float fadeFactor() const override { return 0.35f; }
    float closeFactor() const override { return 0.65f; }
    void Fill() override;
};

class TextIconPopup : public PopupBase {
public:
    eng::WeakRef<eng::Text> popupText;
    eng::WeakRef<eng::UiImage> sprite;

protected:
    float fadeFactor() const override { return 0.25f; }
    float closeFactor() const override { return 0.75f; }
    void Fill() override;
};

// An icon above a character (fear, anger, a call for help). It stays in the popup manager's screen canvas
// and is anchored to the world point (eng::WorldAnchor): the point is kept in data.parent's space, so the
// icon follows the character on screen as it moves, always facing the viewer; with no parent the point is
// fixed in the world. It hides while the parent is inactive (a dead enemy) or the point is behind the camera.
// data.size is its uniform scale, on top of the size its template's anchor gives it (a height in the world at
// the point, bounded by its canvas size so it stays readable on a phone held either way).
class IconPopup : public PopupBase {
public:
    eng::WeakRef<eng::UiImage> sprite;

protected:
    float fadeFactor() const override { return 0.25f; }
    float closeFactor() const override { return 0.75f; }
    void Fill() override;
    void Place(const eng::Vec3& worldPoint) override;
};

// Rapid requests merge into one popup showing the running total: a request within `duration` (game time) of
// the previous one closes the previous popup at once and adds to the count; after a longer pause the count
// starts again from zero. The series state is class-wide, shared by every copy.
class CountIconPopup : public PopupBase {
public:
    eng::WeakRef<eng::Text> popupText;
    eng::WeakRef<eng::UiImage> sprite;

    static eng::WeakRef<CountIconPopup> lastPopup;
    static float lastPopupTime;
    static float currentCount;
    // Forgets the series (a new process or a test).
    static void ResetSeries();

    eng::TweenHandle& popupAnimateTween() { return motionTween_; }
    eng::TweenHandle& popupDelayTween() { return closeTween_; }

    void ProceedPopup(DefaultPopupData data) override;

protected:
    float fadeFactor() const override { return 0.35f; }
    float closeFactor() const override { return 0.65f; }
    void Fill() override;
    void BeforeClose() override;
};
