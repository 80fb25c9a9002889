/*
 * Drives a popup through one timed life: ProceedPopup stores the data, starts the fade and the
 * motion and schedules ClosePopup, which may also be called earlier from outside. Subclasses
 * supply the steps in between, and closing_ lets only the first close of a run through.
 * CountIconPopup wraps this run with its class-wide series, which it updates first because Fill
 * prints the total.
 */
#include "ui/PopupBase.h"

#include <cmath>

#include "core/Utilities.h"
#include "engine/core/Log.h"
#include "engine/render/Camera.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/WorldAnchor.h"
#include "ui/UIManager.h"
#include "ui/UIPopups.h"
#include "ui/UiTweens.h"

namespace {
constexpr float kFloatDistance = 35.0f;
constexpr float kPunch = 0.2f;
constexpr int kPunchVibrato = 3;

std::string NumberText(float v) {
    // The default number format: whole numbers without decimals, others as short as they print.
    if (std::floor(v) == v && std::abs(v) < 1e9f) return std::to_string(static_cast<long long>(v));
    // 2.5 prints as "2.500000" and is trimmed to "2.5".
    std::string s = std::to_string(v);
    while (!s.empty() && s.back() == '0') s.pop_back();
    // The point ends the trimming of zeros, so 1e9 becomes "1000000000." and loses only the point,
    // not its own zeros.
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}
}  // namespace

void PopupBase::ProceedPopup(DefaultPopupData data) {
    data_ = std::move(data);
    closing_ = false;
    gameObject().SetActive(true);
    const float d = data_.duration;
    if (eng::CanvasGroup* g = group.get()) {
        g->alpha = 0.0f;
        ui_tweens::FadeGroup(*g, 1.0f, d * fadeFactor());
    }
    Fill();
    // Placed before the motion starts, because the upward float takes the current anchored
    // position as its origin.
    if (data_.worldPosition) Place(*data_.worldPosition);
    if (data_.animationType == 1) {
        motionTween_ = eng::DoPunchScale(transform(), eng::Vec3{kPunch}, d, kPunchVibrato, 1.0f);
        motionTween_.SetIgnoreTimeScale();
    } else if (data_.animationType == 0) {
        if (auto* rect = GetComponent<eng::RectTransform>())
            motionTween_ =
                ui_tweens::MoveAnchored(*rect, rect->anchoredPosition + eng::Vec2{0.0f, kFloatDistance}, d);
    }
    // With D = 1 a TextPopup is fully shown at 0.35 s, begins to close at 0.65 s and has faded out
    // at 1 s.
    closeTween_ = ui_tweens::Delay(*this, d * closeFactor(), [this] { ClosePopup(); });
}

void PopupBase::ClosePopup() {
    // The timer and an outside caller can both arrive here; the flag keeps onClose to one call per
    // run.
    if (closing_) return;
    closing_ = true;
    BeforeClose();
    closeTween_.Kill();
    // A copy: the callback may replace onClose_ while it runs.
    if (auto cb = onClose_) cb();
    auto finish = [this] {
        gameObject().SetActive(false);
        world().Destroy(&gameObject(), kDestroyDelay);
    };
    eng::CanvasGroup* g = group.get();
    // With no group, or on an inactive object, there is no fade to wait for, so the popup ends at
    // once.
    if (!g || !gameObject().activeInHierarchy()) {
        finish();
        return;
    }
    ui_tweens::FadeGroup(*g, 0.0f, data_.duration * fadeFactor()).OnComplete(finish);
}

void PopupBase::Place(const eng::Vec3& worldPoint) {
    auto* rect = GetComponent<eng::RectTransform>();
    eng::Camera* cam = eng::Camera::main();
    if (!rect || !cam) return;
    Utilities::AllignRectToWorldPoint(*rect, worldPoint, *cam, nullptr);
}

void PopupBase::SetText(eng::Text* label, const std::string& text) {
    if (!label) return;
    label->text = text;
    if (data_.size != 0.0f) label->fontSize = data_.size;
}

void PopupBase::SetIcon(eng::UiImage* image) {
    if (!image) return;
    // Without an icon in the data the template's own picture stays.
    if (data_.icon) image->sprite = data_.icon;
    image->preserveAspect = true;
}

void TextPopup::Fill() {
    SetText(popupText.get(), data_.text);
}

void TextIconPopup::Fill() {
    SetText(popupText.get(), data_.text);
    SetIcon(sprite.get());
}

void IconPopup::Fill() {
    SetIcon(sprite.get());
}

void IconPopup::Place(const eng::Vec3& worldPoint) {
    // The icon stays in the popup manager's canvas (the canvas draws only under its screen-space root) and
    // follows the point on screen: held in the parent's space, so it moves with the character, and hidden
    // while the character is inactive or the point is behind the camera.
    auto* anchor = GetComponent<eng::WorldAnchor>();
    if (!anchor) anchor = gameObject().AddComponent<eng::WorldAnchor>();
    anchor->Follow(data_.parent.get(), worldPoint);
    if (data_.size != 0.0f) transform().SetLocalScale(eng::Vec3{data_.size});
}

eng::WeakRef<CountIconPopup> CountIconPopup::lastPopup;
// Far enough in the past that the first request counts as coming after a long pause.
float CountIconPopup::lastPopupTime = -1e9f;
float CountIconPopup::currentCount = 0.0f;

void CountIconPopup::ResetSeries() {
    lastPopup = nullptr;
    lastPopupTime = -1e9f;
    currentCount = 0.0f;
}

void CountIconPopup::ProceedPopup(DefaultPopupData data) {
    const float now = static_cast<float>(eng::Engine::Current().time().time());
    // The gap runs from the previous request, not the first: with duration 1 and value 1, requests
    // at 0, 0.4 and 1.2 s show 1, 2 and 3, and one at 2.5 s shows 1 again.
    if (now - lastPopupTime > data.duration) {
        currentCount = 0.0f;
    } else if (CountIconPopup* previous = lastPopup.get(); previous && previous != this) {
        if (auto* popups = UIManager::GetModule<Core::UIPopups>())
            popups->ClosePopup<CountIconPopup>(previous);
        else
            previous->ClosePopup();
    }
    lastPopup = this;
    lastPopupTime = now;
    currentCount += data.value;
    // Comes last, since it moves data away and its Fill step reads the new count.
    PopupBase::ProceedPopup(std::move(data));
}

void CountIconPopup::Fill() {
    SetText(popupText.get(), data_.text + NumberText(currentCount));
    SetIcon(sprite.get());
}

void CountIconPopup::BeforeClose() {
    // Stops the motion at once, so a replaced total fades where it is instead of floating on
    // beside the new one.
    motionTween_.Kill();
    closeTween_.Kill();
}
