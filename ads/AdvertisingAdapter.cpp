/*
 * Passes the game's requests to the component on the adapter's object that implements
 * IAdvertising, and raises onAdRequest with each outcome. Awake claims the process-wide instance
 * and looks the component up; each static request then asks adsEnabled afresh. With advertising
 * on, interstitial and rewarded requests finish in the implementation's callback, otherwise inside
 * the call itself. Either way the event is raised before the game's own callback.
 */
#include "ads/AdvertisingAdapter.h"

#include <utility>

#include "engine/core/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace Core::Advertisement {

// Held as a Component because that is what the weak reference tracks; advertising() casts it back
// to the interface on each call. Shared by the whole class, so only the adapter that holds the
// instance may change it.
eng::WeakRef<eng::Component> AdvertisingAdapter::advertising_;
eng::Event<const std::string&, const std::string&, const std::string&> AdvertisingAdapter::onAdRequest;

namespace {
eng::Component* FindImplementation(const eng::GameObject& object) {
    return dynamic_cast<eng::Component*>(object.GetComponent<IAdvertising>());
}
}  // namespace

// Null without an adapter, even if a component is still cached.
IAdvertising* AdvertisingAdapter::advertising() {
    AdvertisingAdapter* a = instance;
    if (!a) return nullptr;
    // Looked up again when missing: the implementation may be added after the adapter was created.
    if (!advertising_) advertising_ = FindImplementation(a->gameObject());
    return dynamic_cast<IAdvertising*>(advertising_.get());
}

// When this returns true, advertising() has just returned a non-null pointer. The request methods
// rely on that and use the pointer unchecked right afterwards.
bool AdvertisingAdapter::adsEnabled() {
    AdvertisingAdapter* a = instance;
    if (!a) return false;
    const ADSettings* s = a->settings.get();
    return s && s->enableAds && advertising();
}

void AdvertisingAdapter::Awake() {
    if (!ClaimInstance()) {
        // A reloaded game scene brings a second adapter; the first one of the process stays.
        world().Destroy(&gameObject());
        return;
    }
    // Reached only by the adapter that claimed the instance; a duplicate has returned above
    // without touching the shared reference.
    advertising_ = FindImplementation(gameObject());
    const ADSettings* s = settings.get();
    if (!s)
        eng::log::Warning(
            "AdvertisingAdapter: no ADSettings; advertising is off, every request succeeds at once");
    if (s && s->enableAds && !advertising())
        eng::log::Warning("AdvertisingAdapter: no IAdvertising component on \"{}\"; advertising is off",
                          gameObject().name());
    // The kit may show a banner on its own.
    if ((!s || !s->enableAds) && advertising()) advertising()->HideBanner();
    // Detached before it is marked, so that its survival does not hang on a parent belonging to
    // the scene.
    if (transform().parent()) transform().SetParent(nullptr);
    world().DontDestroyOnLoad(&gameObject());
}

void AdvertisingAdapter::OnDestroy() {
    // A duplicate destroyed by Awake also ends up here and must not clear the reference the
    // surviving adapter uses.
    if (!instance.IsHeldBy(this)) return;
    Singleton::OnDestroy();
    advertising_ = nullptr;
}

void AdvertisingAdapter::ShowInterstitialAd(const std::string& place, std::function<void()> onHideCallback) {
    if (adsEnabled()) {
        IAdvertising* ad = advertising();
        // Whether there is one to show now (the kit's placements, its interstitial cap, none on screen yet).
        const bool shows = !ad->IsADPlaying() && ad->isInterstitialAvailable(place);
        // `shows` has to be worked out before this call: afterwards IsADPlaying could be speaking
        // of this very advertisement, and the callback carries no result of its own. The placement
        // is captured by value because the callback may run after the caller's string is gone.
        ad->ShowInterstitial(place, [place, shows, onHide = std::move(onHideCallback)] {
            onAdRequest.Raise("interstitial", place, shows ? "closed" : "none");
            if (onHide) onHide();
        });
        return;
    }
    onAdRequest.Raise("interstitial", place, "unavailable");
    if (onHideCallback) onHideCallback();
}

// A false result still reaches the game's callback, so the caller learns that the video was
// skipped. With advertising off the callback gets true while the event says "unavailable", which
// lets listeners tell a granted reward from an earned one.
void AdvertisingAdapter::ShowRewardedAd(std::function<void(bool)> callback, const std::string& place) {
    if (adsEnabled()) {
        advertising()->ShowRewarded(place, [place, done = std::move(callback)](bool rewarded) {
            onAdRequest.Raise("rewarded", place, rewarded ? "rewarded" : "skipped");
            if (done) done(rewarded);
        });
        return;
    }
    onAdRequest.Raise("rewarded", place, "unavailable");
    if (callback) callback(true);
}

// The state is read once, so the outcome reported always matches whether the implementation was
// called. The two methods below do the same.
void AdvertisingAdapter::ShowBanner() {
    const bool on = adsEnabled();
    if (on) advertising()->ShowBanner();
    onAdRequest.Raise("banner", "", on ? "shown" : "unavailable");
}
void AdvertisingAdapter::HideBanner() {
    const bool on = adsEnabled();
    if (on) advertising()->HideBanner();
    onAdRequest.Raise("banner", "", on ? "hidden" : "unavailable");
}
void AdvertisingAdapter::ShowRateUs() {
    const bool on = adsEnabled();
    if (on) advertising()->ShowRateUs();
    onAdRequest.Raise("rateus", "", on ? "shown" : "unavailable");
}

bool AdvertisingAdapter::isADPlaying() {
    IAdvertising* a = advertising();
    return a && a->IsADPlaying();
}

}  // namespace Core::Advertisement
