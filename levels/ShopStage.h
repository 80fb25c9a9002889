#pragma once
// ShopStage: the landing place of the gun-shop kiosk that may follow a level's last area.
//
// On its first frame it switches off the replay of every puzzle area of the scene. TransitPlayer flies the
// player up ("hero_fly_up", animation "up"), covers the screen with the brand-logo transition, places the
// player at waypoints[0] under it, sets the camera (SetCamera) and plays the entry: the camera along
// cameraWaypoints, the player landing ("come_down", "hero_fly_land", the pad's blend shape, landFX), walking
// to waypoints[1], and the kiosk's activation 1.3 s after the transition's middle. All delays are real time
// and bound to the shop stage. The transition is the scene's ILevelTransition; the interface hears the
// flight through onPlayerTransit. Main thread only.
#include <vector>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"

namespace eng {
class ParticleSystem;
class SkinnedMeshRenderer;
}  // namespace eng

class Kiosk;
class PlayerGunner;

class ShopStage : public eng::Component {
public:
    eng::WeakRef<Kiosk> kiosk;
    eng::WeakRef<eng::ParticleSystem> landFX;
    eng::WeakRef<eng::Transform> cameraTarget;
    eng::WeakRef<eng::SkinnedMeshRenderer> meshRender;
    std::vector<eng::WeakRef<eng::Transform>> waypoints;        // landing place, standing place
    std::vector<eng::WeakRef<eng::Transform>> cameraWaypoints;  // camera path points

    void TransitPlayer(PlayerGunner* player);

    // Class-wide (the screens subscribe before any level exists): the player takes off for the shop stage;
    // the HUD leaves, and leaving the application must not open the pause menu during the flight.
    static eng::Event<> onPlayerTransit;
    void SetCamera();

    // The entry animation (run by the transition's middle); public for the transition callback and tests.
    void PlayEntry();
    // TransitPlayer was called.
    bool transitStarted() const { return transitStarted_; }

    void Start() override;

private:
    void PlacePlayer();
    eng::WeakRef<PlayerGunner> player_;
    bool transitStarted_ = false;
};
