#pragma once
// Gun: the weapon in a character's hand. It creates the bullet at its muzzle with the holder's rotation,
// plays its sound and muzzle effect, hands the bullet the kill and end-of-flight callbacks, and keeps the
// recording of the last shot for the area's replay.
//
// A throwable weapon hides its own model while its shot flies and shows it again when the bullet ends.
// The gun's scene template is authored for WearGun (PlayerGunner.h): its first child is the model, whose
// local scale is divided by 100 when the gunner takes it in hand.
//
// Lifetime: a scene component on the weapon model, destroyed with it (a new weapon skin destroys the old
// gun). The live bullet is held weakly. Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "engine/assets/AssetRef.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "shooting/IPreview.h"
#include "shooting/SmartBullet.h"

namespace eng {
class GameObject;
class Template;
class Transform;
class ParticleSystem;
class Collider;
}  // namespace eng

class Character;

class Gun : public eng::Component, public IPreview {
public:
    using SavedTrajectoryPoint = SmartBullet::SavedTrajectoryPoint;

    // --- Scene-editor fields ---
    // The character holding the gun (set by WearGun).
    eng::WeakRef<Character> host;
    // The weapon itself is thrown: its model is hidden while the shot flies.
    bool throwableWeapon = false;
    // Firing sound; becomes "throw" for a throwable weapon when the gun is created.
    std::string clip = "shot";
    // The visible model.
    eng::WeakRef<eng::GameObject> gunGraphic;
    // Muzzle point where the bullet is created.
    eng::WeakRef<eng::Transform> bulletStart;
    // Muzzle effect (optional).
    eng::WeakRef<eng::ParticleSystem> shootFx;
    // Template of the bullet; its root carries a SmartBullet.
    eng::AssetRef<eng::Template> shell;

    // The recording of the last live shot (stored by the bullet) or the trajectory last replayed.
    std::vector<SavedTrajectoryPoint> lastLaunchedTrajectory;

    // The bullet in flight, or null.
    SmartBullet* currentShell() const;

    // Fires: a live shot when `trajectory` is null, a replay of it otherwise. onKill runs for every hit the
    // bullet reports, onDestroy when its flight ends. Without a bullet template or a muzzle point nothing is
    // fired (one log line) and onDestroy runs at once, so the turn still closes.
    void Shoot(const std::vector<SavedTrajectoryPoint>* trajectory, Character* shooter,
               std::function<void(eng::Collider*)> onKill, std::function<void()> onDestroy);

    // The live bullet as T, or null. (The template itself is data: its components exist only in instances.)
    template <class T>
    T* GetBullet() const {
        return dynamic_cast<T*>(currentShell());
    }

    // --- IPreview ---
    // The gunner on `target` takes this gun in hand.
    void SetWearPreview(ISkin* skin, eng::GameObject* target) override;
    // Not supported by a gun: one error line, nothing changes.
    void SendCustomMessage(const std::string& message) override;

    void Awake() override;

private:
    eng::WeakRef<SmartBullet> currentShell_;
};
