#include "ui/UIScreen.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "ui/UIManager.h"
#include "ui/UiTweens.h"

eng::Event<UIScreen&, bool> UIScreen::onAnyScreenShown;

void UIScreen::ReportShown(bool shown) {
    if (shown == reportedShown_) return;
    reportedShown_ = shown;
    onAnyScreenShown.Raise(*this, shown);
}

void UIScreen::OnEnable() {
    ReportShown(true);
}

void UIScreen::OnDisable() {
    ReportShown(false);
}

UIManager* UIScreen::manager() const {
    return UIManager::instance;
}

void UIScreen::Awake() {
    group();
}

eng::CanvasGroup* UIScreen::group() {
    if (!canvas) canvas = GetComponent<eng::CanvasGroup>();
    eng::CanvasGroup* g = canvas.get();
    // Read only once, before Hide can set it to false; a later reading could take that temporary
    // value for the designed one.
    if (g && !blockingKnown_) {
        blocksRaycasts_ = g->blocksRaycasts;
        blockingKnown_ = true;
    }
    return g;
}

bool UIScreen::isShown() const {
    return gameObject().activeSelf() && !hiding_;
}

void UIScreen::Show() {
    if (gameObject().activeSelf() && !hiding_) return;
    fadeTween_.Kill();
    hiding_ = false;
    gameObject().SetActive(true);
    // An object already active under an inactive parent gets no OnEnable from this Show.
    ReportShown(true);
    eng::CanvasGroup* g = group();
    if (!g) return;
    g->interactable = true;
    g->blocksRaycasts = blocksRaycasts_;
    g->alpha = 0.0f;
    fadeTween_ = ui_tweens::FadeGroup(*g, 1.0f, kFadeTime);
}

void UIScreen::Hide() {
    if (!gameObject().activeSelf() || hiding_) return;
    fadeTween_.Kill();
    eng::CanvasGroup* g = group();
    auto finish = [this] {
        hiding_ = false;
        // Inactive, the screen catches nothing anyway; a screen later opened by activating its object finds
        // its group as designed.
        if (eng::CanvasGroup* gr = canvas.get()) gr->blocksRaycasts = blocksRaycasts_;
        // A copy: the callback may replace onScreenClose while it runs (a screen that wraps it restores it).
        if (auto close = onScreenClose) close();
        gameObject().SetActive(false);
    };
    if (!g) {
        finish();
        return;
    }
    hiding_ = true;
    g->interactable = false;
    g->blocksRaycasts = false;
    fadeTween_ = ui_tweens::FadeGroup(*g, 0.0f, kFadeTime).OnComplete(finish);
}
