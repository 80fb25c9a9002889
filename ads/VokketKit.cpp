/*
 * Runs advertisements, consent, browser openings and level reports for the process through one
 * shared object. Init must come first: it stores the settings, picks the analytics file and reads
 * the consent marker next to it. Show calls then check availability and the card before handing
 * the card a wrapped close callback; a refused request runs its callback at once. Methods that
 * read settings_ depend on Init having run, either testing for it or reaching that test through
 * Available.
 */
#include "ads/VokketKit.h"

#include <algorithm>
#include <cctype>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <utility>

#include <nlohmann/json.hpp>

#include "ads/AdCard.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/scene/Engine.h"
#include "engine/store/Prefs.h"
#include "engine/store/Store.h"

namespace Core::Advertisement {

namespace {

// The length test comes first and also rejects an empty key, which all_of alone would accept.
// "abcdefg" passes; "Abcdefg" and "abcdef" do not.
bool IsValidAppKey(const std::string& key) {
    return key.size() == 7 &&
           std::all_of(key.begin(), key.end(), [](char c) { return c >= 'a' && c <= 'z'; });
}

// The nested pairs, each starting with a string, make nlohmann build a JSON object, not an array.
// The timestamp is in whole seconds; callers add a score where there is one.
nlohmann::json Report(const char* event, int level) {
    return {{"event", event}, {"level", level}, {"timestamp", static_cast<long long>(std::time(nullptr))}};
}

// The reports go next to the settings store the process uses (the player's data folder, or wherever the
// store was put, so a run on a scratch store never writes into the player's folder), unless the settings
// name a file.
std::filesystem::path AnalyticsPath(const ADSettings& settings) {
    if (!settings.analyticsFile.empty()) return settings.analyticsFile;
    // Only the file name is taken from the default path: a store at save/prefs.dat puts the
    // reports in save/ under the default name.
    if (const eng::Store* store = eng::Prefs::Current())
        return store->path().parent_path() / AnalyticsLog::DefaultPath().filename();
    return AnalyticsLog::DefaultPath();
}

// The engine's real clock (simulated in headless runs and tests); none without an engine.
std::optional<double> RealNow() {
    // Without an engine the result is empty, which InterstitialWait treats as no waiting time.
    eng::Engine* e = eng::Engine::TryCurrent();
    if (!e) return std::nullopt;
    return e->time().realtimeSinceStartup();
}

}  // namespace

VokketKit& VokketKit::Shared() {
    // Built on the first call and returned by reference, so all callers share one state.
    static VokketKit kit;
    return kit;
}

void VokketKit::Init(const VokketConfig& config, std::shared_ptr<const ADSettings> settings, bool headless) {
    // The first settings stay in force until Reset clears the flag.
    if (initialized_) {
        eng::log::Warning("Vokket kit: already initialised; the second initialisation is ignored");
        return;
    }
    // The key is a setting of the build (ADSettings "appKey"); it is never written to the log, only its
    // shape is reported.
    if (!IsValidAppKey(config.appKey))
        eng::log::Warning(
            "Vokket kit: the application key setting ({} characters) is not seven lowercase letters; "
            "the kit runs with it anyway",
            config.appKey.size());
    config_ = config;
    // Null settings become a default object, so settings_ is never null once initialized_ is true;
    // later code dereferences it on that basis.
    settings_ = settings ? std::move(settings) : std::make_shared<const ADSettings>();
    headless_ = headless;
    browser_.headless = headless;
    // The path must be set before the next step, which derives the marker's folder from it.
    analytics_.SetPath(AnalyticsPath(*settings_));
    // A withdrawal made in an earlier run holds: the marker's presence is the answer, whatever it holds.
    consentFile_ = analytics_.path().parent_path() / "consent_withdrawn";
    // With an error_code, exists reports a file system failure through ec instead of throwing.
    std::error_code ec;
    const bool withdrawn = std::filesystem::exists(consentFile_, ec);
    consent_ = withdrawn ? ConsentStatus::Withdrawn : ConsentStatus::Granted;
    analytics_.enabled = !withdrawn;
    if (withdrawn)
        eng::log::Info("Vokket kit: privacy consent was withdrawn earlier; no level reports are written");
    initialized_ = true;
}

void VokketKit::SetCard(AdCard* card) {
    card_ = card;
}
AdCard* VokketKit::card() const {
    return card_.get();
}

bool VokketKit::Available(const std::string& place) const {
    if (!initialized_) {
        // The flag is mutable because this const query has to remember that it has already warned.
        if (!warnedUninitialized_)
            eng::log::Warning(
                "Vokket kit: asked for \"{}\" before VokketApp::init ran; no advertisement is "
                "available until it does",
                place);
        warnedUninitialized_ = true;
        return false;
    }
    return settings_->Placement(place).available;
}

bool VokketKit::IsInterstitialAvailable(const std::string& place, bool /*countdown*/) const {
    // The desktop kit has no pre-advertisement countdown, so the option changes nothing.
    return Available(place) && InterstitialWait() <= 0.0;
}

// With an interval of 30 and a last start at 100, the wait is 20 at time 110 and 0 from 130 on. An
// interval of zero or less turns the cap off, and so does having no earlier start.
double VokketKit::InterstitialWait() const {
    if (!lastInterstitialAt_ || !settings_) return 0.0;
    const double interval = settings_->interstitialInterval;
    const std::optional<double> now = RealNow();
    if (interval <= 0.0 || !now) return 0.0;
    const double since = *now - *lastInterstitialAt_;
    // A clock behind the last start is a new engine's: nothing was shown on it yet.
    if (since < 0.0) return 0.0;
    // A hair of slack, so a frame-stepped clock that lands on the interval is not a frame late.
    const double wait = interval - since;
    return wait > 1e-6 ? wait : 0.0;
}

bool VokketKit::IsRewardedAvailable(const std::string& place) const {
    // Rewarded videos ignore the interstitial interval, and showing one does not restart it.
    return Available(place);
}

bool VokketKit::CanShow(const std::string& place, const char* what) const {
    // The card is held weakly and may be gone, so it is fetched and tested on every request. The
    // text in what only fills the warnings.
    AdCard* c = card_.get();
    if (!c) {
        eng::log::Warning("Vokket kit: no advertisement card to show the {} \"{}\" on; it closes at once",
                          what, place);
        return false;
    }
    if (c->showing()) {
        eng::log::Warning("Vokket kit: the {} \"{}\" was asked for while \"{}\" shows; it closes at once",
                          what, place, c->place());
        return false;
    }
    return true;
}

void VokketKit::ShowInterstitial(const std::string& place, std::function<void()> onClose, bool countdown) {
    // Availability is tested first, so a capped or switched-off placement closes without a card
    // warning. The callback may therefore run before this call returns.
    if (!IsInterstitialAvailable(place, countdown) || !CanShow(place, "interstitial")) {
        if (onClose) onClose();
        return;
    }
    // Stamped at the start, not at the close: with an interval of 30, a card opened at 100 for 15
    // seconds allows the next at 130, not 145. Refused requests never get here and leave the
    // interval alone.
    lastInterstitialAt_ = RealNow();
    card_->Show(place, AdCard::Kind::Interstitial, settings_->DurationFor(place, headless_),
                settings_->cardClosesItself, [cb = std::move(onClose)](bool) {
                    if (cb) cb();
                });
}

void VokketKit::ShowRewarded(const std::string& place, std::function<void(bool)> onClose) {
    if (!IsRewardedAvailable(place) || !CanShow(place, "rewarded video")) {
        if (onClose) onClose(false);
        return;
    }
    // Copied into the callback, so the close needs no settings. A placement with this switch off
    // still plays its video, but the caller gets false even when it was completed.
    const bool rewards = settings_->Placement(place).rewarded;
    card_->Show(place, AdCard::Kind::Rewarded, settings_->DurationFor(place, headless_),
                settings_->cardClosesItself, [cb = std::move(onClose), rewards](bool completed) {
                    if (cb) cb(completed && rewards);
                });
}

void VokketKit::ShowBanner() {
    bannerVisible_ = true;
}
void VokketKit::HideBanner() {
    bannerVisible_ = false;
}

void VokketKit::ShowRateUs() {
    // The order matters: before Init settings_ is null, and the first test keeps it from being
    // dereferenced.
    if (!initialized_ || settings_->storeURL.empty()) {
        eng::log::Info("Vokket kit: no store address is set; the rate-the-app prompt opens nothing");
        return;
    }
    OpenURL(settings_->storeURL);
}

int VokketKit::RateApp(int rating) {
    // A rejected rating returns the earlier one: 4 followed by 9 gives 4, and 9 with nothing
    // before it gives 0.
    if (rating < 1 || rating > 5) {
        eng::log::Warning("Vokket kit: rating {} is outside 1..5; it is not kept", rating);
        return lastRating_;
    }
    lastRating_ = rating;
    return lastRating_;
}

BrowserOpener::Outcome VokketKit::ShowSupport(const std::string& argument) {
    if (!initialized_ || settings_->supportURL.empty()) {
        eng::log::Info("Vokket kit: no support address is set; the support page opens nothing");
        return BrowserOpener::Outcome::NotAnAddress;
    }
    std::string url = settings_->supportURL;
    if (!argument.empty()) {
        // Percent-encode the argument so it stays one query value.
        static const char* kHex = "0123456789ABCDEF";
        std::string enc;
        // Bytes are read as unsigned because isalnum is undefined for negative values and the
        // shift below must give an index from 0 to 15.
        for (unsigned char ch : argument) {
            if (std::isalnum(ch) || ch == '-' || ch == '_' || ch == '.' || ch == '~') {
                enc += static_cast<char>(ch);
            } else {
                enc += '%';
                // High half first, then low: "&" is 0x26 and becomes "%26", and a space becomes
                // "%20". Multi-byte characters are encoded byte by byte.
                enc += kHex[ch >> 4];
                enc += kHex[ch & 15];
            }
        }
        // An address that already has a query gets "&", so its own parameters are kept.
        url += (url.find('?') == std::string::npos ? "?topic=" : "&topic=") + enc;
    }
    return OpenURL(url);
}

std::string VokketKit::supportAddress() const {
    return initialized_ ? settings_->supportURL : std::string();
}

BrowserOpener::Outcome VokketKit::OpenURL(const std::string& url) {
    return browser_.Open(url);
}

bool VokketKit::WithdrawConsent() {
    // Memory changes before the disk is touched, so the withdrawal applies to this process even if
    // the marker cannot be written.
    consent_ = ConsentStatus::Withdrawn;
    analytics_.enabled = false;
    eng::log::Info("Vokket kit: privacy consent withdrawn; no more level reports are written");
    if (!initialized_) return false;  // nowhere to remember it yet; this process stays withdrawn
    std::error_code ec;
    if (consentFile_.has_parent_path()) std::filesystem::create_directories(consentFile_.parent_path(), ec);
    std::ofstream marker(consentFile_, std::ios::trunc);
    marker << "The player withdrew the privacy consent; the analytics reports stay off.\n";
    // Closing flushes the buffer, so a write error that only appears then is still caught by the
    // test below.
    marker.close();
    if (!marker) {
        eng::log::Warning("Vokket kit: cannot write {}; the withdrawal holds only until the game closes",
                          consentFile_.string());
        return false;
    }
    return true;
}

void VokketKit::ReportLevelStarted(int level) {
    // Reports made before Init are dropped, not queued.
    if (initialized_) analytics_.Append(Report("level_started", level));
}

void VokketKit::ReportLevelCompleted(int level, int score) {
    if (!initialized_) return;
    auto line = Report("level_completed", level);
    line["score"] = score;
    analytics_.Append(line);
}

void VokketKit::ReportLevelFailed(int level, int score) {
    if (!initialized_) return;
    auto line = Report("level_failed", level);
    line["score"] = score;
    analytics_.Append(line);
}

// Every member goes back to its initial value, so a new member needs a line here too. The marker
// file stays on disk, and a later Init that finds it starts withdrawn again.
void VokketKit::Reset() {
    config_ = {};
    settings_.reset();
    card_ = nullptr;
    browser_ = BrowserOpener();
    analytics_ = AnalyticsLog();
    consent_ = ConsentStatus::Unknown;
    consentFile_.clear();
    initialized_ = false;
    headless_ = false;
    bannerVisible_ = false;
    lastRating_ = 0;
    warnedUninitialized_ = false;
    lastInterstitialAt_.reset();
}

}  // namespace Core::Advertisement
