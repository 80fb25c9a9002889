/*
 * Makes a character the current player and points the user camera at it, then gives up the
 * instance on destruction.
 */
#include "shooting/Player.h"

#include "shooting/CameraManager.h"
#include "shooting/TransformFollower.h"

Player::~Player() {
    instance.Release(this);
}

void Player::Initialize() {
    Character::Initialize();
    AssignPlayer(true);
}

void Player::AssignPlayer(bool enableCamera) {
    // Set before the camera is looked up, so the player is registered even where no rig exists.
    isBot = false;
    instance.Claim(this);
    CameraManager* rig = CameraManager::instance;
    TransformFollower* follower = rig ? rig->userCamera.get() : nullptr;
    if (!follower) return;  // a scene without a camera rig (the shop preview) has nothing to follow us
    follower->SetEnabled(enableCamera);
    follower->SetTarget(&transform(), TransformFollower::InitialUpdateType::UpdateInstantly);
}

float Player::PlayerProgress() {
    return 0.0f;
}

void Player::OnDestroy() {
    instance.Release(this);
}
