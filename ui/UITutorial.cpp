/*
 * Plays the tutorial hints: a pulsing caption, a clicking finger, swipes, a looping figure and a
 * finger that follows a path. Stage and PlayerGunner events start some of them through the
 * subscriptions made in Awake. The hints call BeginHint to mark a hint as running and to cancel a
 * hide in progress, and they keep their endless tweens in fields, since HideAll can stop only what
 * it can reach. Starting one hint does not stop the others.
 */
#include "ui/UITutorial.h"

#include <memory>

#include "core/Utilities.h"
#include "engine/input/Input.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/CatmullRomPath.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "levels/Stage.h"
#include "shooting/CameraManager.h"
#include "shooting/PlayerGunner.h"
#include "ui/UIManager.h"
#include "ui/UiTweens.h"

namespace {
void SetActive(eng::Component* c, bool active) {
    if (c) c->gameObject().SetActive(active);
}

// Tweens may be bound to the rect itself, as WalkPath's are, or to its transform, as rotations
// are, so both targets are cleared.
void KillOn(eng::RectTransform* rect) {
    if (!rect) return;
    eng::Tween::Kill(rect);
    eng::Tween::Kill(&rect->transform());
}

eng::TweenHandle RotateZ(eng::RectTransform& rect, float degrees, float duration, eng::Ease ease) {
    auto h = eng::DoLocalRotate(rect.transform(), eng::Vec3{0.0f, 0.0f, degrees}, duration);
    h.SetEase(ease);
    return h;
}

eng::UiImage* ImageOf(eng::RectTransform* rect) {
    return rect ? rect->GetComponent<eng::UiImage>() : nullptr;
}
}  // namespace

// A fade left by HideAll would end by switching off the hint that is just starting. It is killed
// here, and the alpha it had lowered goes back to 1.
void UITutorial::BeginHint() {
    isAnyTutorialRunning_ = true;
    if (hideFade_.IsActive()) {
        hideFade_.Kill();
        if (eng::CanvasGroup* g = group()) g->alpha = 1.0f;
    }
}

void UITutorial::Awake() {
    UIScreen::Awake();
    // The hints the level asks for (the level sits below the interface and never names it).
    Stage::onTutorialWaitStarted.Subscribe(lifetime(), [this] { ShowTutorialText(); });
    Stage::onTutorialWaitEnded.Subscribe(lifetime(), [this] { HideAll(); });
    // The step callback clears the trail so that it does not draw the jump from the path's end to its start.
    Stage::onTutorialPathShown.Subscribe(lifetime(), [this](std::vector<eng::Vec3>* points) {
        // The path tween keeps this callback, so it holds the tutorial weakly and does nothing
        // once that is gone.
        eng::WeakRef<UITutorial> self(this);
        ShowFingerPath(points, nullptr, [self] {
            if (UITutorial* t = self.get())
                if (auto* trail = t->pathTrail.get()) trail->Clear();
        });
    });
    // The steering hint of the first stages' shots.
    PlayerGunner::onSteeringHint.Subscribe(lifetime(), [this](float hideAfterSeconds) {
        Show();
        InfinityCursor();
        // The delayed call is not linked to this object and may outlive it, hence the weak
        // reference.
        eng::WeakRef<UITutorial> self(this);
        eng::Tween::DelayedCall(
            hideAfterSeconds,
            [self] {
                if (UITutorial* t = self.get()) t->HideAll();
            },
            true);
    });
}

void UITutorial::Update() {
    if (!hideOnClick) return;
    eng::Input* input = eng::Input::Current();
    if (input && input->GetPointerDown()) HideAll();
}

// Works in two stages: most tweens stop and the running flag clears at once, while the objects
// stay visible through the fade and are switched off by `finish`. Without a canvas group `finish`
// runs straight away.
void UITutorial::HideAll() {
    if (!isAnyTutorialRunning_) return;
    auto finish = [this] {
        // The looping finger keeps moving until the fade is over. It must then return to its rest
        // position, because InfinityCursor takes the present position as the start of the figure
        // and would otherwise draw the next one out of place.
        if (eng::RectTransform* finger = infinityCursor.get()) {
            KillOn(finger);
            finger->anchoredPosition = kInfinityRest;
        }
        infinityTween_.Kill();
        SetActive(clickGroup.get(), false);
        SetActive(tutorialGroup.get(), false);
        SetActive(infinityGroup.get(), false);
        SetActive(cursorSwipe.get(), false);
        SetActive(pathCursorCanvas.get(), false);
        gameObject().SetActive(false);
    };
    hideFade_.Kill();
    // On real time: the hints leave as quickly in bullet time as at full speed.
    if (eng::CanvasGroup* g = group())
        hideFade_ = ui_tweens::FadeGroup(*g, 0.0f, kHideFade).OnComplete(finish);
    else
        finish();

    KillOn(pathCursor.get());
    KillOn(cursorSwipe.get());
    pathTween_.Kill();
    swipeYoyo_.Kill();
    twoWaySwipe_.Kill();
    swipeSeque.Kill();
    sequence.Kill();
    tutorialTextTween.Kill();
    for (auto& t : extras_) t.Kill();
    extras_.clear();
    // Cleared before the fade ends, so a second HideAll during it returns early and does not
    // restart it. A new hint sets the flag again through BeginHint.
    isAnyTutorialRunning_ = false;
}

// Without a text the caption keeps the one it has.
void UITutorial::ShowTutorialText(const std::optional<std::string>& text) {
    BeginHint();
    SetActive(tutorialGroup.get(), true);
    eng::Text* caption = tutorialText.get();
    if (!caption) return;
    if (text) caption->text = *text;
    // One pulse at a time: a second call replaces the running one instead of stacking endless tweens.
    tutorialTextTween.Kill();
    // The killed pulse may have stopped anywhere up to 1.1, so the scale is reset and the new
    // pulse runs from 1.
    caption->transform().SetLocalScale(eng::Vec3{1.0f});
    tutorialTextTween = ui_tweens::ScaleTo(caption->transform(), 1.1f, 0.6f, true)
                            .SetEase(eng::Ease::InOutSine)
                            .SetLoops(-1, eng::LoopType::Yoyo);
}

// One cycle lasts 1.2 seconds: the finger shrinks from 1.3 to 1 in 0.6 as a press, then the waves
// spread and the finger grows back during the other 0.6.
void UITutorial::ClickAnimatation() {
    BeginHint();
    eng::CanvasGroup* click = clickGroup.get();
    if (click) {
        click->gameObject().SetActive(true);
        click->alpha = 0.0f;
        extras_.push_back(ui_tweens::FadeGroup(*click, 1.0f, 0.3f, false));
    }
    eng::RectTransform* finger = cursorClick.get();
    if (!finger) return;
    sequence.Kill();
    // Each release ends at 1.3, so the first cycle starts from that scale as well and the loop has
    // no jump.
    finger->transform().SetLocalScale(eng::Vec3{1.3f});
    sequence = eng::Tween::Sequence();
    sequence.Append(ui_tweens::ScaleTo(finger->transform(), 1.0f, 0.6f, true).SetEase(eng::Ease::InOutSine));
    // These tweens are started anew in each cycle and run beside the sequence, not inside it. They
    // are therefore collected in extras_, where HideAll can stop them. The waves fade in for 0.3
    // seconds and out for 0.3 while they grow to 1.8.
    sequence.AppendCallback([this] {
        eng::RectTransform* f = cursorClick.get();
        if (eng::CanvasGroup* waves = clickWaves.get()) {
            waves->alpha = 0.0f;
            waves->transform().SetLocalScale(eng::Vec3{1.0f});
            extras_.push_back(ui_tweens::FadeGroup(*waves, 1.0f, 0.3f)
                                  .SetEase(eng::Ease::OutCubic)
                                  .SetLoops(2, eng::LoopType::Yoyo));
            extras_.push_back(
                ui_tweens::ScaleTo(waves->transform(), 1.8f, 0.6f).SetEase(eng::Ease::OutCubic));
        }
        if (f)
            extras_.push_back(ui_tweens::ScaleTo(f->transform(), 1.3f, 0.6f).SetEase(eng::Ease::InOutSine));
        // Keep the list short: finished tweens read inactive.
        std::erase_if(extras_, [](const eng::TweenHandle& t) { return !t.IsActive(); });
    });
    // Callbacks take no time in a sequence; this pause gives the release and the waves their 0.6
    // seconds before the next press.
    sequence.AppendInterval(0.6f);
    sequence.SetLoops(-1, eng::LoopType::Restart).SetIgnoreTimeScale().SetLink(gameObject());
}

// Without `transparent` the finger simply swings left and back. With it, the finger swipes left
// and then right, and fades out after each stroke to return to the centre unseen.
void UITutorial::SwipeAnimation(bool transparent) {
    BeginHint();
    eng::RectTransform* finger = cursorSwipe.get();
    if (!finger) return;
    eng::Transform* hint = finger->transform().parent();
    if (hint) {
        hint->gameObject().SetActive(true);
        if (auto* g = hint->gameObject().GetComponent<eng::CanvasGroup>()) {
            g->alpha = 0.0f;
            extras_.push_back(ui_tweens::FadeGroup(*g, 1.0f, 0.5f, false));
        }
    }
    finger->gameObject().SetActive(true);
    if (!transparent) {
        swipeYoyo_.Kill();
        // The travel is relative to where the finger stands: from x 0 it swings to -280 and back.
        swipeYoyo_ = ui_tweens::MoveAnchoredX(*finger, finger->anchoredPosition.x - 280.0f, 1.0f, false)
                         .SetEase(eng::Ease::InOutSine)
                         .SetLoops(-1, eng::LoopType::Yoyo);
        return;
    }
    // Kept in a field (unlike the design's version), so HideAll stops it and a second call replaces it.
    twoWaySwipe_.Kill();
    eng::UiImage* image = ImageOf(finger);
    auto s = eng::Tween::Sequence();
    // The left stroke runs from 0 to 1 second and the right one from 2.2 to 3.2. The finger tilts
    // towards its stroke at the start and turns back to 10 degrees when it ends.
    s.Insert(0.0f, ui_tweens::MoveAnchoredX(*finger, -200.0f, 1.0f, false).SetEase(eng::Ease::OutSine));
    s.Insert(0.0f, RotateZ(*finger, -55.0f, 0.35f, eng::Ease::OutSine));
    s.Insert(1.0f, RotateZ(*finger, 10.0f, 0.3f, eng::Ease::OutBack));
    s.Insert(2.2f, ui_tweens::MoveAnchoredX(*finger, 200.0f, 1.0f, false).SetEase(eng::Ease::OutSine));
    s.Insert(2.2f, RotateZ(*finger, 55.0f, 0.35f, eng::Ease::OutSine));
    s.Insert(3.2f, RotateZ(*finger, 10.0f, 0.3f, eng::Ease::OutBack));
    auto centre = [this] {
        if (eng::RectTransform* f = cursorSwipe.get()) f->anchoredPosition.x = 0.0f;
    };
    if (image) {
        // The finger is invisible from 1.3 to 1.7 and from 3.5 to 3.9, and each return to the
        // centre happens at the start of such a gap. The last fade ends at 4.2, which sets the
        // length of the loop.
        s.Insert(1.0f, ui_tweens::FadeGraphic(*image, 0.0f, 0.3f, false));
        s.InsertCallback(1.3f, centre);
        s.Insert(1.7f, ui_tweens::FadeGraphic(*image, 1.0f, 0.3f, false));
        s.Insert(3.2f, ui_tweens::FadeGraphic(*image, 0.0f, 0.3f, false));
        s.InsertCallback(3.5f, centre);
        s.Insert(3.9f, ui_tweens::FadeGraphic(*image, 1.0f, 0.3f, false));
    } else {
        s.InsertCallback(1.3f, centre);
        s.InsertCallback(3.5f, centre);
        // Without a picture the last step ends at 3.5, so the missing 0.7 seconds are added to
        // keep the same 4.2-second loop.
        s.AppendInterval(4.2f - 3.5f);
    }
    s.SetLoops(-1, eng::LoopType::Restart).SetLink(gameObject());
    twoWaySwipe_ = s;
}

// Repeats one stroke, from -150 to 150 for the right or mirrored for the left, with a trail drawn
// behind the finger.
void UITutorial::SwipeOneDirection(bool right, const std::string& text) {
    BeginHint();
    eng::RectTransform* finger = cursorSwipe.get();
    if (!finger) return;
    eng::Transform* hint = finger->transform().parent();
    if (hint) hint->gameObject().SetActive(true);
    finger->gameObject().SetActive(true);
    // The old animation has to stop before the pose is reset below, or it would go on writing to
    // the same position and rotation.
    swipeSeque.Kill();
    KillOn(finger);
    if (hint)
        if (auto* g = hint->gameObject().GetComponent<eng::CanvasGroup>()) {
            g->alpha = 0.0f;
            extras_.push_back(ui_tweens::FadeGroup(*g, 1.0f, 0.5f, false));
        }
    const float startX = right ? -150.0f : 150.0f;
    const float distance = right ? 300.0f : -300.0f;
    finger->anchoredPosition = {startX, 18.0f};
    finger->transform().SetLocalRotation(eng::Euler(eng::Vec3{0.0f, 0.0f, 10.0f}));
    eng::UiImage* image = ImageOf(finger);
    if (image) image->color = eng::Color::White();
    // An empty text leaves the caption as it is.
    if (!text.empty())
        if (eng::Text* caption = tutorTextSwipe.get()) caption->text = text;
    eng::TrailRenderer* trail = swipeLine.get();
    eng::RectTransform* trailRect = trail ? trail->GetComponent<eng::RectTransform>() : nullptr;
    // The trail is a separate object that has to start level with the finger, as it makes the same
    // move beside it.
    if (trailRect) trailRect->anchoredPosition.x = startX;

    swipeSeque = eng::Tween::Sequence();
    // Needed in every loop, not just the first, because the callbacks at 1.1 and 1.4 switch the
    // trail off again.
    swipeSeque.InsertCallback(0.0f, [this] {
        if (eng::TrailRenderer* t = swipeLine.get()) {
            t->emitting = true;
            t->SetEnabled(true);
        }
    });
    swipeSeque.Insert(
        0.0f, ui_tweens::MoveAnchoredX(*finger, startX + distance, 1.0f, false).SetEase(eng::Ease::OutSine));
    if (trailRect)
        swipeSeque.Insert(
            0.0f,
            ui_tweens::MoveAnchoredX(*trailRect, startX + distance, 1.0f, false).SetEase(eng::Ease::OutSine));
    swipeSeque.Insert(0.0f, RotateZ(*finger, right ? 55.0f : -55.0f, 0.35f, eng::Ease::OutSine));
    swipeSeque.Insert(1.0f, RotateZ(*finger, 10.0f, 0.3f, eng::Ease::OutBack));
    if (image) swipeSeque.Insert(1.0f, ui_tweens::FadeGraphic(*image, 0.0f, 0.3f, false));
    // The stroke is over at 1 second, so the trail stops growing just after it, while what is
    // already drawn may stay until 1.4.
    swipeSeque.InsertCallback(1.1f, [this] {
        if (eng::TrailRenderer* t = swipeLine.get()) t->emitting = false;
    });
    // The finger has faded out by 1.3, so it can jump back unseen: for the right, 150 - 300 is the
    // starting -150. The trail is disabled before its own jump so that it draws no line across the
    // screen.
    swipeSeque.InsertCallback(1.4f, [this, distance] {
        eng::TrailRenderer* t = swipeLine.get();
        if (t) t->SetEnabled(false);  // forced hiding
        if (eng::RectTransform* f = cursorSwipe.get()) f->anchoredPosition.x -= distance;
        if (auto* tr = t ? t->GetComponent<eng::RectTransform>() : nullptr)
            tr->anchoredPosition.x -= distance;
    });
    // The fade ends at 2.3. Without a picture an empty callback at 2.3 keeps the sequence as long,
    // and with the pause below each loop takes 2.6 seconds.
    if (image)
        swipeSeque.Insert(2.0f, ui_tweens::FadeGraphic(*image, 1.0f, 0.3f, false));
    else
        swipeSeque.InsertCallback(2.3f, [] {});
    swipeSeque.AppendInterval(0.3f);
    swipeSeque.SetLoops(-1, eng::LoopType::Restart).SetLink(gameObject());
}

// Animates the distance covered, not the points, so the speed stays even however unevenly they are
// spaced: 300 units at speed 150 take 2 seconds. `speed` must be above zero, as the duration is
// divided by it.
eng::TweenHandle UITutorial::WalkPath(eng::RectTransform& rect, std::vector<eng::Vec3> points, float speed,
                                      bool realTime) {
    // Shared ownership keeps the path alive inside the tween's setter after this method returns.
    // The rect is only a raw pointer there, which is why the tween is linked to its object.
    auto path = std::make_shared<eng::CatmullRomPath>();
    path->Build(points, 10);
    const float length = path->length();
    eng::RectTransform* r = &rect;
    auto h = eng::Tween::To([] { return 0.0f; },
                            [path, r](float d) {
                                const eng::Vec3 p = path->PointAtDistance(d);
                                r->anchoredPosition = {p.x, p.y};
                            },
                            length, length / speed);
    h.SetEase(eng::Ease::Linear)
        .SetLoops(-1, eng::LoopType::Restart)
        .SetTarget(r)
        .SetLink(rect.gameObject())
        .SetIgnoreTimeScale(realTime);
    return h;
}

void UITutorial::InfinityCursor() {
    if (eng::CanvasGroup* g = infinityGroup.get()) {
        g->gameObject().SetActive(true);
        g->alpha = 0.0f;
        // Real time, as the figure it frames: it shows while the bullet flies in slow motion.
        extras_.push_back(ui_tweens::FadeGroup(*g, 1.0f, 0.35f));
    }
    BeginHint();
    eng::RectTransform* finger = infinityCursor.get();
    if (!finger) return;
    infinityTween_.Kill();
    // Offsets from the finger's position, multiplied by infinityScale: at 100 the first point lies
    // 35 right and 35 up. The last offset is zero, which closes the figure on its start so that
    // the restart shows no jump.
    static const eng::Vec3 kOffsets[] = {{0.35f, 0.35f, 0.0f},  {0.0f, 0.6f, 0.0f},  {-0.9f, 0.0f, 0.0f},
                                         {-1.25f, 0.35f, 0.0f}, {-0.9f, 0.6f, 0.0f}, {0.0f, 0.0f, 0.0f}};
    const eng::Vec3 start{finger->anchoredPosition, 0.0f};
    std::vector<eng::Vec3> points{start};
    for (const eng::Vec3& o : kOffsets) points.push_back(start + o * infinityScale);
    // The speed grows with the figure, so a lap takes the same time at any scale.
    infinityTween_ = WalkPath(*finger, std::move(points), kInfinitySpeed * infinityScale, true);
}

// Converts the caller's points in place: afterwards the vector holds canvas positions, so the same
// vector must not be passed again as world points. A null or empty list starts nothing and does
// not mark a hint as running.
void UITutorial::ShowFingerPath(std::vector<eng::Vec3>* worldPositions, std::function<void()> onUpdate,
                                std::function<void()> onStepComplete) {
    if (!worldPositions || worldPositions->empty()) return;
    BeginHint();
    SetActive(pathCursorCanvas.get(), true);
    UIManager* ui = UIManager::instance;
    eng::Canvas* canvas = ui ? ui->mainCanvas.get() : nullptr;
    eng::Camera* mainCam = nullptr;
    eng::Camera* uiCam = nullptr;
    if (CameraManager::instance) {
        mainCam = CameraManager::instance->mainCamera.get();
        uiCam = CameraManager::instance->uiCamera.get();
    }
    // Falls back to the engine's main camera when the camera manager or its camera is missing.
    if (!mainCam) mainCam = eng::Camera::main();
    for (eng::Vec3& p : *worldPositions) {
        const eng::Vec2 c = (canvas && mainCam) ? Utilities::WorldToCanvasPoint(*canvas, p, *mainCam, uiCam)
                                                : eng::Vec2{0.0f};
        p = eng::Vec3{c, 0.0f};
    }
    eng::RectTransform* finger = pathCursor.get();
    if (!finger) return;
    pathTween_.Kill();
    const eng::Vec3& first = worldPositions->front();
    // Puts the finger on the path's start at once instead of leaving it at its old place until the
    // tween first writes.
    finger->anchoredPosition = {first.x, first.y};
    // WalkPath takes its points by value, so the tween does not depend on how long the caller's
    // vector lives.
    pathTween_ = WalkPath(*finger, *worldPositions, kPathSpeed, false);
    if (onUpdate) pathTween_.OnUpdate(std::move(onUpdate));
    // Runs at the end of each lap, just when the finger jumps back to the start; the handler from
    // Awake uses it to clear the trail.
    if (onStepComplete) pathTween_.OnStepComplete(std::move(onStepComplete));
}
