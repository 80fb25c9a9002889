/*
 * Turns level events into what the player sees over the level. Awake subscribes to the stage,
 * gunner, puzzle-area and shop-stage events, and most of their handlers call this class's own
 * methods. Bullet images and sub-stage fills pass through PopImage, which uses the goingOut_ set
 * to tell a shrinking image from a shown one. The replay banner keeps the same distinction in
 * replayHiding_, so a show or hide that arrives in mid-animation still ends in the state asked for
 * last.
 */
#include "ui/UIGame.h"

#include <algorithm>
#include <string>

#include "core/User.h"
#include "core/Utilities.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "levels/PuzzleArea.h"
#include "levels/ShopStage.h"
#include "levels/Stage.h"
#include "levels/StageManager.h"
#include "shooting/Gun.h"
#include "shooting/PlayerGunner.h"
#include "shooting/SmartBullet.h"
#include "ui/LevelNumber.h"
#include "ui/UIHome.h"
#include "ui/UIManager.h"
#include "ui/UIMoneys.h"
#include "ui/UiTweens.h"

void UIGame::Awake() {
    UIScreen::Awake();
    // The banner belongs to the replayed turn: it goes when that turn ends (the winning turn's own end
    // comes before the replay shows it) and, should an end never come, when the next area starts.
    PuzzleArea::onAnyAreaEvent.Subscribe(lifetime(), [this](PuzzleArea&, std::string_view event) {
        if (event == PuzzleArea::kOnAreaTurnEnd || event == PuzzleArea::kOnAreaStarted) HideReplay();
    });
    // What the level tells the HUD (the level sits below the interface and never names it).
    Stage::onSubstagePassed.Subscribe(lifetime(),
                                      [this](int passed, int total) { SetSubstagePassed(passed, total); });
    PlayerGunner::onBulletsCountChanged.Subscribe(lifetime(), [this](int count) { SetBulletsCount(count); });
    // The replay is watched without the wallet display; the banner with its skip stays on the HUD. After
    // the replay, running on to the next area, the wallet comes back.
    PuzzleArea::onAnyReplayStarted.Subscribe(lifetime(), [this](PuzzleArea&) {
        if (UIMoneys* moneys = UIManager::GetModule<UIMoneys>()) moneys->Hide();
        ShowReplay();
    });
    PuzzleArea::onAnyRunOnAfterReplay.Subscribe(lifetime(), [](PuzzleArea&) {
        if (UIMoneys* moneys = UIManager::GetModule<UIMoneys>()) moneys->Show();
    });
    ShopStage::onPlayerTransit.Subscribe(lifetime(), [this] { Hide(); });
    if (eng::Button* b = replaySkipButton.get()) b->onClick.Subscribe(this, &UIGame::ReplaySkip);
    if (eng::Button* b = pauseButton.get())
        b->onClick.Subscribe(lifetime(), [] {
            if (!User::instance || !User::instance->gameIsRunning()) return;
            if (auto* home = UIManager::GetModule<UIHome>()) home->Show();
        });
}

void UIGame::Start() {
    if (eng::Text* label = levelText.get()) label->text = level_number::Title();
}

// An image is hidden (inactive), shown (active) or going out (active and in goingOut_). A request
// for the state it already has, or is shrinking towards, returns early, so events may repeat the
// same count without restarting a pop.
void UIGame::PopImage(eng::UiImage* image, bool show, bool fromZero) {
    if (!image) return;
    eng::GameObject& go = image->gameObject();
    eng::Transform& t = go.transform();
    const bool going = goingOut_.count(&go) > 0;
    if (show) {
        if (go.activeSelf() && !going) return;
        // A pop runs on the image's transform; a new one replaces it, so an image given back mid-shrink grows
        // again from where it is.
        eng::Tween::Kill(&t);
        // Apart from this line, only a shrink that reaches its end erases its entry. Left behind,
        // the entry would make the next hide return early and the image would stay.
        goingOut_.erase(&go);
        go.SetActive(true);
        // An image that was inactive at full scale would otherwise appear at once, with no growth
        // to see.
        if (fromZero && !going) t.SetLocalScale(eng::Vec3{0.0f});
        ui_tweens::ScaleTo(t, 1.0f, kPopTime);
    } else {
        if (!go.activeSelf() || going) return;
        eng::Tween::Kill(&t);
        goingOut_.insert(&go);
        eng::GameObject* target = &go;
        ui_tweens::ScaleTo(t, 0.0f, kPopTime).OnComplete([this, target] {
            goingOut_.erase(target);
            target->SetActive(false);
        });
    }
}

// With 5 images, a count of 2 shows images 0 and 1 and shrinks 2 to 4; a count of 7 is cut to 5
// and shows them all.
void UIGame::SetBulletsCount(int count) {
    const int n = static_cast<int>(bullets.size());
    count = std::clamp(count, 0, n);
    for (int i = 0; i < n; ++i) PopImage(bullets[static_cast<size_t>(i)].get(), i < count, false);
}

// With 5 slots, 2 passed and a total of 3, fills 0 and 1 grow, while the slot images 3 and 4 are
// switched off without animation.
void UIGame::SetSubstagePassed(int substageCount, int maxSubtagesCount) {
    const int n = static_cast<int>(subStages.size());
    substageCount = std::clamp(substageCount, 0, n);
    for (int i = 0; i < n; ++i) {
        SubstageSlot& slot = subStages[static_cast<size_t>(i)];
        if (i >= maxSubtagesCount)
            if (eng::UiImage* main = slot.subStageMain.get()) main->gameObject().SetActive(false);
        PopImage(slot.subStageFill.get(), i < substageCount, true);
    }
}

void UIGame::ShowReplay() {
    eng::CanvasGroup* banner = replay.get();
    if (!banner) return;
    replayFade_.Kill();
    replayBlink_.Kill();
    // The flag is otherwise cleared at the end of the fade-out, which may just have been killed
    // above. Left set, isReplayShown would deny a visible banner and HideReplay would do nothing.
    replayHiding_ = false;
    banner->gameObject().SetActive(true);
    banner->interactable = true;
    banner->alpha = 0.0f;
    replayFade_ = ui_tweens::FadeGroup(*banner, 1.0f, kPopTime);
    if (eng::UiImage* point = replayPoint.get())
        replayBlink_ = ui_tweens::FadeGraphic(*point, 0.0f, kPopTime)
                           .SetEase(eng::Ease::InOutSine)
                           .SetLoops(-1, eng::LoopType::Yoyo);
}

bool UIGame::isReplayShown() const {
    eng::CanvasGroup* banner = replay.get();
    return banner && banner->gameObject().activeSelf() && !replayHiding_;
}

// A banner already fading out counts as not shown, so a second call does not restart the fade.
// Past this check the banner pointer cannot be null.
void UIGame::HideReplay() {
    if (!isReplayShown()) return;
    eng::CanvasGroup* banner = replay.get();
    replayHiding_ = true;
    replayFade_.Kill();
    replayBlink_.Kill();
    // Input goes off when the fade starts, so the skip cannot be pressed again while the banner is
    // still visible.
    banner->interactable = false;
    eng::GameObject* go = &banner->gameObject();
    replayFade_ = ui_tweens::FadeGroup(*banner, 0.0f, kPopTime).OnComplete([this, go] {
        replayHiding_ = false;
        go->SetActive(false);
    });
}

// The banner goes first: should ending the turn raise the turn-end event, its handler finds the
// banner already hiding and returns.
void UIGame::ReplaySkip() {
    HideReplay();
    PlayerGunner* gunner = Player::GetInstance<PlayerGunner>();
    if (!gunner) return;
    if (PuzzleArea* area = gunner->currentArea.get()) area->EndTurnInstant();
    if (Gun* gun = gunner->currentGun.get())
        if (SmartBullet* shell = gun->currentShell()) shell->DestroyShell();
}

void UIGame::UpdateLenghtSlider(float value, float maxValue, float smooth) {
    eng::Slider* slider = drawLenghtSlider.get();
    if (!slider) return;
    if (slider->maxValue != maxValue) slider->maxValue = maxValue;
    const float dt = eng::Engine::Current().time().deltaTime();
    // sliderDampRefValue carries the smoothing speed from one call to the next, so the motion is
    // only smooth when this is called every frame.
    slider->value = Utilities::SmoothDamp(slider->value, value, sliderDampRefValue, smooth, dt);
}

void UIGame::ResetSlider(float time) {
    eng::Slider* slider = drawLenghtSlider.get();
    if (!slider) return;
    sliderReset_.Kill();
    // The getter and setter hold a bare slider pointer; the link to the slider's GameObject ends
    // the tween with it.
    sliderReset_ = eng::Tween::To([slider] { return slider->value; },
                                  [slider](float v) { slider->value = v; }, 0.0f, time)
                       .SetEase(eng::Ease::OutSine)
                       .SetLink(slider->gameObject())
                       .SetIgnoreTimeScale();
}
