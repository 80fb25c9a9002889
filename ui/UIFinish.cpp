/*
 * Drives the win screen from its reveal to the way out. Show fills the texts, scales the panels to
 * zero and plays them in on one timeline, which also starts the money count; a skin meter about to
 * fill takes the place of the money step. Control then leaves through ShowSkin, Bonus or Complete,
 * and leaving_ lets only the first of them act until Show clears it. ShowSkin and Complete hand
 * the level restart as a callback to a following screen where one opens; otherwise the restart is
 * requested from here.
 */
#include "ui/UIFinish.h"

#include <string>

#include "ads/AdvertisingAdapter.h"
#include "core/AudioHandler.h"
#include "core/ICurrency.h"
#include "core/User.h"
#include "core/UserData.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "levels/Stage.h"
#include "levels/StageManager.h"
#include "shooting/PlayerGunner.h"
#include "ui/LevelNumber.h"
#include "ui/UIChestRoom.h"
#include "ui/UIGift.h"
#include "ui/UIGiveSkin.h"
#include "ui/UILottery.h"
#include "ui/UIManager.h"
#include "ui/UIMoneys.h"
#include "ui/UIPerfectButton.h"
#include "ui/UIRateUs.h"
#include "ui/UIRoulette.h"
#include "ui/UIShop.h"
#include "ui/UIShopItem.h"
#include "ui/UIShopSlot.h"
#include "ui/UISkinProgress.h"
#include "ui/UiTweens.h"

namespace {
constexpr float kGrowTime = 0.4f;
constexpr float kDoneGrowTime = 0.5f;

int StageMoneys() {
    return UserData::instance ? UserData::instance->currentStageMoneys : 0;
}

// An amount of zero stays silent, so a level without earnings shows "+0" with no counting sound.
void PlayCountClip(int amount) {
    if (amount != 0 && AudioHandler::instance) AudioHandler::instance->PlayClip(UIFinish::kCountClip);
}

void RefreshWallet() {
    if (auto* moneys = UIManager::GetModule<UIMoneys>())
        moneys->UpdateMoneyText(true, MoneyType::MainCurrency, UIFinish::kCountTime, -1);
}
}  // namespace

void UIFinish::Awake() {
    UIScreen::Awake();
    if (eng::Button* b = doneButton.get()) b->onClick.Subscribe(this, &UIFinish::Complete);
    if (UIPerfectButton* bonus = bonusMultiplierButton.get())
        if (auto* b = bonus->GetComponent<eng::Button>())
            b->onClick.Subscribe(this, &UIFinish::WatchADForBonus);
}

void UIFinish::SetMoneysText(int value) {
    shownMoneys_ = value;
    if (eng::Text* t = moneysText.get()) t->text = "+" + std::to_string(value);
}

// The tween reads its start through shownMoneys_, so SetMoneysText(from) has to run before it is
// created. Each step writes the value back there, which lets a later count carry on from the
// number on screen. The old tween is killed first, or two counts would write the same label.
void UIFinish::CountMoneys(int from, int to) {
    count_.Kill();
    SetMoneysText(from);
    int* shown = &shownMoneys_;
    count_ = eng::Tween::To([shown] { return *shown; }, [this](int v) { SetMoneysText(v); }, to, kCountTime)
                 .SetLink(gameObject())
                 .SetIgnoreTimeScale();
    PlayCountClip(to);
}

void UIFinish::Show() {
    if (isShown()) return;
    UIScreen::Show();
    leaving_ = false;

    if (eng::Text* header = headerText.get()) {
        if (Stage* stage = Stage::actualStage.get()) {
            switch (stage->stageType) {
                // The number the head-up display showed for this level.
                case Stage::StageType::Default: header->text = level_number::Title(); break;
                case Stage::StageType::Bonus: header->text = "BONUS LEVEL"; break;
                case Stage::StageType::Tutorial: header->text = "TUTORIAL COMPLETED!"; break;
                default: break;  // the header as designed
            }
        }
        if (eng::Text* sub = subHeaderText.get())
            sub->gameObject().SetActive(header->text.find("COMPLETED") == std::string::npos);
    }
    SetMoneysText(0);
    if (eng::Text* kills = killsText.get()) {
        PlayerGunner* gunner = Player::GetInstance<PlayerGunner>();
        kills->text = "x" + std::to_string(gunner ? gunner->totalKillsCount : 0);
    }

    UISkinProgress* meter = skinProgress.get();
    std::optional<UIShop::LevelItemProgressInfo> info;
    StageManager* stages = StageManager::instance.get();
    if (auto* shop = UIManager::GetModule<UIShop>())
        info = shop->GetProgressInfoForCurrentLockedItem(stages ? stages->currentStageID : 1);
    // The order of the tests matters: info is checked before levelItems, and its size before
    // element 0. If one of them fails, the meter is hidden and the money panel comes without the
    // extra 0.35 s.
    const bool withSkin = meter && info && !info->levelItems.empty() && info->levelItems[0];
    if (withSkin)
        meter->InitializeProgress(info->currentProgress, info->progressToAddPerStage,
                                  info->levelItems[0].get(), 1.0f);
    else if (meter)
        meter->gameObject().SetActive(false);

    // The pieces start at scale zero here, before the timeline is built, so none of them shows at
    // full size while waiting for its turn.
    if (eng::RectTransform* panel = moneysPanel.get()) panel->transform().SetLocalScale(eng::Vec3{0.0f});
    if (eng::CanvasGroup* done = doneButtonGroup.get()) {
        done->transform().SetLocalScale(eng::Vec3{0.0f});
        done->alpha = 1.0f;
        done->interactable = true;
    }
    if (meter) meter->transform().SetLocalScale(eng::Vec3{0.0f});

    timeline_.Kill();
    timeline_ = eng::Tween::Sequence();
    float x = 0.0f;
    if (withSkin) {
        meter->gameObject().SetActive(true);
        meter->onProgressComplete.Subscribe(this, &UIFinish::ShowSkin);
        timeline_.Insert(0.1f,
                         ui_tweens::ScaleTo(meter->transform(), 1.0f, kGrowTime).SetEase(eng::Ease::OutBack));
        timeline_.InsertCallback(0.3f, [this] {
            if (UISkinProgress* m = skinProgress.get()) m->ProgressNext(0.5f, false);
        });
        if (meter->IsGonnaBeComplete()) {
            // The early return skips the same call at the end of Show, so this branch has to set
            // real time and the link itself. The panel and the done group stay at scale zero.
            timeline_.SetIgnoreTimeScale().SetLink(gameObject());
            return;  // the skin gift follows instead of the money panel
        }
        // Moves the later steps behind the meter: the panel comes at 0.65 s, the count at 0.75 s
        // and the done group at 1.0 s, instead of 0.3, 0.4 and 0.65 s.
        x = 0.35f;
    }
    if (eng::RectTransform* panel = moneysPanel.get())
        timeline_.Insert(x + 0.3f,
                         ui_tweens::ScaleTo(panel->transform(), 1.0f, kGrowTime).SetEase(eng::Ease::OutBack));
    // The earnings are read when the callback runs, not when the timeline is built, so coins
    // credited in between are counted too.
    timeline_.InsertCallback(x + 0.4f, [this] { CountMoneys(0, StageMoneys()); });
    if (eng::CanvasGroup* done = doneButtonGroup.get())
        timeline_.Insert(
            x + 0.65f,
            ui_tweens::ScaleTo(done->transform(), 1.0f, kDoneGrowTime).SetEase(eng::Ease::OutBack));
    timeline_.SetIgnoreTimeScale().SetLink(gameObject());
}

// Runs when the meter reports a full skin. The gift screen gets the new skin first and then the
// item now selected in shop category 0; either is left out when it is missing. Without a gift
// screen the level restarts directly, so the player is not left on a hidden screen.
void UIFinish::ShowSkin(ISkin* skin) {
    if (leaving_) return;
    leaving_ = true;
    Hide();
    std::vector<ISkin*> skins;
    if (skin) skins.push_back(skin);
    if (auto* shop = UIManager::GetModule<UIShop>())
        if (UIShopSlot* slot = shop->GetSelectedItem(0); slot && slot->item)
            skins.push_back(slot->item.get());
    auto restart = [] {
        if (User::instance) User::instance->RequestRestart(0.0f, 0.4f, false);
    };
    UIGiveSkin* gift = UIManager::GetModule<UIGiveSkin>();
    if (!gift) {
        restart();
        return;
    }
    // Set before EnableGift, so the restart is already in place whenever the gift screen closes.
    gift->onScreenClose = restart;
    gift->EnableGift(skins);
}

// leaving_ stays false while the video runs, because Bonus tests it and would return at once if it
// were set here. The done group is locked in the meantime so that Complete cannot be tapped, and
// it is unlocked whatever the answer.
void UIFinish::WatchADForBonus() {
    if (leaving_) return;
    eng::CanvasGroup* done = doneButtonGroup.get();
    if (done) done->interactable = false;
    eng::WeakRef<UIFinish> self(this);
    Core::Advertisement::AdvertisingAdapter::ShowRewardedAd(
        [self](bool rewarded) {
            UIFinish* screen = self.get();
            if (!screen) return;
            if (eng::CanvasGroup* g = screen->doneButtonGroup.get()) g->interactable = true;
            if (rewarded) screen->Bonus();
        },
        kBonusPlacement);
}

void UIFinish::Bonus() {
    if (leaving_) return;
    leaving_ = true;
    UserData* wallet = UserData::instance;
    // Read before any money is added, because the first AddMoneys changes what StageMoneys
    // returns. With 120 earned, 240 goes to the level's amount and 240 to the balance, and the
    // label then counts up to 360.
    const int base = StageMoneys();
    if (wallet) {
        // The level's earnings become three times the base...
        wallet->AddMoneys(2 * base, true, MoneyType::MainCurrency, 0.0f);
        // ...and so does what reached the balance: the stage credited the base already, the scene reload
        // right after discards the level's amount, so the bonus goes to the balance itself and is saved now.
        wallet->AddMoneys(2 * base, false, MoneyType::MainCurrency, 0.0f);
        if (User::instance) User::instance->SaveData();
    }
    CountMoneys(shownMoneys_, StageMoneys());
    RefreshWallet();
    if (eng::CanvasGroup* done = doneButtonGroup.get()) {
        done->interactable = false;
        ui_tweens::FadeGroup(*done, 0.0f, kCountTime);
    }
    // The 0.5 s delay outlasts the 0.35 s count and button fade, so the tripled sum can be seen
    // before the restart.
    if (User::instance) User::instance->RequestRestart(0.5f, 0.4f, false);
}

void UIFinish::Complete() {
    if (leaving_) return;
    leaving_ = true;
    RefreshWallet();
    if (eng::CanvasGroup* done = doneButtonGroup.get()) {
        done->interactable = false;
        ui_tweens::FadeGroup(*done, 0.0f, kCountTime);
    }
    // What may follow the win screen, first come first served; the level restarts once it closes: the chest
    // room when the keys bar is full, the money gift after every fifth level, the rate-us panel when it may
    // show (two levels passed in this run...).
    auto restart = [] {
        if (User::instance) User::instance->RequestRestart(0.0f, 0.4f, false);
    };
    // The win screen hands over and leaves: what follows stands alone, and its fade-out at the end shows the
    // level going, not the win screen again.
    // The chest room is followed by the roulette, its parting prize (when it has one to give).
    auto rouletteThenRestart = [restart] {
        if (!UIRoulette::OpenAfterChestRoom(restart)) restart();
    };
    // Each opener gets what should happen after its screen closes and returns false when it does
    // not open, in which case the next one is tried. At most one of them opens directly from here.
    if (UIChestRoom::OpenWhenKeysFull(rouletteThenRestart)) {
        Hide();
        return;
    }
    StageManager* stages = StageManager::instance.get();
    // Taken now and captured by value below, so the gift check after the lottery uses the level
    // just won.
    const int stageID = stages ? stages->currentStageID : 1;
    // A won bonus level opens the lottery; the money gift may still follow it.
    Stage* stage = Stage::actualStage.get();
    auto giftThenRestart = [stageID, restart] {
        if (!UIGift::OpenAfterWin(stageID, restart)) restart();
    };
    if (UILottery::OpenAfterBonus(stage && stage->stageType == Stage::StageType::Bonus, giftThenRestart)) {
        Hide();
        return;
    }
    if (UIGift::OpenAfterWin(stageID, restart)) {
        Hide();
        return;
    }
    UIRateUs* rateUs = UIManager::GetModule<UIRateUs>();
    if (rateUs && rateUs->IsAvailable()) {
        rateUs->onScreenClose = restart;
        rateUs->Show();
        Hide();
        return;
    }
    if (User::instance) User::instance->RequestRestart(0.5f, 0.4f, false);
}
