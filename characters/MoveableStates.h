#pragma once
// The movement states every moveable figure shares. A holder class only: nothing is ever made of it.
#include <cstdint>

class MoveableStates {
public:
    enum class MovementState : int32_t {
        idle = 0,
        running = 1,
        stopped = 2,  // counts as inactive: neither moves nor dies through Character::Dead
        jump = 3,
    };

    MoveableStates() = delete;
};
