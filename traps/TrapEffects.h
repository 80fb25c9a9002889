#pragma once
// Small helpers shared by the traps and breakables: the bullet's impact puff, sounds and haptics through the
// services that may be absent (tests, tools), and the physics layers they search.
#include <string>

#include "engine/core/Math.h"
#include "engine/scene/Layers.h"

class ShellBase;
namespace eng {
class World;
class GameObject;
class Rigidbody;
class Collider;
}  // namespace eng

namespace traps {

// Database effect `key` at `position`, emitting along `direction` (none: the preset's axis).
void SpawnEffect(eng::World& world, const std::string& key, const eng::Vec3& position,
                 const eng::Vec3& direction = eng::Vec3(0.0f));
// "bullet_impact_2" half a unit before the bullet, facing back along its flight.
void BulletImpact(eng::World& world, const ShellBase& bullet);
// The bullet's flight direction (its forward axis), unit length.
eng::Vec3 FlightDirection(const ShellBase& bullet);
void PlaySound(const std::string& key);
void PlaySound(const std::string& key, float volume, float pitch);
void LightPulse();

// The loose-piece layer: flying pieces and shards live there so that a bullet flies through them and bodies
// bounce off them (see README, "Physics layers of the traps").
int LoosePieceLayer();
// Gives `object` a dynamic body for a loose piece (mass, interpolation, continuous collision detection)
// and returns it; an existing body is reused.
eng::Rigidbody* MakeLooseBody(eng::GameObject& object, float mass);
// Removes the body a piece was given when it broke (now, so that a reset in the same frame is clean).
void RemoveBody(eng::GameObject& object);

}  // namespace traps
