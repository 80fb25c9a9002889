#pragma once
// The handle by which a physics component reaches its entry in the physics world.
//
// A handle is a small value (world serial, pool slot, generation), like a tween handle. The world frees a
// slot by bumping its generation, so a handle kept after its record went (the component left the world, its
// body was destroyed, the world itself was torn down) resolves to nothing, and a slot reused by a new record
// is never reached through the old handle. A default handle names nothing. Handles resolve through the live
// worlds only, so they may outlive their world. Main thread only.
#include <cstdint>

namespace eng {

struct PhysicsHandle {
    uint32_t world = 0;  // serial of the physics world; 0 = none
    uint32_t index = 0;
    uint32_t generation = 0;
    bool operator==(const PhysicsHandle&) const = default;
};

}  // namespace eng
