/*
 * Runs one skin offer from opening to grant. EnableGift filters the list into treasure, which the
 * previews, the grant and the reward animation all read, and InitializeGift then fades the screen
 * in and arms the buttons. Accepting goes through WatchAD, GiveSkins after showDelay and Hide 2.2
 * s later; declining goes straight to Hide. Hide wraps onScreenClose, so that the previews are
 * cleared before the caller's callback runs.
 */
#include "ui/UIGiveSkin.h"

#include "ads/AdvertisingAdapter.h"
#include "core/AudioHandler.h"
#include "engine/core/Log.h"
#include "engine/platform/Haptics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/Tween.h"
#include "levels/IdleStage.h"
#include "ui/MetaTweens.h"
#include "ui/UIManager.h"
#include "ui/UIMoneys.h"
#include "ui/UIPerfectButton.h"
#include "ui/UIPreviewsHandler.h"
#include "ui/UIShop.h"
#include "ui/UIShopSlot.h"
#include "ui/UiTweens.h"

namespace {

// Raycast blocking follows interactable, so a disabled group also lets touches through to what
// lies behind it.
void SetGroup(eng::CanvasGroup* g, float alpha, bool interactable) {
    if (!g) return;
    g->alpha = alpha;
    g->interactable = interactable;
    g->blocksRaycasts = interactable;
}

// The label is searched for among inactive children too, and only alpha is written, so the colours
// set in the scene stay.
void SetNoThanks(eng::Button* b, bool enabled, float alpha) {
    if (!b) return;
    b->interactable = enabled;
    if (eng::Text* t = b->GetComponentInChildren<eng::Text>(true)) t->color.a = alpha;
    if (auto* img = b->GetComponent<eng::UiImage>()) img->color.a = alpha;
}

// Changes the look only; whether the button accepts clicks is set by the caller.
void FadeNoThanks(eng::Button* b, float alpha, float duration) {
    if (!b) return;
    if (eng::Text* t = b->GetComponentInChildren<eng::Text>(true)) meta_tweens::Fade(t, alpha, duration);
    if (auto* img = b->GetComponent<eng::UiImage>()) meta_tweens::Fade(img, alpha, duration);
}

}  // namespace

void UIGiveSkin::EnableGift(const std::vector<ISkin*>& skins) {
    std::vector<ISkin*> given;
    // Later steps dereference the entries of treasure unchecked, so nulls must be dropped here.
    for (ISkin* s : skins)
        if (s) given.push_back(s);
    // With nothing to give, the callback still runs, so a caller waiting for the close can go on.
    if (given.empty()) {
        // A copy: the callback may replace onScreenClose while it runs.
        if (auto close = onScreenClose) close();
        gameObject().SetActive(false);
        return;
    }
    Show();
    // Must be stored before InitializeGift, whose ShowPreviews reads it.
    treasure = std::move(given);
    opened = false;
    if (UIMoneys* moneys = UIManager::GetModule<UIMoneys>()) moneys->Hide();
    // An empty text keeps the header as it stands.
    InitializeGift("");
}

void UIGiveSkin::Reset() {
    SetGroup(buttonCanvas.get(), 1.0f, true);
    SetNoThanks(noThanks.get(), false, 0.0f);
    if (eng::GameObject* fx = itemFX.get()) fx->SetActive(true);
}

void UIGiveSkin::InitializeGift(const std::string& headerText) {
    Reset();
    // Alpha is set to 0 first, so the fade-in starts from transparent on a repeated showing too.
    if (eng::CanvasGroup* g = group()) {
        g->alpha = 0.0f;
        meta_tweens::Fade(g, 1.0f, 0.35f);
    }
    if (eng::Text* h = header.get(); h && !headerText.empty()) h->text = headerText;
    if (UIPerfectButton* b = adButton.get()) b->PlayAnimation(true);
    ShowPreviews();
    if (AudioHandler::instance) AudioHandler::instance->PlayClip("UI_GiveSkin_Open");
    eng::WeakRef<eng::Button> no(noThanks.get());
    // Reset left the decline button invisible and disabled. It accepts clicks 3 s after opening
    // and reaches half opacity at 4 s.
    ui_tweens::Delay(*this, 3.0f, [no] {
        if (!no) return;
        no->interactable = true;
        FadeNoThanks(no.get(), 0.5f, 1.0f);
    });
    // The buttons are bound once: a gift shown twice in a scene must not hand its skins over twice.
    if (buttonsBound_) return;
    buttonsBound_ = true;
    if (eng::Button* b = noThanks.get()) b->onClick.Subscribe(lifetime(), [this] { Hide(); });
    if (UIPerfectButton* b = adButton.get())
        if (eng::Button* button = b->button.get())
            button->onClick.Subscribe(lifetime(), [this] { WatchAD(); });
}

// The first skin supplies the flat icon and the name; the loop then fills the 3D previews in list
// order. The order therefore matters: with {item, wear} only the item is previewed, yet GiveSkins
// still hands over both, as it walks treasure itself.
void UIGiveSkin::ShowPreviews() {
    if (!treasure.empty()) {
        if (eng::UiImage* icon = skinIcon.get()) {
            icon->sprite = treasure.front()->GetIcon();
            icon->gameObject().SetActive(true);
        }
        if (eng::Text* t = skinName.get()) t->text = treasure.front()->GetTitle();
    }
    UIPreviewsHandler* p = previewsHandler.get();
    if (!p) return;
    for (size_t i = 0; i < treasure.size(); ++i) {
        ISkin* skin = treasure[i];
        // Skins without a preview are passed over here, though the first one has already given its
        // icon and name above.
        if (!skin->GetPreview()) continue;
        switch (skin->GetSkinType()) {
            case ISkinType::item:
                // An item takes the whole preview: no further skin is shown.
                p->SetItemPreview(skin);
                p->ShowPreviewAnimation(ISkinType::item);
                p->RunIdlePreviewAnimation(ISkinType::item);
                return;
            case ISkinType::character:
                p->SetCharacterPreview(skin);
                p->ShowPreviewAnimation(ISkinType::character);
                p->RunIdlePreviewAnimation(ISkinType::character);
                p->SendMessageToPreview(ISkinType::character, "emotion_instant", true);
                break;
            case ISkinType::wear:
                // A piece given on its own is shown on the character the player has selected.
                if (!p->previewWearTarget)
                    if (UIShop* shop = UIManager::GetModule<UIShop>())
                        if (UIShopSlot* c = shop->GetSelectedItem(IdleStage::kCharacterCategory);
                            c && c->item)
                            p->SetCharacterPreview(c->item.get());
                p->ShowPreviewAnimation(ISkinType::wear);
                // The index is the position in treasure, not a count of the pieces shown:
                // {character, wear, wear} passes 1 and 2.
                p->SetWearPreview(skin, static_cast<int>(i));
                break;
        }
    }
}

void UIGiveSkin::WatchAD() {
    // Blocks a second request through this group while the video is being shown.
    if (eng::CanvasGroup* g = buttonCanvas.get()) g->interactable = false;
    // The screen may be destroyed before the video or a delay ends, so each nested callback checks
    // the weak reference again.
    eng::WeakRef<UIGiveSkin> self(this);
    Core::Advertisement::AdvertisingAdapter::ShowRewardedAd(
        [self](bool success) {
            if (!self) return;
            if (!success) {
                // Without a reward nothing is granted and the screen stays open, so the player can
                // try again.
                if (eng::CanvasGroup* g = self->buttonCanvas.get()) g->interactable = true;
                return;
            }
            // The group stays non-interactable from the start of the request, so it takes no
            // clicks while it fades.
            meta_tweens::Fade(self->buttonCanvas.get(), 0.0f, 0.35f);
            // With the default showDelay of 0.5 s, the skins are granted 0.5 s after the reward
            // and the screen starts to close at 2.7 s.
            ui_tweens::Delay(*self, self->showDelay, [self] {
                if (!self) return;
                eng::log::Info("gifty");
                if (eng::GameObject* fx = self->openGiftFX.get()) fx->SetActive(true);
                if (eng::Haptics* h = eng::Haptics::Current()) h->Light();
                self->GiveSkins();
                ui_tweens::Delay(*self, 2.2f, [self] {
                    if (self) self->Hide();
                });
            });
        },
        "ad_rewarded_get_skin");
}

void UIGiveSkin::GiveSkins() {
    if (AudioHandler::instance) AudioHandler::instance->PlayClip("UI_GiveSkin_Get");
    UIPreviewsHandler* p = previewsHandler.get();
    if (p) p->SendMessageToPreview(ISkinType::character, "get", false);
    if (UIShop* shop = UIManager::GetModule<UIShop>())
        for (ISkin* skin : treasure) shop->BuyInstant(skin->GetName(), false, "levelPassed_ads");
    opened = true;
    // One animation is chosen for the whole gift, by the type of its first skin.
    if (p && !treasure.empty()) p->SelectPreviewAnimation(treasure.front()->GetSkinType());
    if (eng::RectTransform* r = rays.get())
        for (auto* img : r->gameObject().GetComponentsInChildren<eng::UiImage>(true))
            meta_tweens::Fade(img, 0.0f, 0.3f);
}

void UIGiveSkin::Hide() {
    // Once the object is inactive, a further call, such as the delayed one from WatchAD, must not
    // wrap the callback again.
    if (!gameObject().activeSelf()) return;
    if (eng::GameObject* fx = itemFX.get()) fx->SetActive(false);
    if (UIPreviewsHandler* p = previewsHandler.get()) p->HidePreviewAnimation();
    if (eng::CanvasGroup* g = buttonCanvas.get()) g->interactable = false;
    eng::WeakRef<UIGiveSkin> self(this);
    auto previous = onScreenClose;
    // Clearing the previews is left to the close callback, so they stay in place until the base
    // class raises it.
    onScreenClose = [self, previous] {
        // This runs as onScreenClose itself: putting `previous` back destroys this very callback with its
        // captures, so everything it still needs is taken into locals first.
        std::function<void()> next = previous;
        if (UIGiveSkin* gift = self.get()) {
            if (UIPreviewsHandler* p = gift->previewsHandler.get()) p->ClearPreview();
            if (UIPerfectButton* b = gift->adButton.get()) b->StopAnimation(false);
            // Restored before the callback runs: later gifts don't pile up wrappers, and a new
            // onScreenClose assigned by the callback isn't overwritten.
            gift->onScreenClose = next;
        }
        if (next) next();
    };
    // Comes after the wrapping, as the base class raises whatever onScreenClose holds.
    UIScreen::Hide();
}
