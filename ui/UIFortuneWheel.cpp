// The wheel's timeline, all on real time: opening (the group fades in, the title and the wheel pop up), the
// spin (drawn first, then the buttons shrink away), the prize panel, and the way back to a second spin or
// out. The spin runs in Update from the engine's unscaled frame time, so a slowed or paused game clock does
// not hold the wheel.
#include "ui/UIFortuneWheel.h"

#include <algorithm>
#include <cmath>

#include "ads/AdvertisingAdapter.h"
#include "core/User.h"
#include "core/UserData.h"
#include "core/Utilities.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/platform/Haptics.h"
#include "engine/scene/Engine.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/store/Prefs.h"
#include "engine/tween/TransformTweens.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/IconFactory.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Selectable.h"
#include "engine/ui/Text.h"
#include "engine/ui/UiImage.h"
#include "ui/MetaTweens.h"
#include "ui/Purchases.h"
#include "ui/RewardWidgets.h"
#include "ui/UIManager.h"
#include "ui/UIOfflineEarnings.h"
#include "ui/UIShop.h"
#include "ui/UIShopItem.h"
#include "ui/UIShopSlot.h"
#include "ui/UIStart.h"
#include "ui/UiTweens.h"

namespace {

// Sets more than the disc: prize icons sit at 0.33 of it from the centre (about 271), and the
// pointer sits half of it plus 20 above the centre (430).
constexpr float kWheelSize = 820.0f;
constexpr eng::Vec2 kWheelAt{0.0f, 180.0f};

bool Contains(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

// The scale drops to zero at once, not after the delay, so the object stays unseen until its turn.
void Pop(eng::Transform* t, float delay, float duration) {
    if (!t) return;
    t->SetLocalScale(eng::Vec3{0.0f});
    meta_tweens::Scale(t, 1.0f, duration).SetDelay(delay).SetEase(eng::Ease::OutBack);
}

void SetShown(eng::Component* c, bool shown) {
    if (c) c->gameObject().SetActive(shown);
}

// Brings a button back at full size and pressable.
void Restore(eng::Button* b) {
    if (!b) return;
    // A Shrink may still be running on this button. Left alive, it would pull the scale back to
    // zero and then switch the button off again, so it is killed before the state is set.
    eng::Tween::Kill(&b->transform());
    b->gameObject().SetActive(true);
    b->transform().SetLocalScale(eng::Vec3{1.0f});
    b->interactable = true;
}

void Shrink(eng::Button* b) {
    // SpinWheel shrinks both spin buttons although only one is shown; the hidden one drops out
    // here.
    if (!b || !b->gameObject().activeSelf()) return;
    // Presses are refused from the first moment, not only once the 0.4 s shrink has ended.
    b->interactable = false;
    eng::Tween::Kill(&b->transform());
    eng::WeakRef<eng::Button> ref(b);
    meta_tweens::Scale(&b->transform(), 0.0f, 0.4f).OnComplete([ref] {
        if (ref) ref->gameObject().SetActive(false);
    });
}

// Gives 0 without a running engine, and Update then neither advances the spin nor smooths the
// pointer.
float UnscaledDelta() {
    eng::Engine* e = eng::Engine::TryCurrent();
    return e ? e->time().unscaledDeltaTime() : 0.0f;
}

}  // namespace

// An assigned currencyInterface wins over the player's own data. The result can be null, which is
// why CanCredit and Credit test it.
ICurrency* UIFortuneWheel::Wallet() const {
    return currencyInterface ? currencyInterface : static_cast<ICurrency*>(UserData::instance);
}

UIShop* UIFortuneWheel::Shop() const {
    return UIManager::GetModule<UIShop>();
}

// A day number that changes when Now() passes a multiple of 86400: 172799 gives 1 and 172800 gives
// 2. The free spin therefore returns with the new day, not 24 hours after the last one.
int UIFortuneWheel::Today() {
    return static_cast<int>(std::floor(UIOfflineEarnings::Now() / 86400.0));
}

void UIFortuneWheel::Awake() {
    UIScreen::Awake();
    // Has to come before the subscriptions: it fills in the buttons they look up, and a button
    // that is still null gets no handler.
    BuildScreen();
    if (eng::Button* b = freeSpinButton.get()) b->onClick.Subscribe(lifetime(), [this] { SpinWheel(); });
    if (eng::Button* b = spinButton.get())
        b->onClick.Subscribe(lifetime(), [this] {
            if (spinning_ || treasureShown_) return;
            // The second spin is paid by a rewarded video.
            if (eng::Button* s = spinButton.get()) s->interactable = false;
            eng::WeakRef<UIFortuneWheel> self(this);
            Core::Advertisement::AdvertisingAdapter::ShowRewardedAd(
                [self](bool rewarded) {
                    UIFortuneWheel* w = self.get();
                    // The video's answer may arrive after the wheel was closed or destroyed; no
                    // spin may start then.
                    if (!w || !w->isShown()) return;
                    // SpinWheel is called only after a reward. When it starts, it shrinks the
                    // button itself; when it refuses, the button is made pressable again.
                    if (!rewarded || !w->SpinWheel()) {
                        if (eng::Button* s = w->spinButton.get()) s->interactable = true;
                    }
                },
                kSpinPlacement);
        });
    if (eng::Button* b = noThanksButton.get()) b->onClick.Subscribe(lifetime(), [this] { CloseWheel(); });
    // The start screen's button comes with the game scene's start (the wheel itself waits inactive).
    if (User* hub = User::instance)
        hub->onGameInit.Subscribe(lifetime(), [this] {
            AddOpenButton();
            RefreshOpenButton();
        });
}

void UIFortuneWheel::Start() {
    AddOpenButton();
    RefreshOpenButton();
}

// The default of -1 stands for a free spin never taken, so it does not match today. An empty prize
// list, or one where nothing can be credited now, also means no free spin, and the start screen's
// button stays hidden.
bool UIFortuneWheel::FreeSpinAvailable() const {
    if (eng::Prefs::GetInt(kLastFreeSpinDayKey, -1) == Today()) return false;
    return std::any_of(treasures.begin(), treasures.end(),
                       [this](const WheelTreasure& t) { return CanCredit(t); });
}

// Uses the same name tests as Credit, and the two have to change together: a prize allowed here
// but not handled there would be won and give nothing. "Gold" and "Ruby" may stand anywhere in the
// name, while "Character" must match exactly.
bool UIFortuneWheel::CanCredit(const WheelTreasure& t) const {
    if (t.chance <= 0.0f) return false;
    if (Contains(t.treasureName, "Gold") || Contains(t.treasureName, "Ruby")) return t.count > 0 && Wallet();
    if (t.treasureName == "Character") {
        UIShop* shop = Shop();
        return shop && shop->GetRandomSlot(kCharacterCategory);
    }
    // Nothing in the game could take any other prize: it is never offered as won.
    return false;
}

void UIFortuneWheel::AddOpenButton() {
    // Start and onGameInit both come here, in either order, so the button is built once. If the
    // start screen is not there yet, nothing is built and the later call tries again.
    if (openButton) return;
    UIStart* start = UIManager::GetModule<UIStart>();
    auto* root = start ? start->GetComponent<eng::RectTransform>() : nullptr;
    if (!root) return;
    // At the top left, across from the shop and upgrades buttons.
    eng::Button* b =
        reward_widgets::Button(world(), root, "DailySpinButton", eng::Vec2{240.0f, 110.0f}, eng::Vec2{0.0f},
                               eng::Color{0.95f, 0.35f, 0.55f, 1.0f}, "SPIN!", 44.0f);
    if (auto* r = b->GetComponent<eng::RectTransform>())
        r->SetFixed(eng::Vec2{0.0f, 1.0f}, eng::Vec2{240.0f, 110.0f}, eng::Vec2{150.0f, -480.0f});
    openButton = b;
    b->onClick.Subscribe(lifetime(), [this] { OpenWheelNotInstant(); });
}

void UIFortuneWheel::RefreshOpenButton() {
    if (eng::Button* b = openButton.get()) b->gameObject().SetActive(FreeSpinAvailable());
}

// Common part of both openings. A free opening offers only the free spin button, with no way to
// decline; the other one shows the paid spin button and the "no thanks" button at once.
void UIFortuneWheel::ShowOpening(bool freeSpin) {
    freeSpin_ = freeSpin;
    treasureShown_ = false;
    UIScreen::Show();
    for (auto& l : loops_) l.Kill();
    loops_.clear();
    if (eng::RectTransform* r = rays.get())
        loops_.push_back(meta_tweens::SpinForever(&r->transform(), 24.0f, eng::Vec3{0, 0, 1}));
    if (eng::CanvasGroup* g = group()) {
        g->alpha = 0.0f;
        fadeTween_.Kill();
        fadeTween_ = ui_tweens::FadeGroup(*g, 1.0f, 0.3f);
    }
    if (eng::RectTransform* w = wheel.get()) Pop(&w->transform(), 0.35f, 0.5f);
    if (treasureRect) treasureRect->gameObject().SetActive(false);
    if (eng::Button* n = noThanksButton.get()) {
        n->gameObject().SetActive(!freeSpin);
        n->interactable = !freeSpin;
    }
    if (freeSpin) {
        Restore(freeSpinButton.get());
        SetShown(spinButton.get(), false);
    } else {
        SetShown(freeSpinButton.get(), false);
        Restore(spinButton.get());
    }
}

// The start screen's way in: it opens only while a free spin is left and then waits for the player
// to press the button.
void UIFortuneWheel::OpenWheelNotInstant() {
    if (isShown() || !FreeSpinAvailable()) return;
    ShowOpening(true);
}

// Opens without using the day's free spin and starts the first spin by itself. Called while the
// wheel is already up, it only tries to spin.
void UIFortuneWheel::OpenWheel() {
    if (isShown()) {
        SpinWheel();
        return;
    }
    ShowOpening(false);
    // ShowOpening has just restored this button to full size, so it is hidden after that call; the
    // first spin here needs no press.
    if (eng::Button* s = spinButton.get()) s->transform().SetLocalScale(eng::Vec3{0.0f});
    spinAfterOpen_.Kill();
    // At 0.7 s the wheel is still in the last 0.15 s of its pop (0.35 s delay plus 0.5 s). The
    // handle is kept so that CloseWheel can cancel the spin.
    spinAfterOpen_ = ui_tweens::Delay(*this, 0.7f, [this] { SpinWheel(); });
}

// Returns true only when a spin has really started; the video callback relies on this to decide
// whether to give the button back. The prize is settled here, and Update only plays the way to it.
bool UIFortuneWheel::SpinWheel() {
    if (!isShown() || spinning_ || treasureShown_) return false;
    // The prize first: with nothing to win, nothing spins and every button stays where it was.
    std::vector<float> chances;
    // chances and allowed run parallel to treasures, one entry for each prize, so the drawn index
    // can be used on treasures directly.
    std::vector<bool> allowed;
    const std::vector<std::string> bans = reward_widgets::SplitNames(banned);
    for (const WheelTreasure& t : treasures) {
        chances.push_back(t.chance);
        allowed.push_back(CanCredit(t) && std::find(bans.begin(), bans.end(), t.treasureName) == bans.end());
    }
    const int win = reward_widgets::Draw(chances, allowed);
    if (win < 0) {
        eng::log::Warning("UIFortuneWheel: no prize can be won now; the wheel does not spin");
        // The way out stays (or comes) at once.
        if (eng::Button* n = noThanksButton.get(); n && !n->interactable) ShowNoThanks(0.0f);
        return false;
    }
    // The day is marked as the spin starts, not when the prize is shown, so leaving in the middle
    // still uses up the free spin. The test needs spinsComplete before it is raised below; a
    // second, paid spin does not mark the day.
    if (freeSpin_ && spinsComplete == 0) {
        eng::Prefs::SetInt(kLastFreeSpinDayKey, Today());
        RefreshOpenButton();
    }
    Shrink(freeSpinButton.get());
    Shrink(spinButton.get());
    if (eng::Button* n = noThanksButton.get()) {
        // A delayed ShowNoThanks may still be waiting, and it would make the button pressable
        // again during the spin.
        noThanksTween_.Kill();
        n->interactable = false;
        n->gameObject().SetActive(false);
    }
    prize_ = win;
    const WheelTreasure& t = treasures[static_cast<size_t>(win)];
    const float lo = std::min(t.angle.x, t.angle.y), hi = std::max(t.angle.x, t.angle.y);
    // Any angle in the prize's range will do, so the wheel does not stop at the same spot each
    // time. A range of zero width gives its single angle.
    const float stop = hi > lo ? eng::Random::Shared().Range(lo, hi) : lo;
    // Always forwards (the angle grows), at least spinsCount full turns from where the wheel stands.
    const float from = std::fmod(angle_, 360.0f);
    // The loop after this keeps the turn going forwards even with spinsCount 0: from 50 to a stop
    // at 30, the target becomes 390 and the wheel turns 340 degrees.
    float to = stop + 360.0f * static_cast<float>(std::max(0, spinsCount));
    while (to <= from) to += 360.0f;
    spinFrom_ = from;
    spinTo_ = to;
    spinTime_ = 0.0f;
    SetWheelAngle(from);
    // Rewound together with the angle. If the wheel had stopped at 1850 and now starts again from
    // 50, the old value would hold back the haptic ticks until the angle passed it.
    lastPulseAngle_ = from;
    spinning_ = true;
    // Raised at the start of the spin, so Credit and CloseTreasure see 1 for the first prize and 2
    // for the second.
    spinsComplete += 1;
    return true;
}

void UIFortuneWheel::SetWheelAngle(float degrees) {
    angle_ = degrees;
    if (eng::RectTransform* w = wheel.get())
        w->transform().SetLocalRotation(eng::Euler(eng::Vec3{0.0f, 0.0f, degrees}));
}

void UIFortuneWheel::Update() {
    const float dt = UnscaledDelta();
    if (spinning_) {
        spinTime_ += dt;
        const float duration = std::max(0.01f, spinDuration);
        // Clamped to 1 so that a long last frame ends at spinTo_ and does not run past it. With
        // the cubic easing below, half the time (k = 0.5) already covers 0.875 of the way.
        const float k = std::min(1.0f, spinTime_ / duration);
        // Easing out: fast at first, creeping into the prize's sector at the end.
        const float eased = 1.0f - (1.0f - k) * (1.0f - k) * (1.0f - k);
        // Kept so the peg check can compare both ends of this frame's step; a peg is then noticed
        // even if the wheel jumps well past it.
        const float before = angle_;
        SetWheelAngle(spinFrom_ + (spinTo_ - spinFrom_) * eased);
        if (angle_ - lastPulseAngle_ > kPulseEvery) {
            lastPulseAngle_ = angle_;
            if (eng::Haptics* h = eng::Haptics::Current()) h->Light();
        }
        // A peg passing under the pointer kicks it against the turn.
        const size_t pegs = pegAngles.empty() ? treasures.size() : pegAngles.size();
        for (size_t i = 0; i < pegs; ++i) {
            const float peg = pegAngles.empty() ? 360.0f * static_cast<float>(i) / static_cast<float>(pegs) +
                                                      180.0f / static_cast<float>(pegs)
                                                : pegAngles[i];
            // The peg is under the pointer when the wheel angle + peg is a whole turn.
            const float a = std::floor((before + peg) / 360.0f), b = std::floor((angle_ + peg) / 360.0f);
            // For a peg at 22.5, a step from 330 to 340 moves the sum from 352.5 to 362.5, so the
            // whole turns go from 0 to 1 and the pointer is kicked. Several pegs in one frame add
            // up, but only as far as kPointerLimit.
            if (b > a) pointerTarget_ = std::clamp(pointerTarget_ - kPegKick, -kPointerLimit, 0.0f);
        }
        if (k >= 1.0f) {
            spinning_ = false;
            GiveTreasure(prize_);
        }
    }
    // The pointer relaxes towards rest and follows its target, critically damped.
    if (pointerTarget_ < 0.0f) pointerTarget_ = std::min(0.0f, pointerTarget_ + kPointerRelax * dt);
    if (pointerTarget_ > 0.0f) pointerTarget_ = std::max(0.0f, pointerTarget_ - kPointerRelax * dt);
    if (dt > 0.0f)
        pointer_ = Utilities::SmoothDamp(pointer_, pointerTarget_, rotationDamp, kPointerSmoothing, dt);
    if (eng::RectTransform* a = arrow.get())
        a->transform().SetLocalRotation(eng::Euler(eng::Vec3{0.0f, 0.0f, pointer_}));
}

// creditedItem_ is filled only for a character, so the report below names the unlocked item in
// that case and the prize itself otherwise. The slot is drawn now, not when the spin began.
void UIFortuneWheel::Credit(const WheelTreasure& t) {
    creditedItem_.clear();
    if (Contains(t.treasureName, "Gold")) {
        if (ICurrency* w = Wallet()) w->AddMoneys(t.count, false, MoneyType::MainCurrency, 0.0f);
    } else if (Contains(t.treasureName, "Ruby")) {
        if (ICurrency* w = Wallet()) w->AddMoneys(t.count, false, MoneyType::SecondoryCurrency, 0.0f);
    } else if (t.treasureName == "Character") {
        UIShop* shop = Shop();
        if (UIShopSlot* slot = shop ? shop->GetRandomSlot(kCharacterCategory) : nullptr) {
            creditedItem_ = slot->item->GetName();
            shop->BuyInstant(creditedItem_, false, "random_ads");
        }
    }
    // The second spin was paid by a video: what it won was got through that video.
    if (spinsComplete > 1)
        Purchase::Report(
            creditedItem_.empty() ? t.treasureName : creditedItem_, 0, Purchase::Through::Video,
            Contains(t.treasureName, "Ruby") ? MoneyType::SecondoryCurrency : MoneyType::MainCurrency);
}

void UIFortuneWheel::GiveTreasure(int winTreasure) {
    if (winTreasure < 0 || winTreasure >= static_cast<int>(treasures.size())) return;
    const WheelTreasure& t = treasures[static_cast<size_t>(winTreasure)];
    // The prize is credited before anything is shown, so closing the screen early does not cost
    // the player the prize.
    Credit(t);
    // Blocks another spin while the panel is up and lets CloseTreasure act once for this prize.
    treasureShown_ = true;
    if (eng::Haptics* h = eng::Haptics::Current()) h->Medium();
    if (eng::RectTransform* panel = treasureRect.get()) {
        panel->gameObject().SetActive(true);
        panel->transform().SetLocalScale(eng::Vec3{0.0f});
        meta_tweens::Scale(&panel->transform(), 1.0f, 0.5f).SetEase(eng::Ease::OutBack);
    }
    if (eng::RectTransform* r = treasureRays.get())
        loops_.push_back(meta_tweens::SpinForever(&r->transform(), 6.0f, eng::Vec3{0, 0, 1}));
    if (eng::UiImage* icon = treasureIcon.get()) {
        icon->sprite = eng::IconFactory::Get(t.icon.empty() ? "star" : t.icon);
        icon->transform().SetLocalScale(eng::Vec3{t.treasureName == "Character" ? 1.5f : 1.0f});
    }
    const bool money = Contains(t.treasureName, "Gold") || Contains(t.treasureName, "Ruby");
    if (eng::Text* text = treasureText.get()) {
        if (money) {
            text->text =
                "+" + std::to_string(t.count) + (Contains(t.treasureName, "Gold") ? " COINS" : " GEMS");
            text->fontSize = 80.0f;
        } else {
            // CanCredit lets only money and characters be drawn, so a prize that is not money is a
            // character here.
            text->text = "NEW CHARACTER UNLOCKED";
            text->fontSize = 56.0f;
        }
        text->maxSize = text->fontSize;
    }
    closeTreasureTween_.Kill();
    // The panel closes by itself, a money prize staying one second longer. CloseWheel kills this
    // handle, so no late call reaches a closed wheel.
    closeTreasureTween_ = ui_tweens::Delay(*this, money ? 4.5f : 3.5f, [this] { CloseTreasure(); });
}

// Brings in the way out late: the button becomes active now, but it turns pressable and fades in
// only after the delay. SpinWheel passes 0 when nothing can be won, so the player is not held on
// the screen.
void UIFortuneWheel::ShowNoThanks(float delay) {
    eng::Button* n = noThanksButton.get();
    if (!n) return;
    n->gameObject().SetActive(true);
    meta_tweens::SetButtonLook(n, false, 0.0f);
    noThanksTween_.Kill();
    eng::WeakRef<eng::Button> ref(n);
    noThanksTween_ = ui_tweens::Delay(*this, delay, [ref] {
        if (!ref) return;
        ref->interactable = true;
        meta_tweens::FadeButton(ref.get(), 1.0f, 0.3f);
    });
}

void UIFortuneWheel::CloseTreasure() {
    if (!treasureShown_) return;
    // Cleared before the spin button comes back, because SpinWheel refuses to run while it is set.
    treasureShown_ = false;
    closeTreasureTween_.Kill();
    if (eng::RectTransform* panel = treasureRect.get()) panel->gameObject().SetActive(false);
    // One opening allows two spins. After the first prize the paid spin is offered, with the
    // refusal following 2 s later; after the second prize the wheel closes.
    if (spinsComplete > 1) {
        CloseWheel();
        return;
    }
    Restore(spinButton.get());
    ShowNoThanks(2.0f);
}

void UIFortuneWheel::CloseWheel() {
    // Closing is refused during a spin: the prize is already drawn but is credited only when
    // Update reaches the end.
    if (!isShown() || spinning_) return;
    closeTreasureTween_.Kill();
    noThanksTween_.Kill();
    spinAfterOpen_.Kill();
    treasureShown_ = false;
    for (auto& l : loops_) l.Kill();
    loops_.clear();
    SetShown(spinButton.get(), false);
    SetShown(freeSpinButton.get(), false);
    // Reset for the next opening, where the count again tells the free first spin from the paid
    // second one.
    spinsComplete = 0;
    RefreshOpenButton();
    Hide();
}

void UIFortuneWheel::BuildScreen() {
    auto* root = gameObject().GetComponent<eng::RectTransform>();
    // A wheel that is already set means the screen exists, so nothing is built on top of it.
    if (!root || wheel) return;
    eng::World& w = world();
    namespace rw = reward_widgets;
    rw::Shade(*root, eng::Color{0.10f, 0.04f, 0.18f, 0.94f});
    rw::Label(w, root, "Title", eng::Vec2{960.0f, 140.0f}, eng::Vec2{0.0f, 730.0f}, 96.0f, "LUCKY WHEEL",
              eng::Color{1.0f, 0.82f, 0.25f, 1.0f});
    eng::UiImage* r = rw::Picture(w, root, "Rays", "star", eng::Vec2{1200.0f}, kWheelAt,
                                  eng::Color{1.0f, 0.8f, 0.3f, 0.18f});
    rays = r->GetComponent<eng::RectTransform>();
    eng::UiImage* disc = rw::Picture(w, root, "Wheel", "fortune_wheel", eng::Vec2{kWheelSize}, kWheelAt);
    auto* discRect = disc->GetComponent<eng::RectTransform>();
    wheel = discRect;
    // Each prize sits at the middle of its stopping range, seen from the pointer at the top.
    for (size_t i = 0; i < treasures.size(); ++i) {
        const WheelTreasure& t = treasures[i];
        // The sign is turned because the wheel's angle grows while the prize moves up to the
        // pointer. A range of 30 to 60 gives place -45, which puts the icon about 191 right of and
        // 191 above the centre; a wheel angle of 45 brings it to the top.
        const float place = -(t.angle.x + t.angle.y) * 0.5f;
        const float rad = place * 3.14159265f / 180.0f;
        const eng::Vec2 at{-std::sin(rad) * kWheelSize * 0.33f, std::cos(rad) * kWheelSize * 0.33f};
        eng::UiImage* icon = rw::Picture(w, discRect, "Prize " + t.treasureName,
                                         t.icon.empty() ? "star" : t.icon, eng::Vec2{110.0f}, at);
        // Tilted by the same angle as its place, so the icon stands upright when it stops under
        // the pointer.
        icon->transform().SetLocalRotation(eng::Euler(eng::Vec3{0.0f, 0.0f, place}));
        auto* iconRect = icon->GetComponent<eng::RectTransform>();
        if (t.count > 0)
            rw::Label(w, iconRect, "Count", eng::Vec2{160.0f, 60.0f}, eng::Vec2{0.0f, -80.0f}, 44.0f,
                      std::to_string(t.count));
    }
    eng::UiImage* pointer = rw::Picture(w, root, "Arrow", "wheel_pointer", eng::Vec2{130.0f},
                                        kWheelAt + eng::Vec2{0.0f, kWheelSize * 0.5f + 20.0f});
    arrow = pointer->GetComponent<eng::RectTransform>();
    freeSpinButton =
        rw::Button(w, root, "FreeSpinButton", eng::Vec2{520.0f, 150.0f}, eng::Vec2{0.0f, -420.0f},
                   eng::Color{0.24f, 0.76f, 0.35f, 1.0f}, "FREE SPIN", 64.0f);
    // Takes the same spot and size as the free spin button; ShowOpening keeps one of the two
    // active.
    eng::Button* spin = rw::Button(w, root, "SpinButton", eng::Vec2{520.0f, 150.0f}, eng::Vec2{0.0f, -420.0f},
                                   eng::Color{1.0f, 0.62f, 0.10f, 1.0f}, "     SPIN AGAIN", 56.0f);
    rw::Picture(w, spin->GetComponent<eng::RectTransform>(), "Video", "video", eng::Vec2{90.0f},
                eng::Vec2{-190.0f, 0.0f});
    spinButton = spin;
    noThanksButton =
        rw::Button(w, root, "NoThanksButton", eng::Vec2{420.0f, 110.0f}, eng::Vec2{0.0f, -620.0f},
                   eng::Color{0.3f, 0.3f, 0.4f, 1.0f}, "NO, THANKS", 48.0f);
    eng::UiImage* panel = rw::Picture(w, root, "Treasure", "", eng::Vec2{760.0f, 560.0f}, kWheelAt,
                                      eng::Color{0.16f, 0.10f, 0.32f, 0.97f});
    auto* panelRect = panel->GetComponent<eng::RectTransform>();
    treasureRect = panelRect;
    eng::UiImage* prizeRays = rw::Picture(w, panelRect, "Rays", "star", eng::Vec2{480.0f},
                                          eng::Vec2{0.0f, 60.0f}, eng::Color{1.0f, 0.85f, 0.3f, 0.35f});
    treasureRays = prizeRays->GetComponent<eng::RectTransform>();
    treasureIcon = rw::Picture(w, panelRect, "Icon", "coin", eng::Vec2{220.0f}, eng::Vec2{0.0f, 60.0f});
    treasureText =
        rw::Label(w, panelRect, "Text", eng::Vec2{700.0f, 120.0f}, eng::Vec2{0.0f, -190.0f}, 80.0f, "");
    // Stays off until GiveTreasure fills in the icon and text; the coin and the empty label are
    // only starting values.
    panelRect->gameObject().SetActive(false);
}
