#pragma once
// The autoplay bot's hand on the reward shows and the upgrades, and its purse when it is told to shop.
//
// Leaving, the way a player who takes no video does: the lottery's no-thanks (usable after 4 s), the fortune
// wheel's free spin when it is offered and then its no-thanks, the roulette's lucky box and then its
// collect button, the upgrades screen's back button. Shopping (`--autoplay=shop`): on the gun shop, the
// cheapest coin offer the balance covers (else the bot's usual no-thanks); on the start screen, the upgrades
// button while an upgrade is affordable; on the upgrades screen, the cheapest affordable upgrade, then back.
// Each call schedules at most one press through `press`, which presses a widget only when the interface's
// hit test reaches it. Main thread only; game objects are found anew each call.
#include <functional>

namespace eng {
class RectTransform;
class World;
}  // namespace eng

namespace app {

class AutoplayShopper {
public:
    using Press = std::function<bool(eng::RectTransform*)>;

    explicit AutoplayShopper(bool shopping) : shopping_(shopping) {}

    // True when a press was scheduled.
    bool PressScreens(eng::World& world, const Press& press);
    bool shopping() const { return shopping_; }
    int purchasesPressed() const { return purchases_; }

private:
    bool PressGunShop(eng::World& world, const Press& press);
    bool PressUpgrades(eng::World& world, const Press& press);

    bool shopping_;
    int purchases_ = 0;
};

}  // namespace app
