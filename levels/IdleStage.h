#pragma once
// IdleStage: shows the selected character before the level starts, and starts the level.
//
// When created it subscribes to the skin shop's item selection; each selection of a character skin (shop
// category 1, also sent when the shop loads the saved selection at init) replaces the idle player: camera
// preset "Idle", the skin's template created at spawnPoint, its gunner initialised and showing its emotions.
// TransitionToStage (the start screen's play control) runs the level through Stage::actualStage — with the
// brand-logo transition unless the level is a retry (skipIdleStage) — and hides the idle stage 1 s of real
// time later. With skipIdleStage set, the first spawned player starts the level at once and clears the flag.
// Without a level (no stage: the level template was missing) the transition does nothing and logs why.
//
// Lifetime: one per game scene; skipIdleStage is class-wide and survives the reloads. Main thread only.
#include <string>

#include "engine/core/Event.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenHandle.h"

namespace eng {
class Template;
}
class PlayerGunner;
class ISkin;

class IdleStage : public eng::Component {
public:
    static constexpr int kCharacterCategory = 1;

    eng::WeakRef<eng::Transform> spawnPoint;
    eng::WeakRef<PlayerGunner> currentPlayer;  // runtime
    // A retried level starts without the idle stage; survives scene reloads.
    static bool skipIdleStage;

    void TransitionToStage();
    // The shop's selection: spawns the idle player for a character skin.
    void OnItemSelected(ISkin* skin, int category);
    // Replaces the idle player by an instance of `characterTemplate` (a skin's scene template) at
    // spawnPoint; none (after one log line) when the template cannot be created or has no gunner.
    PlayerGunner* SpawnPlayer(const eng::Template& characterTemplate);

    bool transitioned() const { return transitioned_; }

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    void SubscribeToShop();
    eng::ScopedConnection shopSelection_;
    eng::TweenHandle hideCall_;
    bool transitioned_ = false;
};
