/*
 * Works out what the player earned while away, offers it in a popup and pays the offer at most
 * once. Pause and quit store the present time; when the game scene starts, Initialize turns the
 * time since then into coins, OfflineEarnings shows them, and Give sends the plain or the
 * multiplied amount to Pay. Awake must build the screen before it subscribes to the buttons,
 * because BuildScreen creates them when the screen has none. Two flags guard against repeats:
 * checkedThisProcess_ for reading the stored time, paid_ for the offer on screen.
 */
#include "ui/UIOfflineEarnings.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "ads/AdvertisingAdapter.h"
#include "core/Upgrade.h"
#include "core/User.h"
#include "core/UserData.h"
#include "core/Utilities.h"
#include "engine/assets/Assets.h"
#include "engine/core/Log.h"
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
#include "ui/UIFlyCoin.h"
#include "ui/UiTweens.h"

namespace {

constexpr float kFadeIn = 0.3f;
constexpr float kCloseAfter = 2.0f;
constexpr float kRaysTurn = 3.0f;

// The system's time when the process first asked, and the engine's real time at that moment: the present
// is that time plus the engine's real time since.
struct ClockOrigin {
    double unix = 0.0;
    double engineTime = 0.0;
    bool set = false;
};
// A function-local static gives the whole process one origin, shared by the screens and the static
// StoreExitTime.
ClockOrigin& Origin() {
    static ClockOrigin origin;
    return origin;
}

double EngineRealTime() {
    eng::Engine* e = eng::Engine::TryCurrent();
    // Without a running engine this is 0, so if none ever runs Now() stays at the system time it
    // first read.
    return e ? e->time().unscaledTime() : 0.0;
}

std::string TimestampText(double seconds) {
    // Rounds down to whole seconds, so 1000.9 is stored as "1000" and an absence can come out up
    // to a second longer than it was.
    return std::to_string(static_cast<long long>(std::floor(seconds)));
}

eng::Text* Label(eng::World& w, eng::RectTransform* parent, const std::string& name, eng::Vec2 size,
                 eng::Vec2 position, float fontSize, const std::string& text) {
    eng::RectTransform* r = eng::CreateUiObject(w, name, parent);
    r->SetFixed(eng::Vec2{0.5f, 0.5f}, size, position);
    auto* t = r->gameObject().AddComponent<eng::Text>();
    t->fontSize = fontSize;
    // The text may shrink to fit its box, down to half the given size: a label made with 80 can
    // use 40 to 80.
    t->bestFit = true;
    t->minSize = fontSize * 0.5f;
    t->maxSize = fontSize;
    t->alignment = eng::TextAnchor::MiddleCenter;
    t->raycastTarget = false;
    t->text = text;
    return t;
}

eng::Button* ButtonWith(eng::World& w, eng::RectTransform* parent, const std::string& name, eng::Vec2 size,
                        eng::Vec2 position, eng::Color color) {
    eng::RectTransform* r = eng::CreateUiObject(w, name, parent);
    r->SetFixed(eng::Vec2{0.5f, 0.5f}, size, position);
    auto* img = r->gameObject().AddComponent<eng::UiImage>();
    img->sprite = eng::IconFactory::RoundedPanel();
    // Slicing keeps the panel's rounded corners undistorted when the picture is stretched to the
    // button's size.
    img->type = eng::UiImage::Type::Sliced;
    img->color = color;
    return r->gameObject().AddComponent<eng::Button>();
}

}  // namespace

int UIOfflineEarnings::CoinsFor(double secondsAway, float ratePerMinute) {
    // The clamp makes a negative absence worth nothing and caps a long one. At 2.5 coins per
    // minute, 7200 s give 120 × 2.5 = 300 coins, while 18000 s are cut to 10800 s and give 180 ×
    // 2.5 = 450. A negative rate counts as 0.
    const double seconds = std::clamp(secondsAway, 0.0, static_cast<double>(kMaxSeconds));
    return static_cast<int>(std::lround(seconds / 60.0 * static_cast<double>(std::max(0.0f, ratePerMinute))));
}

double UIOfflineEarnings::Now() {
    ClockOrigin& o = Origin();
    // The system clock is read once. Later calls add engine time to that reading, so a change of
    // the system clock during play does not move the result.
    if (!o.set) {
        o.unix = Utilities::GetTimestamp();
        o.engineTime = EngineRealTime();
        o.set = true;
    }
    return o.unix + (EngineRealTime() - o.engineTime);
}

void UIOfflineEarnings::StoreExitTime() {
    eng::Prefs::SetString(kPreviousTimeKey, TimestampText(Now()));
}

float UIOfflineEarnings::RatePerMinute() const {
    const Upgrade* asset = offlineUpgrade.get();
    if (!asset) return Upgrade::SavedValue(Upgrade::kOfflineEarningsKey);
    // The level is set on a copy, which leaves the shared upgrade asset's own currentLevel
    // untouched. A level that was never saved reads as 0 and goes through the same clamp.
    Upgrade copy = *asset;
    copy.currentLevel = copy.ClampLevel(eng::Prefs::GetInt(Upgrade::GradeKey(copy.name), 0), false);
    return copy.GetAutoUpgradeValue();
}

ICurrency* UIOfflineEarnings::Wallet() const {
    return currencyInterface ? currencyInterface : static_cast<ICurrency*>(UserData::instance);
}

void UIOfflineEarnings::Awake() {
    UIScreen::Awake();
    BuildScreen();
    if (eng::Button* b = collectButton.get()) b->onClick.Subscribe(lifetime(), [this] { Give(false); });
    if (eng::Button* b = videoButton.get()) b->onClick.Subscribe(lifetime(), [this] { Give(true); });
    // The exit time goes into the hub's save pass on pause and quit, before the store is committed.
    if (User* hub = User::instance) {
        hub->onApplicationPaused.Subscribe(lifetime(), [](bool paused) {
            // Only going into pause stores the time; the call with false must not, or the stored
            // moment would become that of the return.
            if (paused) StoreExitTime();
        });
        hub->onApplicationQuit.Subscribe(lifetime(), [] { StoreExitTime(); });
        // The absence is looked at when the game scene starts (the director has shown the start screen).
        hub->onGameInit.Subscribe(lifetime(), [this] { Initialize(); });
    }
}

void UIOfflineEarnings::Initialize(double now) {
    if (checkedThisProcess_) return;
    // Set before any of the early returns, so that finding no stored time, or an unusable one,
    // also counts as this process's one check.
    checkedThisProcess_ = true;
    const std::string stored = eng::Prefs::GetString(kPreviousTimeKey, "");
    // With nothing stored there is no absence to measure, as on a first run. The key is left alone
    // here and gets its first value from StoreExitTime.
    if (stored.empty()) return;
    // The absence is paid once: the key holds the present from now on, until the next pause or quit.
    eng::Prefs::SetString(kPreviousTimeKey, TimestampText(now));
    const float away = Utilities::SecondsPassedFromTimestamp(stored);
    if (away < 0.0f) {
        eng::log::Warning("UIOfflineEarnings: \"{}\" holds \"{}\", not a time; nothing is paid",
                          kPreviousTimeKey, stored);
        return;
    }
    // SecondsPassedFromTimestamp measures against the system clock; the game's present is `now`.
    const double storedSeconds = Utilities::GetTimestamp() - static_cast<double>(away);
    const int coins = CoinsFor(now - storedSeconds, RatePerMinute());
    // Exactly 10 coins do not open the popup. The key already holds `now` by then, so a small
    // amount is not carried over to the next absence.
    if (coins > kMinCoins) OfflineEarnings(coins);
}

void UIOfflineEarnings::OfflineEarnings(int coins) {
    offlineEaringsCoins = coins;
    // A new offer becomes payable again, even if this screen has paid one before.
    paid_ = false;
    if (eng::RectTransform* r = rays.get()) {
        // The turn below loops without end, so an earlier one has to be stopped or both would
        // drive the same rotation.
        raysTween_.Kill();
        raysTween_ = eng::DoLocalRotate(r->transform(), eng::Vec3{0.0f, 0.0f, -360.0f}, kRaysTurn,
                                        eng::RotateMode::FastBeyond360)
                         .SetEase(eng::Ease::Linear)
                         .SetLoops(-1, eng::LoopType::Incremental)
                         .SetIgnoreTimeScale()
                         .SetLink(*this);
    }
    if (eng::Text* t = earningsText.get()) t->text = std::to_string(coins);
    if (eng::Text* t = earningsForVideoText.get()) t->text = std::to_string(coins * kVideoFactor);
    UIScreen::Show();
    // Give switches the buttons off and a successful payment leaves them off, so a reused screen
    // has to enable them here.
    SetButtonsInteractable(true);
    if (eng::CanvasGroup* g = group()) {
        // Starts from fully transparent, so the fade runs its whole range even if the group was
        // left opaque.
        g->alpha = 0.0f;
        fadeTween_.Kill();
        fadeTween_ = ui_tweens::FadeGroup(*g, 1.0f, kFadeIn);
    }
}

void UIOfflineEarnings::SetButtonsInteractable(bool interactable) {
    if (eng::Button* b = collectButton.get()) b->interactable = interactable;
    if (eng::Button* b = videoButton.get()) b->interactable = interactable;
}

void UIOfflineEarnings::Give(bool video) {
    // Covers the time between payment and closing, when the popup is still on screen but its offer
    // has been used.
    if (paid_ || !isShown()) return;
    SetButtonsInteractable(false);
    if (!video) {
        Pay(offlineEaringsCoins);
        return;
    }
    // The ad's answer may arrive after this screen has been destroyed, so the callback holds a
    // weak reference instead of `this`. While the ad runs paid_ is still false; the disabled
    // buttons are what hold back a second tap.
    eng::WeakRef<UIOfflineEarnings> self(this);
    Core::Advertisement::AdvertisingAdapter::ShowRewardedAd(
        [self](bool rewarded) {
            UIOfflineEarnings* s = self.get();
            // Checking paid_ again keeps a repeated answer from paying twice.
            if (!s || s->paid_) return;
            if (!rewarded) {
                s->SetButtonsInteractable(true);
                return;
            }
            // For an offer of 40 coins this pays 120, the same product that OfflineEarnings wrote
            // on the video button.
            s->Pay(s->offlineEaringsCoins * kVideoFactor);
        },
        kOfflinePlacement);
}

void UIOfflineEarnings::Pay(int coins) {
    // Set before the wallet is touched, so a call to Give made while the wallet handles the new
    // amount already finds the offer paid.
    paid_ = true;
    if (ICurrency* wallet = Wallet()) wallet->AddMoneys(coins, false, MoneyType::MainCurrency, 0.0f);
    if (auto* fly = GetComponentInChildren<UIFlyCoin>(true)) fly->FlyCoins(coins);
    closeTween_.Kill();
    // The popup stays for two seconds so the coins can be seen flying. The endless turn of the
    // rays is stopped just before hiding.
    closeTween_ = ui_tweens::Delay(*this, kCloseAfter, [this] {
        raysTween_.Kill();
        Hide();
    });
}

void UIOfflineEarnings::BuildScreen() {
    auto* root = gameObject().GetComponent<eng::RectTransform>();
    // An earningsText that is already set means the screen has its contents; building again would
    // add a second set of labels and buttons.
    if (!root || earningsText) return;
    eng::World& w = world();
    if (!gameObject().GetComponent<eng::UiImage>()) {
        auto* shade = gameObject().AddComponent<eng::UiImage>();
        shade->color = eng::Color{0.04f, 0.06f, 0.14f, 0.8f};
    }
    eng::RectTransform* r = eng::CreateUiObject(w, "Rays", root);
    r->SetFixed(eng::Vec2{0.5f, 0.5f}, eng::Vec2{700.0f}, eng::Vec2{0.0f, 250.0f});
    auto* rayImage = r->gameObject().AddComponent<eng::UiImage>();
    rayImage->sprite = eng::IconFactory::Get("star");
    rayImage->color = eng::Color{1.0f, 0.85f, 0.3f, 0.35f};
    // The decorations do not take pointer input, so they cannot intercept taps meant for the
    // buttons.
    rayImage->raycastTarget = false;
    rays = r;
    eng::RectTransform* coin = eng::CreateUiObject(w, "Coin", root);
    coin->SetFixed(eng::Vec2{0.5f, 0.5f}, eng::Vec2{260.0f}, eng::Vec2{0.0f, 250.0f});
    auto* coinImage = coin->gameObject().AddComponent<eng::UiImage>();
    coinImage->sprite = eng::IconFactory::Get("coin");
    coinImage->raycastTarget = false;
    // Pay looks this component up among the children to launch the coins, so it needs no field of
    // its own.
    coin->gameObject().AddComponent<UIFlyCoin>()->image = coinImage;
    Label(w, root, "Title", eng::Vec2{960.0f, 130.0f}, eng::Vec2{0.0f, 620.0f}, 80.0f, "WELCOME BACK!");
    Label(w, root, "Subtitle", eng::Vec2{960.0f, 90.0f}, eng::Vec2{0.0f, 510.0f}, 52.0f,
          "YOUR GUNS EARNED WHILE YOU WERE AWAY");
    earningsText = Label(w, root, "Earnings", eng::Vec2{700.0f, 130.0f}, eng::Vec2{0.0f, 20.0f}, 100.0f, "0");

    eng::Button* video = ButtonWith(w, root, "VideoButton", eng::Vec2{640.0f, 170.0f},
                                    eng::Vec2{0.0f, -220.0f}, eng::Color{1.0f, 0.62f, 0.10f, 1.0f});
    auto* videoRect = video->gameObject().GetComponent<eng::RectTransform>();
    eng::RectTransform* icon = eng::CreateUiObject(w, "Video", videoRect);
    icon->SetFixed(eng::Vec2{0.0f, 0.5f}, eng::Vec2{110.0f}, eng::Vec2{85.0f, 0.0f});
    auto* iconImage = icon->gameObject().AddComponent<eng::UiImage>();
    iconImage->sprite = eng::IconFactory::Get("video");
    iconImage->raycastTarget = false;
    earningsForVideoText =
        Label(w, videoRect, "Amount", eng::Vec2{440.0f, 150.0f}, eng::Vec2{60.0f, 0.0f}, 76.0f, "0");
    videoButton = video;

    eng::Button* collect = ButtonWith(w, root, "CollectButton", eng::Vec2{520.0f, 130.0f},
                                      eng::Vec2{0.0f, -430.0f}, eng::Color{0.24f, 0.76f, 0.35f, 1.0f});
    Label(w, collect->gameObject().GetComponent<eng::RectTransform>(), "Label", eng::Vec2{480.0f, 120.0f},
          eng::Vec2{0.0f}, 60.0f, "COLLECT");
    collectButton = collect;
}
