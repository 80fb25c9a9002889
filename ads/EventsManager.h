#pragma once
// The game's custom analytics events. In this game the event operations accept their parameters and send
// nothing, so callers report freely without any effect on the game; the level reports go through
// EventsHandler and the kit instead. The two dictionary helpers are real. Stateless; main thread only.
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Core {

class EventsManager {
public:
    enum class SendEventType {
        video_ads_available = 0,
        video_ads_started = 1,
        video_ads_watch = 2,
        payment_succeed = 3,
        rate_us = 4,
        level_start = 5,
        level_finish = 6,
        skin_unlock = 7,
    };
    enum class SendEventADType { interstitial = 0, rewarded = 1, banner = 2 };

    using Value = std::variant<std::string, int, float, bool>;
    // Insertion-ordered, as the event parameters are listed.
    using Parameters = std::vector<std::pair<std::string, Value>>;

    static void SendEvent_ads(SendEventType event_type, SendEventADType ad_type,
                              const std::string& ad_placement, const std::string& result);
    static void SendEvent_LevelStart(int level, const std::string& levelName, int levelCount,
                                     const std::string& levelDiff, int level_loop, bool level_random,
                                     const std::string& level_type, const std::string& gameMode);
    static void SendEvent_LevelFinish(int level, const std::string& levelName, int levelCount,
                                      const std::string& levelDiff, int level_loop, bool level_random,
                                      const std::string& level_type, const std::string& result, int progress,
                                      int time, int continueCount, const std::string& gameMode);
    static void SendEvent_unlockSkin(const std::string& skinType, const std::string& skinName,
                                     const std::string& skinRarity, const std::string& unlockType);
    static void SendEvent_gift(const std::string& giftType, const std::string& reward, int level);
    static void SendEvent_unlockUpgrade(const std::string& upgradeName, int upgradeLevel,
                                        const std::string& unlockType);
    static void SendEvent_rateUs(const std::string& showReason, int rateResult);
    static void SendEvent_paymentSucceed(const std::string& inappID, const std::string& currency, float price,
                                         const std::string& inappType);

    // Same keys in the same order; string values lower-cased with every space turned into "_".
    static Parameters RemoveSpaceAndUppers(const Parameters& parameters);
    // The log line text: "Event Sended: <name> = { [<color=yellow>key: value</color>] , ...}".
    static std::string FormatEventParametrs(const std::string& eventName, const Parameters& parameters);
    // Writes FormatEventParametrs to the log.
    static void DebugEventParametrs(const std::string& eventName, const Parameters& parameters);
    // The text of one value (numbers as the log prints them, bools as True/False).
    static std::string ValueText(const Value& value);
};

}  // namespace Core
