// The gift's timeline (real time): the present grows in and spins while the video button calls for
// attention and "no thanks" appears after 3 s. A rewarded video opens the present: after `showDelay` its
// inner parts shrink away, the prize grows in, the prize is credited, and 3 s later the gift closes.
#include "ui/UIGift.h"

#include "ads/AdvertisingAdapter.h"
#include "ads/EventsManager.h"
#include "core/AudioHandler.h"
#include "core/UserData.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Haptics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "engine/tween/Tween.h"
#include "ui/MetaTweens.h"
#include "ui/UIKeys.h"
#include "ui/UIManager.h"
#include "ui/UIMoneys.h"
#include "ui/UIPerfectButton.h"
#include "ui/UIShop.h"
#include "ui/UiTweens.h"

namespace {

// Does nothing for a screen that is absent or has no CanvasGroup, so callers can pass a module
// lookup straight in.
void FadeScreen(UIScreen* screen, float alpha, float duration) {
    if (!screen) return;
    if (auto* g = screen->GetComponent<eng::CanvasGroup>()) meta_tweens::Fade(g, alpha, duration);
}

void StopFx(eng::ParticleSystem* fx) {
    if (!fx) return;
    fx->Stop(true);
    fx->gameObject().SetActive(false);
}

}  // namespace

ICurrency* UIGift::Wallet() const {
    return currencyInterface ? currencyInterface : UserData::instance;
}

// Returns true only when the gift was activated, and only then takes over onClose; after false the
// caller has to carry on by itself.
bool UIGift::OpenAfterWin(int wonStageID, std::function<void()> onClose) {
    // The first test rules out 0 and negative ids, which the remainder alone would let through, as
    // 0 % n is 0.
    if (wonStageID < kEveryLevels || wonStageID % kEveryLevels != 0) return false;
    UIGift* gift = UIManager::GetModule<UIGift>();
    if (!gift || gift->gameObject().activeSelf()) return false;
    // Stored before activation, because enabling the object starts the gift through OnEnable.
    gift->onScreenClose = std::move(onClose);
    gift->gameObject().SetActive(true);
    return true;
}

void UIGift::OnEnable() {
    UIScreen::OnEnable();
    OnGiftActive();
}

void UIGift::OnGiftActive() {
    // Leaves before the other screens are faded or a prize is chosen.
    if (!IsAvailable()) {
        if (onGiftClose) onGiftClose();
        gameObject().SetActive(false);
        return;
    }
    FadeScreen(UIManager::GetModule<UIMoneys>(), 0.0f, 0.35f);
    FadeScreen(UIManager::GetModule<UIKeys>(), 0.0f, 0.35f);
    // No skin is passed, so a gift opened this way holds coins.
    InitializeGift(GetScreenName(), nullptr);
}

// The subscriptions outlive a closing of the gift, so they are made once. Without the flag a
// second opening would make one press ask for two videos.
void UIGift::BindButtons() {
    if (buttonsBound_) return;
    buttonsBound_ = true;
    if (UIPerfectButton* b = adButton.get())
        if (eng::Button* button = b->button.get())
            button->onClick.Subscribe(lifetime(), [this] { WatchAD(); });
    if (eng::Button* b = noThanks.get()) b->onClick.Subscribe(lifetime(), [this] { Hide(); });
}

// Undoes what the last run left behind: OpenGift switches the button group off, StopFx switches
// the effect off, and the present ends shrunk and inactive.
void UIGift::Reset() {
    hiding_ = false;
    if (eng::CanvasGroup* b = buttonCanvas.get()) {
        b->gameObject().SetActive(true);
        meta_tweens::SetGroup(b, 1.0f, true);
    }
    if (eng::CanvasGroup* c = rubiesCountGroup.get()) c->alpha = 1.0f;
    if (eng::CanvasGroup* t = treasureCanvas.get()) {
        t->alpha = 0.0f;
        t->transform().SetLocalScale(eng::Vec3{0.0f});
    }
    meta_tweens::SetButtonLook(noThanks.get(), false, 0.0f);
    if (eng::ParticleSystem* fx = itemFX.get()) fx->gameObject().SetActive(true);
    if (eng::Transform* present = gift.get()) {
        present->gameObject().SetActive(true);
        present->SetLocalScale(eng::Vec3{1.0f});
    }
}

// Reset has to come first, since the steps below start from the state it restores. TreasureLogic
// comes last because it hides the coin count that Reset makes visible.
void UIGift::InitializeGift(const std::string& headerText, ISkin* giftSkin) {
    BindButtons();
    Reset();
    if (eng::CanvasGroup* g = group.get() ? group.get() : UIScreen::group()) {
        g->alpha = 0.0f;
        g->interactable = true;
        meta_tweens::Fade(g, 1.0f, 0.35f);
    }
    if (eng::Text* h = header.get(); h && !headerText.empty()) h->text = headerText;
    if (eng::Transform* present = gift.get()) {
        // A spin or scale left from an earlier run would otherwise compete with the new tweens.
        eng::Tween::Kill(present);
        present->SetLocalScale(eng::Vec3{0.0f});
        meta_tweens::Scale(present, 2.0f, 0.5f);
        meta_tweens::SpinForever(present, 3.0f);
    }
    if (AudioHandler::instance) AudioHandler::instance->PlayRapid("giftJump", 0.917f);
    if (eng::ParticleSystem* fx = itemFX.get()) fx->Play();
    if (UIPerfectButton* b = adButton.get()) b->PlayAnimation(true);
    if (eng::CanvasGroup* t = treasureTextCanvas.get()) t->alpha = 0.0f;
    // The delayed step holds the button weakly, as it may be gone when the 3 s are over.
    eng::WeakRef<eng::Button> no(noThanks.get());
    ui_tweens::Delay(*this, 3.0f, [no] {
        if (!no) return;
        no->interactable = true;
        meta_tweens::FadeButton(no.get(), 0.5f, 1.0f);
    });
    bestTreasure = giftSkin;
    TreasureLogic();
}

// Fixes the prize before the video is offered. A skin hides the coin widgets; without one an
// amount is drawn and kept in moneysCount, so the label, the event and the credit use the same
// number.
void UIGift::TreasureLogic() {
    if (bestTreasure) {
        if (eng::UiImage* icon = treasureIcon.get()) {
            icon->gameObject().SetActive(true);
            icon->sprite = bestTreasure->GetIcon();
        }
        if (eng::UiImage* r = RubiesIcon.get()) r->gameObject().SetActive(false);
        if (eng::CanvasGroup* c = rubiesCountGroup.get()) c->alpha = 0.0f;
        return;
    }
    if (eng::UiImage* icon = treasureIcon.get()) icon->gameObject().SetActive(false);
    if (eng::UiImage* r = RubiesIcon.get()) r->gameObject().SetActive(true);
    // The + 1 lets kMaxMoneys itself be drawn, the upper bound being exclusive.
    moneysCount = eng::Random::Shared().Range(kMinMoneys, kMaxMoneys + 1);
    if (eng::Text* t = rubiesText.get()) t->text = "+" + std::to_string(moneysCount);
}

void UIGift::WatchAD() {
    if (hiding_) return;
    // Blocks a second request while the video is pending.
    if (eng::CanvasGroup* b = buttonCanvas.get()) b->interactable = false;
    eng::WeakRef<UIGift> self(this);
    Core::Advertisement::AdvertisingAdapter::ShowRewardedAd(
        [self](bool success) {
            // The answer may come after the gift is destroyed, hence the weak reference.
            if (self) self->OpenGift(success);
        },
        gameObject().name());
}

// Takes the video's result: a failed one closes the gift without a prize, a successful one starts
// the opening, with the prize shown and granted after showDelay.
void UIGift::OpenGift(bool success) {
    if (!success) {
        Hide();
        return;
    }
    if (eng::Transform* present = gift.get()) eng::Tween::Kill(present);
    if (eng::Animator* a = giftAnimator.get()) a->SetTrigger("open");
    if (AudioHandler* audio = AudioHandler::instance) {
        audio->PlayClip("giftOpen");
        audio->StopRapidPlay();
    }
    if (eng::CanvasGroup* b = buttonCanvas.get()) {
        meta_tweens::SetGroup(b, 0.0f, false);
        b->gameObject().SetActive(false);
    }
    if (UIPerfectButton* b = adButton.get()) b->StopAnimation(true);
    eng::WeakRef<UIGift> self(this);
    ui_tweens::Delay(*this, showDelay, [self] {
        if (!self) return;
        UIGift& g = *self;
        if (eng::Transform* present = g.gift.get()) {
            // The present's inner parts: the children of its first child's first child.
            if (present->childCount() > 0 && present->GetChild(0)->childCount() > 0)
                for (eng::Transform* part : present->GetChild(0)->GetChild(0)->children())
                    meta_tweens::Scale(part, 0.0f, 1.0f).SetDelay(0.75f);
            eng::WeakRef<eng::Transform> p(present);
            // The parts wait 0.75 s and shrink for 1 s, so they are gone at 1.75 s; the present is
            // switched off at 2.4 s, before the gift starts closing at 3 s.
            ui_tweens::Delay(g, 0.75f + 1.65f, [p] {
                if (p) p->gameObject().SetActive(false);
            });
        }
        eng::Transform* holder = g.treasurePreviewHolder.get();
        // A spinning preview needs a skin that has one, a holder, the treasurePreview setting and
        // no preview already in place; otherwise, as for coins, the flat panel grows in.
        if (g.bestTreasure && g.treasurePreview && holder && !g.temporalTreasurePreview &&
            g.bestTreasure->GetPreview()) {
            if (eng::GameObject* preview = g.bestTreasure->InstantiatePreview(holder)) {
                g.temporalTreasurePreview = preview;
                preview->transform().SetLocalScale(eng::Vec3{0.0f});
                meta_tweens::Scale(&preview->transform(), 1.0f, 0.5f);
                meta_tweens::SpinForever(&preview->transform(), 3.0f);
            }
        } else if (eng::CanvasGroup* panel = g.treasureCanvas.get()) {
            meta_tweens::Scale(&panel->transform(), 1.5f, 0.5f).SetEase(eng::Ease::OutBack);
            meta_tweens::Fade(panel, 1.0f, 0.5f);
        }
        if (eng::CanvasGroup* names = g.treasureTextCanvas.get()) {
            if (eng::Text* t = g.treasureNameText.get())
                t->text = g.bestTreasure ? g.bestTreasure->GetTitle() : "+" + std::to_string(g.moneysCount);
            meta_tweens::Fade(names, 1.0f, 0.3f);
        }
        if (eng::ParticleSystem* fx = g.openGiftFX.get()) {
            fx->gameObject().SetActive(true);
            fx->Play();
        }
        // Only a coin prize is reported here; a skin passes its own tag to the shop when it is
        // granted.
        if (!g.bestTreasure)
            Core::EventsManager::SendEvent_gift("moneyGift", std::to_string(g.moneysCount), 0);
        if (eng::RectTransform* r = g.rays.get())
            meta_tweens::SpinForever(&r->transform(), 5.0f, eng::Vec3{0, 0, 1});
        if (eng::Haptics* h = eng::Haptics::Current()) h->Light();
        // Granted before the closing delay starts, so the prize does not depend on how the gift
        // closes.
        g.OpenGiftTreasure();
        ui_tweens::Delay(g, 3.0f, [self] {
            if (self) self->Hide();
        });
    });
}

void UIGift::OpenGiftTreasure() {
    StopFx(itemFX.get());
    if (bestTreasure) {
        if (UIShop* shop = UIManager::GetModule<UIShop>())
            shop->BuyInstant(bestTreasure->GetName(), false, "random_ads");
        else
            eng::log::Warning("UIGift: no shop in the scene; the skin \"{}\" cannot be granted",
                              bestTreasure->GetName());
        return;
    }
    // Credits the amount drawn in TreasureLogic, the one the player has been shown.
    if (ICurrency* wallet = Wallet()) wallet->AddMoneys(moneysCount, false, MoneyType::MainCurrency, 1.0f);
}

// Reached from no thanks, a failed video and the timer after opening. The hiding_ flag lets only
// the first call through, so the callbacks are not raised twice, and it stops WatchAD during the
// fade. onGiftClose is raised at the start of the closing, onScreenClose at its end.
void UIGift::Hide() {
    if (!gameObject().activeSelf() || hiding_) return;
    hiding_ = true;
    if (onGiftClose) onGiftClose();
    if (AudioHandler::instance) AudioHandler::instance->StopRapidPlay();
    if (eng::Transform* present = gift.get()) {
        // Ends the endless spin before the shrink tween is added.
        eng::Tween::Kill(present);
        meta_tweens::Scale(present, 0.0f, 0.2f);
    }
    StopFx(itemFX.get());
    if (eng::GameObject* preview = temporalTreasurePreview.get()) {
        eng::Tween::Kill(&preview->transform());
        meta_tweens::Scale(&preview->transform(), 0.0f, 0.2f);
    }
    if (eng::CanvasGroup* b = buttonCanvas.get()) b->interactable = false;
    if (eng::Button* b = noThanks.get()) b->interactable = false;
    meta_tweens::Fade(treasureCanvas.get(), 0.0f, 0.55f);
    eng::CanvasGroup* g = group.get() ? group.get() : UIScreen::group();
    if (g) g->interactable = false;
    eng::WeakRef<UIGift> self(this);
    // Runs after 0.55 s, when the 0.2 s shrinks are over, so destroying the preview cuts nothing
    // short.
    auto finish = [self] {
        if (!self) return;
        UIGift& gift = *self;
        meta_tweens::Kill(gift.gift ? &gift.gift->gameObject() : nullptr);
        if (eng::GameObject* preview = gift.temporalTreasurePreview.get()) gift.world().Destroy(preview);
        // OpenGift makes a new preview only while this is empty.
        gift.temporalTreasurePreview = nullptr;
        // TreasureLogic hid one of the two icons; both come back so that the next gift can choose
        // again.
        if (eng::UiImage* i = gift.treasureIcon.get()) i->gameObject().SetActive(true);
        if (eng::UiImage* r = gift.RubiesIcon.get()) r->gameObject().SetActive(true);
        if (eng::RectTransform* r = gift.rays.get()) eng::Tween::Kill(&r->transform());
        if (UIPerfectButton* b = gift.adButton.get()) b->StopAnimation(false);
        // Cleared before the callback and the deactivation, so the gift can be closed again after
        // its next opening.
        gift.hiding_ = false;
        if (gift.onScreenClose) gift.onScreenClose();
        gift.gameObject().SetActive(false);
    };
    // Without a group there is no fade to wait for, so a plain delay of the same length runs the
    // same cleanup.
    if (g)
        meta_tweens::Fade(g, 0.0f, 0.55f).OnComplete(finish);
    else
        ui_tweens::Delay(*this, 0.55f, finish);
}
