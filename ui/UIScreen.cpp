#include "ui/UIScreen.h"

#include "engine/scene/GameObject.h"
#include "engine/ui/Canvas.h"
#include "ui/UIManager.h"
#include "ui/UiTweens.h"

UIManager* UIScreen::manager() const { return UIManager::instance; }

void UIScreen::Awake() {
    if (!canvas) canvas = GetComponent<eng::CanvasGroup>();
}

eng::CanvasGroup* UIScreen::group() {
    if (!canvas) canvas = GetComponent<eng::CanvasGroup>();
    return canvas.get();
}

bool UIScreen::isShown() const { return gameObject().activeSelf() && !hiding_; }

void UIScreen::Show() {
    if (gameObject().activeSelf() && !hiding_) return;
    fadeTween_.Kill();
    hiding_ = false;
    gameObject().SetActive(true);
    eng::CanvasGroup* g = group();
    if (!g) return;
    g->interactable = true;
    g->alpha = 0.0f;
    fadeTween_ = ui_tweens::FadeGroup(*g, 1.0f, kFadeTime);
}

void UIScreen::Hide() {
    if (!gameObject().activeSelf() || hiding_) return;
    fadeTween_.Kill();
    eng::CanvasGroup* g = group();
    auto finish = [this] {
        hiding_ = false;
        if (onScreenClose) onScreenClose();
        gameObject().SetActive(false);
    };
    if (!g) {
        finish();
        return;
    }
    hiding_ = true;
    g->interactable = false;
    fadeTween_ = ui_tweens::FadeGroup(*g, 0.0f, kFadeTime).OnComplete(finish);
}
