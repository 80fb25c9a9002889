#pragma once
// A figure that moves by a direction and a speed on its rigid body (characters; the movement behaviours and
// the player code drive it). The read-and-write properties are plain members so callers reach them through
// the interface (`moveable->speedFactor = 0.5f`). Main thread only.
#include "characters/MoveableStates.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"

class IMoveable {
public:
    virtual ~IMoveable() = default;

    MoveableStates::MovementState movementState = MoveableStates::MovementState::idle;
    float currentSpeed = 0.0f;  // world units per second before speedFactor
    float maxSpeed = 0.0f;      // upper clamp of currentSpeed
    float speedFactor = 1.0f;

    eng::Event<MoveableStates::MovementState> onMovementStateChanged;
    eng::Event<float> onSpeedChanged;

    virtual void SetSpeed(float speed) = 0;
    virtual void SetMoveDirection(const eng::Vec3& moveDirection) = 0;
    virtual void SetMovementState(MoveableStates::MovementState state) = 0;
    virtual void UpdateMovement() = 0;
    virtual bool isGrounded() = 0;
};
