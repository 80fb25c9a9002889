#pragma once
// What the player got for coins or for a video, told class-wide: the gun shop, the upgrades and the reward
// shows raise it once for every item they hand over (the event log's "purchase" lines hear it). `price` is
// what was paid (0 for a video or a prize), `currency` the wallet it came from. Main thread only.
#include <string>
#include <utility>

#include "core/ICurrency.h"
#include "engine/core/Event.h"

struct Purchase {
    enum class Through { Coins, Video };

    std::string item;
    int price = 0;
    MoneyType currency = MoneyType::MainCurrency;
    Through through = Through::Coins;

    static const char* ThroughName(Through t) { return t == Through::Video ? "video" : "coins"; }

    // Raised after the item is the player's.
    static inline eng::Event<const Purchase&> onAnyPurchase;
    static void Report(std::string item, int price, Through through,
                       MoneyType currency = MoneyType::MainCurrency) {
        onAnyPurchase.Raise(Purchase{std::move(item), price, currency, through});
    }
};
