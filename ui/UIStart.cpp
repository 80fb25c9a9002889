/*
 * Connects the start screen's buttons and fills in its level details. Awake subscribes the
 * settings, shop and play controls; Start then writes the title, marks the kiosk levels and begins
 * the endless pulse of the prompt. The marking reads the league numbers held by UIStagesProgress,
 * so it has points to mark only once that path has been initialised.
 */
#include "ui/UIStart.h"

#include <algorithm>

#include "core/Settings.h"
#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "levels/IdleStage.h"
#include "levels/StageManager.h"
#include "ui/LevelNumber.h"
#include "ui/UIManager.h"
#include "ui/UISettings.h"
#include "ui/UIShop.h"
#include "ui/UIStagesProgress.h"
#include "ui/UiTweens.h"

namespace {
constexpr float kLabelHeight = 60.0f;
}

void UIStart::Awake() {
    UIScreen::Awake();
    if (eng::Button* b = settingsButton.get())
        b->onClick.Subscribe(lifetime(), [] {
            if (auto* settings = UIManager::GetModule<UISettings>()) settings->Show();
        });
    if (eng::Button* b = shopButton.get())
        b->onClick.Subscribe(lifetime(), [] {
            if (auto* shop = UIManager::GetModule<UIShop>()) shop->OpenCategory(0);
        });
    // When both play fields name the same button, the second subscription below is skipped, so one
    // tap calls Play once.
    if (eng::Button* b = playControl.get()) b->onClick.Subscribe(this, &UIStart::Play);
    // The prompt itself may be a button too (it lies above the full-screen control).
    if (eng::RectTransform* prompt = playButton.get())
        if (auto* b = prompt->GetComponent<eng::Button>(); b && b != playControl.get())
            b->onClick.Subscribe(this, &UIStart::Play);
}

void UIStart::Play() {
    if (!isShown()) return;
    IdleStage* idle = world().FindObjectOfType<IdleStage>();
    if (!idle) {
        eng::log::Warning("UIStart: the scene has no idle stage to start the level; the tap does nothing");
        return;
    }
    idle->TransitionToStage();
}

void UIStart::Start() {
    if (eng::Text* label = levelText.get()) label->text = level_number::Title();
    MarkKioskLevels();
    if (eng::RectTransform* play = playButton.get()) {
        // The pulse is relative to the prompt's own scale: from 1 it grows to 1.05 and returns.
        const eng::Vec3 rest = play->transform().localScale();
        pulse_ = ui_tweens::ScaleTo(play->transform(), rest + eng::Vec3{0.05f}, 1.0f)
                     .SetEase(eng::Ease::InOutSine)
                     .SetLoops(-1, eng::LoopType::Yoyo);
    }
}

void UIStart::SetUsername(const std::string& username) {
    if (eng::Text* field = nameField.get()) field->text = username;
}

void UIStart::MarkKioskLevels() {
    auto* path = UIManager::GetModule<UIStagesProgress>();
    StageManager* stages = StageManager::instance.get();
    auto settings = Settings::GetSettings();
    if (!path || !stages || !settings) return;
    std::vector<int> ahead;
    for (int n : path->LevelNumbersInCurrentLeague()) {
        // Kiosk levels are recognised by the stage's eventsNumber, not by the stage number `n`.
        const int events = stages->GetStageDataByStageNumber(n).eventsNumber;
        const auto& kiosks = settings->kioskLevelsNumbers;
        if (std::find(kiosks.begin(), kiosks.end(), events) == kiosks.end()) continue;
        path->SetPointSize(path->GetLevelInLeague(n), eng::Vec2{kKioskPointSize});
        if (n >= stages->currentStageID) ahead.push_back(n);
    }
    // Labels wait until every point has its size: ShowLabelAt copies a point's position, and a
    // later resize could shift the row under labels already placed.
    for (int n : ahead) path->ShowLabelAt(0, path->GetLevelInLeague(n), kLabelHeight);
}
