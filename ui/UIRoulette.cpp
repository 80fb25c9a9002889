// The roulette's timeline, all on real time: the lucky box pulses until tapped; 1 s after the tap the flash
// grows, at 1.2 s the box gives way to the strip, at 1.7 s the strip starts its run of `spinElements` slots
// over `spinTime`; when it stops the prize panel pops in, and its close button (usable 2 s later) gives the
// prize.
#include "ui/UIRoulette.h"

#include <algorithm>
#include <cmath>

#include "core/UserData.h"
#include "engine/core/Log.h"
#include "engine/platform/Haptics.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/IconFactory.h"
#include "engine/ui/Mask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "ui/MetaTweens.h"
#include "ui/RewardWidgets.h"
#include "ui/UIManager.h"
#include "ui/UIShop.h"
#include "ui/UIShopItem.h"
#include "ui/UIShopSlot.h"
#include "ui/UiTweens.h"

namespace {

// None stands for a name KindOf does not know. CanCredit refuses it, so such a treasure is not
// drawn as a prize.
enum class Kind { Coins, Gems, Gun, None };

// The match is on the exact name, so renaming a treasure in the data takes it out of the draw
// until this list follows.
Kind KindOf(const Treasure& t) {
    if (t.name == "Gold Coins") return Kind::Coins;
    if (t.name == "Gems") return Kind::Gems;
    if (t.name == "Gun") return Kind::Gun;
    return Kind::None;
}

// Without a running engine the step is 0 and the strip stands still.
float UnscaledDelta() {
    eng::Engine* e = eng::Engine::TryCurrent();
    return e ? e->time().unscaledDeltaTime() : 0.0f;
}

}  // namespace

// An assigned currencyInterface takes precedence over the global user data. The result can be
// null, and the cast keeps a null pointer null, so callers test it.
ICurrency* UIRoulette::Wallet() const {
    return currencyInterface ? currencyInterface : static_cast<ICurrency*>(UserData::instance);
}

UIShop* UIRoulette::Shop() const {
    return UIManager::GetModule<UIShop>();
}

bool UIRoulette::OpenAfterChestRoom(std::function<void()> onClose) {
    UIRoulette* r = UIManager::GetModule<UIRoulette>();
    if (!r || r->isShown()) return false;
    // The callback is stored only once the screen has really opened. On false it is dropped
    // uncalled, and the caller has to carry on by itself.
    if (!r->Open()) return false;
    r->onClose_ = std::move(onClose);
    return true;
}

bool UIRoulette::CanCredit(const Treasure& t) const {
    if (t.chance <= 0.0f) return false;
    switch (KindOf(t)) {
        case Kind::Coins:
        case Kind::Gems: return Wallet() && static_cast<int>(t.count.x) > 0;
        case Kind::Gun: {
            UIShop* shop = Shop();
            return shop && shop->GetRandomSlot(kGunCategory);
        }
        case Kind::None: return false;
    }
    return false;
}

void UIRoulette::Awake() {
    UIScreen::Awake();
    // The buttons may be created here, so the subscriptions have to follow.
    BuildScreen();
    if (eng::Button* b = tapToOpen.get())
        b->onClick.Subscribe(lifetime(), [this] { SpinRoulete(spinTime, spinElements); });
    if (eng::Button* b = closeButton.get()) b->onClick.Subscribe(lifetime(), [this] { GiveTreasure(); });
}

void UIRoulette::SetRandom() {
    std::vector<std::shared_ptr<const Treasure>> list;
    for (auto& ref : treasures)
        if (auto t = ref.shared(); t && CanCredit(*t)) list.push_back(t);
    treasureWin = Treasure::Draw(list, reward_widgets::SplitNames(bannedTreasures));
    // The amount is rolled once and kept, so the panel's text and the payment use the same number.
    treasureValue = treasureWin ? treasureWin->RollCount() : 0;
    // A gun prize is a gun chosen now, so the panel shows the very gun that is given.
    creditedItem_.clear();
    if (treasureWin && KindOf(*treasureWin) == Kind::Gun)
        if (UIShop* shop = Shop())
            if (UIShopSlot* slot = shop->GetRandomSlot(kGunCategory)) creditedItem_ = slot->item->GetName();
}

bool UIRoulette::Open() {
    if (isShown()) return false;
    // The draw happens before any state or widget changes, so a failed one leaves the closed
    // screen as it was.
    SetRandom();
    if (!treasureWin) {
        eng::log::Warning("UIRoulette: no prize can be won now; the roulette stays closed");
        return false;
    }
    given_ = false;
    opening_ = false;
    running_ = false;
    steps_ = 0;
    run_ = lastSpin = 0.0f;
    lastItem = 0;
    // Delayed steps left from an earlier opening would otherwise switch windows in the middle of
    // this one.
    for (auto& t : tweens_) t.Kill();
    tweens_.clear();
    // The strip starts with the other prizes' pictures; the prize itself only comes when it will stop in the
    // middle.
    slotIcons_.assign(static_cast<size_t>(kSlots), "");
    // Each slot takes the next treasure after lastItem that is not the prize. With A, B, C and
    // prize B, the first slot gets A and lastItem becomes 1; the second skips B, gets C, and
    // lastItem wraps to 0, so the strip reads A, C, A, C. If the prize is the only treasure, it
    // fills the slots itself.
    for (int i = 0; i < kSlots; ++i) {
        std::shared_ptr<const Treasure> filler;
        for (size_t k = 0; k < treasures.size() && !filler; ++k) {
            auto t = treasures[(static_cast<size_t>(lastItem) + k) % treasures.size()].shared();
            if (t && t != treasureWin) {
                filler = t;
                lastItem = static_cast<int>((static_cast<size_t>(lastItem) + k + 1) % treasures.size());
            }
        }
        PaintSlot(i, filler ? *filler : *treasureWin, false);
    }
    PlaceSlots();
    window = RouletteWindow::LuckyBox;
    UIScreen::Show();
    if (eng::RectTransform* b = luckyBox.get()) {
        b->gameObject().SetActive(true);
        b->transform().SetLocalScale(eng::Vec3{1.0f});
    }
    if (eng::RectTransform* s = strip.get()) s->gameObject().SetActive(false);
    if (eng::RectTransform* f = treasureFrame.get()) f->gameObject().SetActive(false);
    if (eng::Button* b = closeButton.get()) b->interactable = false;
    if (eng::RectTransform* m = marker_.get()) m->gameObject().SetActive(false);
    if (eng::RectTransform* f = flash.get()) {
        f->gameObject().SetActive(false);
        f->transform().SetLocalScale(eng::Vec3{0.0f});
    }
    if (eng::Button* tap = tapToOpen.get()) {
        tap->gameObject().SetActive(true);
        tap->interactable = true;
        tap->transform().SetLocalScale(eng::Vec3{1.0f});
        // The pulse loops without end; SpinRoulete stops it by killing the tweens on this
        // transform.
        tweens_.push_back(eng::DoScale(tap->transform(), 1.1f, 0.5f)
                              .SetEase(eng::Ease::InOutSine)
                              .SetLoops(-1, eng::LoopType::Yoyo)
                              .SetIgnoreTimeScale()
                              .SetLink(*tap));
    }
    return true;
}

// Records the icon name beside the picture, so slotIcons_ must keep the same order as slots. The
// win flag changes nothing but the object's name.
void UIRoulette::PaintSlot(int listIndex, const Treasure& t, bool win) {
    if (listIndex < 0 || listIndex >= static_cast<int>(slots.size())) return;
    slotIcons_[static_cast<size_t>(listIndex)] = t.icon;
    if (eng::UiImage* img = slots[static_cast<size_t>(listIndex)].get()) {
        img->sprite = eng::IconFactory::Get(t.icon.empty() ? "star" : t.icon);
        img->gameObject().SetName(win ? "Win Slot" : "Slot");
    }
}

// The phase is the distance moved since the last whole step. Slot kMiddle rests at 0 and lower
// indices sit above it; half a step into the move, every slot is half a height lower. A step
// raises a slot's index by one and cuts the phase by one height, and the two cancel out, so the
// picture does not jump when the slots rotate.
void UIRoulette::PlaceSlots() {
    const float phase = run_ - lastSpin;
    for (size_t i = 0; i < slots.size(); ++i)
        if (eng::UiImage* img = slots[i].get())
            if (auto* r = img->GetComponent<eng::RectTransform>())
                r->anchoredPosition.y =
                    static_cast<float>(kMiddle - static_cast<int>(i)) * kSlotHeight - phase;
}

// Gives an empty string until Open has filled the icon list.
std::string UIRoulette::MiddleIcon() const {
    return kMiddle < static_cast<int>(slotIcons_.size()) ? slotIcons_[kMiddle] : std::string{};
}

void UIRoulette::SpinRoulete(float time, int elements) {
    // Taps after the first are ignored, as opening_ stays set until the next Open.
    if (opening_ || window != RouletteWindow::LuckyBox || !treasureWin) return;
    opening_ = true;
    // The prize enters kMiddle steps before the end, so the run needs at least kMiddle + 1 steps.
    // With elements at 0, it comes in at step 1.
    const int total = std::max(kMiddle + 1, elements);
    if (eng::Button* tap = tapToOpen.get()) {
        tap->interactable = false;
        eng::Tween::Kill(&tap->transform());
        if (auto* label = tap->GetComponentInChildren<eng::Text>()) meta_tweens::Fade(label, 0.0f, 0.5f);
    }
    if (eng::RectTransform* box = luckyBox.get())
        tweens_.push_back(
            eng::DoShakePosition(box->transform(), 2.0f, eng::Vec3{10.0f, 10.0f, 0.0f}, 15, 70.0f, false)
                .SetIgnoreTimeScale()
                .SetLink(*box));
    // The delayed steps outlive this call, so each one looks the screen up again through the weak
    // reference.
    eng::WeakRef<UIRoulette> self(this);
    tweens_.push_back(ui_tweens::Delay(*this, 1.0f, [self] {
        UIRoulette* r = self.get();
        eng::RectTransform* f = r ? r->flash.get() : nullptr;
        if (!f) return;
        f->gameObject().SetActive(true);
        meta_tweens::Scale(&f->transform(), 8.0f, 1.0f).SetEase(eng::Ease::OutSine);
    }));
    tweens_.push_back(ui_tweens::Delay(*this, 1.2f, [self] {
        UIRoulette* r = self.get();
        if (!r) return;
        r->window = RouletteWindow::Roulette;
        if (eng::RectTransform* b = r->luckyBox.get()) b->gameObject().SetActive(false);
        if (eng::Button* tap = r->tapToOpen.get()) tap->gameObject().SetActive(false);
        if (eng::RectTransform* s = r->strip.get()) s->gameObject().SetActive(true);
        if (eng::RectTransform* m = r->marker_.get()) m->gameObject().SetActive(true);
        // The fade starts at 1.2 s and lasts 0.5 s, so the flash is gone at 1.7 s, just as the
        // strip begins to move.
        if (eng::RectTransform* f = r->flash.get())
            if (auto* img = f->GetComponent<eng::UiImage>())
                meta_tweens::Fade(img, 0.0f, 0.5f).OnComplete([self] {
                    if (self && self->flash) self->flash->gameObject().SetActive(false);
                });
    }));
    tweens_.push_back(ui_tweens::Delay(*this, 1.7f, [self, time, total] {
        UIRoulette* r = self.get();
        if (!r) return;
        r->runTo_ = static_cast<float>(total) * kSlotHeight;
        // Update divides by this time, so it must stay above zero.
        r->runTime_ = std::max(0.01f, time);
        r->run_ = r->lastSpin = 0.0f;
        r->runClock_ = 0.0f;
        r->steps_ = 0;
        // Update does nothing until this flag is set, so the run's values are all in place before
        // the first frame uses them.
        r->running_ = true;
    }));
}

// Moves the strip on by one slot. Both lists must turn together, or MiddleIcon would name the
// wrong picture, and both need at least one element for the rotation.
void UIRoulette::StepStrip() {
    // The bottom slot comes back at the top.
    std::rotate(slots.rbegin(), slots.rbegin() + 1, slots.rend());
    std::rotate(slotIcons_.rbegin(), slotIcons_.rbegin() + 1, slotIcons_.rend());
    steps_ += 1;
    lastSpin += kSlotHeight;
    // The distance was stored as a float, so the division is rounded back to the whole number of
    // steps.
    const int total = static_cast<int>(std::lround(runTo_ / kSlotHeight));
    // The slot coming in now reaches the middle kMiddle steps later: at the last step it carries the prize.
    if (steps_ == total - kMiddle) {
        // With a kMiddle of 2 and 30 steps, the prize is painted at the top in step 28, moves down
        // in step 29 and stands in the middle at step 30.
        PaintSlot(0, *treasureWin, true);
    } else if (!treasures.empty()) {
        // Fillers carry on from where Open left lastItem, so the order of pictures continues
        // through the run.
        std::shared_ptr<const Treasure> filler;
        for (size_t k = 0; k < treasures.size() && !filler; ++k) {
            const size_t at = (static_cast<size_t>(lastItem) + k) % treasures.size();
            auto t = treasures[at].shared();
            if (t && t != treasureWin) {
                filler = t;
                lastItem = static_cast<int>((at + 1) % treasures.size());
            }
        }
        PaintSlot(0, filler ? *filler : *treasureWin, !filler);
    }
    if (eng::Haptics* h = eng::Haptics::Current()) h->Light();
}

void UIRoulette::Update() {
    if (!running_) return;
    runClock_ += UnscaledDelta();
    // Capping at 1 makes the strip end exactly on runTo_, even when the last frame is long.
    const float k = std::min(1.0f, runClock_ / runTime_);
    // The strip starts fast and slows down: at half the time, 1 - 0.5^4 = 0.9375 of the way is
    // done, about 28 of 30 slots.
    const float eased = 1.0f - std::pow(1.0f - k, 4.0f);
    // A long frame can cross several slots, so the steps below run in a loop. The small tolerance
    // lets the last step count despite float rounding, and the second condition prevents a step
    // beyond the end, which would push the prize out of the middle.
    run_ = runTo_ * eased;
    while (run_ - lastSpin >= kSlotHeight - 1e-3f && lastSpin + kSlotHeight <= runTo_ + 1e-3f) StepStrip();
    PlaceSlots();
    if (k >= 1.0f) {
        running_ = false;
        ShowTreasure();
    }
}

void UIRoulette::ShowTreasure() {
    if (!treasureWin) return;
    window = RouletteWindow::Treasure;
    if (eng::RectTransform* s = strip.get()) s->gameObject().SetActive(false);
    if (eng::RectTransform* m = marker_.get()) m->gameObject().SetActive(false);
    eng::RectTransform* frame = treasureFrame.get();
    if (!frame) return;
    frame->gameObject().SetActive(true);
    frame->transform().SetLocalScale(eng::Vec3{0.0f});
    meta_tweens::Scale(&frame->transform(), 1.0f, 0.45f).SetDelay(0.3f).SetEase(eng::Ease::OutBack);
    const Kind kind = KindOf(*treasureWin);
    // The gun is found by the name chosen in SetRandom. If its slot is gone, the treasure's own
    // icon and a general title are shown instead.
    UIShopSlot* gun = kind == Kind::Gun && Shop() ? Shop()->GetItemSlot(creditedItem_) : nullptr;
    if (eng::UiImage* icon = treasureIcon.get()) {
        eng::SpritePtr picture = gun && gun->item ? gun->item->GetIcon() : nullptr;
        icon->sprite =
            picture ? picture : eng::IconFactory::Get(treasureWin->icon.empty() ? "star" : treasureWin->icon);
        icon->preserveAspect = true;
    }
    if (eng::Text* t = treasureName.get())
        t->text = gun && gun->item    ? gun->item->GetTitle()
                  : kind == Kind::Gun ? "NEW GUN"
                                      : treasureWin->name;
    // Without a description the amount stands in for it, for example "+250" for a rolled value of
    // 250.
    if (eng::Text* t = treasureDescription.get())
        t->text =
            treasureWin->description.empty() ? "+" + std::to_string(treasureValue) : treasureWin->description;
    if (eng::Haptics* h = eng::Haptics::Current()) h->Medium();
    if (eng::Button* b = closeButton.get()) {
        b->interactable = false;
        b->transform().SetLocalScale(eng::Vec3{0.0f});
        eng::WeakRef<eng::Button> ref(b);
        // The button pops in after 2 s and takes taps when the pop ends, at 2.4 s, so a stray tap
        // cannot skip the prize.
        meta_tweens::Scale(&b->transform(), 1.0f, 0.4f)
            .SetDelay(2.0f)
            .SetEase(eng::Ease::OutBack)
            .OnComplete([ref] {
                if (ref) ref->interactable = true;
            });
    }
}

// Needs a drawn prize, which GiveTreasure checks before calling.
void UIRoulette::Credit() {
    switch (KindOf(*treasureWin)) {
        case Kind::Coins:
            if (ICurrency* w = Wallet()) w->AddMoneys(treasureValue, false, MoneyType::MainCurrency, 0.0f);
            break;
        case Kind::Gems:
            if (ICurrency* w = Wallet())
                w->AddMoneys(treasureValue, false, MoneyType::SecondoryCurrency, 0.0f);
            break;
        case Kind::Gun: {
            UIShop* shop = Shop();
            // The gun shown, or another one if it was bought meanwhile.
            UIShopSlot* slot = shop ? shop->GetItemSlot(creditedItem_) : nullptr;
            if (!slot || !slot->item || slot->item->unlocked)
                slot = shop ? shop->GetRandomSlot(kGunCategory) : nullptr;
            // A slot can only have come from a shop, so finding one also proves that shop is not
            // null.
            if (slot && slot->item) {
                creditedItem_ = slot->item->GetName();
                shop->BuyInstant(creditedItem_, true, "random_ads");
            }
            break;
        }
        case Kind::None: break;
    }
}

void UIRoulette::GiveTreasure() {
    if (given_ || window != RouletteWindow::Treasure || !treasureWin) return;
    // Set before the payment, so a second tap while the screen closes cannot pay again.
    given_ = true;
    Credit();
    onDrop.Raise(treasureWin->name);
    // The callback leaves the member before it is used, so it belongs to this opening alone. The
    // explicit reset is needed because a moved-from std::function has no defined content.
    auto close = std::move(onClose_);
    onClose_ = nullptr;
    // Must be assigned before Hide. It is set even when there is no callback, which replaces the
    // handler of the previous opening.
    onScreenClose = [close] {
        if (close) close();
    };
    window = RouletteWindow::Ready;
    Hide();
}

void UIRoulette::BuildScreen() {
    auto* root = gameObject().GetComponent<eng::RectTransform>();
    // A strip that is already bound means the layout exists, whether from the scene or an earlier
    // call, and building again would double it.
    if (!root || strip) return;
    eng::World& w = world();
    namespace rw = reward_widgets;
    rw::Shade(*root, eng::Color{0.03f, 0.10f, 0.16f, 0.95f});
    rw::Label(w, root, "Title", eng::Vec2{960.0f, 140.0f}, eng::Vec2{0.0f, 700.0f}, 92.0f, "LUCKY BOX",
              eng::Color{0.45f, 0.95f, 1.0f, 1.0f});
    eng::UiImage* box =
        rw::Picture(w, root, "LuckyBox", "lucky_box", eng::Vec2{520.0f}, eng::Vec2{0.0f, 120.0f});
    luckyBox = box->GetComponent<eng::RectTransform>();
    tapToOpen = rw::Button(w, root, "TapToOpen", eng::Vec2{520.0f, 150.0f}, eng::Vec2{0.0f, -360.0f},
                           eng::Color{0.24f, 0.76f, 0.35f, 1.0f}, "TAP TO OPEN", 64.0f);
    // The strip's window: three slots tall, the running slots clipped to it.
    eng::UiImage* frame = rw::Picture(w, root, "Strip", "", eng::Vec2{300.0f, 3.0f * kSlotHeight + 20.0f},
                                      eng::Vec2{0.0f, 120.0f}, eng::Color{0.9f, 0.95f, 1.0f, 1.0f});
    frame->gameObject().AddComponent<eng::Mask>();
    auto* stripRect = frame->GetComponent<eng::RectTransform>();
    strip = stripRect;
    // Open and StepStrip address slots and slotIcons_ by the same index, so both hold kSlots
    // entries. The pictures are 20 units smaller than a slot, which leaves a gap between
    // neighbours, and PlaceSlots sets their height later.
    for (int i = 0; i < kSlots; ++i)
        slots.emplace_back(
            rw::Picture(w, stripRect, "Slot", "star", eng::Vec2{kSlotHeight - 20.0f}, eng::Vec2{0.0f}));
    eng::UiImage* marker = rw::Picture(w, root, "Marker", "wheel_pointer", eng::Vec2{90.0f},
                                       eng::Vec2{-200.0f, 120.0f}, eng::Color{1.0f, 0.8f, 0.2f, 1.0f});
    marker->transform().SetLocalRotation(eng::Euler(eng::Vec3{0.0f, 0.0f, 90.0f}));
    marker_ = marker->GetComponent<eng::RectTransform>();
    // The marker, strip, flash and prize panel start hidden, the same state that Open restores
    // before each spin.
    marker->gameObject().SetActive(false);
    stripRect->gameObject().SetActive(false);
    eng::UiImage* flashImage = rw::Picture(w, root, "Flash", "star", eng::Vec2{200.0f},
                                           eng::Vec2{0.0f, 120.0f}, eng::Color{1.0f, 1.0f, 1.0f, 0.9f});
    flash = flashImage->GetComponent<eng::RectTransform>();
    flashImage->gameObject().SetActive(false);
    eng::UiImage* panel = rw::Picture(w, root, "Treasure", "", eng::Vec2{760.0f, 700.0f},
                                      eng::Vec2{0.0f, 60.0f}, eng::Color{0.10f, 0.22f, 0.34f, 0.98f});
    auto* panelRect = panel->GetComponent<eng::RectTransform>();
    treasureFrame = panelRect;
    treasureIcon = rw::Picture(w, panelRect, "Icon", "coin", eng::Vec2{240.0f}, eng::Vec2{0.0f, 150.0f});
    treasureName =
        rw::Label(w, panelRect, "Name", eng::Vec2{700.0f, 100.0f}, eng::Vec2{0.0f, -40.0f}, 72.0f, "");
    treasureDescription = rw::Label(w, panelRect, "Description", eng::Vec2{700.0f, 90.0f},
                                    eng::Vec2{0.0f, -140.0f}, 60.0f, "", eng::Color{1.0f, 0.85f, 0.3f, 1.0f});
    closeButton = rw::Button(w, panelRect, "Collect", eng::Vec2{420.0f, 130.0f}, eng::Vec2{0.0f, -270.0f},
                             eng::Color{0.24f, 0.76f, 0.35f, 1.0f}, "COLLECT", 60.0f);
    panelRect->gameObject().SetActive(false);
}
