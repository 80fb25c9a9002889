#pragma once
// The wallet: the player's two currencies, the money earned in the level being played, and the nickname.
//
// One wallet per game scene. When created it registers as `instance`, subscribes to the hub's save pass and
// reads "moneys", "seconodryMoneys" and "nickname" from the settings store; in each save pass it writes the
// same three keys (the hub commits afterwards, and raises no save pass before its data is loaded, so the
// wallet never overwrites saved values with defaults). The level's earnings are not stored: every level
// starts a fresh scene, and with it a wallet at 0. Adding and removing send a light haptic pulse; the main
// balance and the level's main earnings never go below 0 (the secondary ones are not clamped), and no sum
// wraps: a balance near 2^31 stays at the largest int. With an
// animation time above 0, onMoneysChanged tells the currency display to count to the new balance.
// Main thread only.
#include <cstdint>
#include <string>

#include "core/ICurrency.h"
#include "core/Singleton.h"
#include "engine/core/Event.h"

class UserData : public Core::Singleton<UserData>, public ICurrency {
public:
    int moneys = 0;
    int secondoryMoneys = 0;
    int currentStageMoneys = 0;
    int currentStageSecondoryMoneys = 0;
    std::string nickname = kDefaultNickname;

    // Raised by AddMoneys/RemoveMoneys with an animation time above 0: the currency display counts to the new
    // balance of the type over that many seconds.
    eng::Event<MoneyType, float> onMoneysChanged;
    // Raised by every AddMoneys/RemoveMoneys, animated or not, after the clamp (diagnostics and the event
    // log).
    eng::Event<MoneyType> onWalletChanged;

    int GetMoneys(bool getStageMoneys, MoneyType moneyType) override;
    void AddMoneys(int value, bool countStageMoneys, MoneyType moneyType, float animateTime) override;
    void RemoveMoneys(int value, bool countStageMoneys, MoneyType moneyType, float animateTime) override;

    // Saved keys, letter for letter.
    static constexpr const char* kMoneysKey = "moneys";
    static constexpr const char* kSecondoryMoneysKey = "seconodryMoneys";
    static constexpr const char* kNicknameKey = "nickname";
    static constexpr const char* kDefaultNickname = "Player";

    void Awake() override;

private:
    void Change(int64_t delta, bool countStageMoneys, MoneyType moneyType, float animateTime);
    void LoadValues();
    void SaveValues();
};
