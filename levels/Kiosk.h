#pragma once
// Kiosk: the gun-shop stand of the shop stage. The shop stage activates it once the player has landed;
// with the gun shop available it opens ("run", "kiosk_open"), shows the gun shop 0.7 s later and, when that
// screen closes (its onClose), sends the camera back, closes ("exit", "kiosk_close") and wins 1.7 s later.
// Without the gun shop it wins at once. It counts as complete when it ran or when the gun shop is not
// available, so the stage wins directly in that case. Delays are real time, bound to the kiosk. Main thread
// only.
//
// The gun shop screen is found as an IGunShop; the interface hears the kiosk's exit through onKioskExit.
#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenHandle.h"

namespace eng {
class Animator;
class Collider;
}  // namespace eng

class Kiosk : public eng::Component {
public:
    eng::WeakRef<eng::Animator> animator;
    eng::WeakRef<eng::Transform> playerHolder;
    eng::WeakRef<eng::Transform> cameraHolder;
    bool isDone = false;  // runtime

    bool IsComplete() const;
    void ActivateKiosk();
    void ExitKiosk();
    // Wired to the kiosk's trigger in the data; has no effect.
    void OnTrigger(eng::Collider& collider);

    // Whether the gun shop can be shown now.
    static bool GunShopAvailable();

    // Class-wide (the screens subscribe before any level exists): the kiosk closes and the level's win
    // follows; leaving the application may open the pause menu again from here on.
    static eng::Event<> onKioskExit;

    void OnDestroy() override;

private:
    void ShowGunShop();
    eng::TweenHandle pending_;
    bool exited_ = false;
};
