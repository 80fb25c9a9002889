/*
 * Wraps services the traps call so that callers need no checks: an empty key, a missing audio
 * handler or absent haptics turns the call into a no-op. The body helpers form a pair,
 * MakeLooseBody when a piece breaks off and RemoveBody when it is put back.
 */
#include "traps/TrapEffects.h"

#include "characters/CharacterMaterials.h"
#include "core/AudioHandler.h"
#include "engine/physics/Rigidbody.h"
#include "engine/platform/Haptics.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "shooting/ShellBase.h"

namespace traps {

void SpawnEffect(eng::World& world, const std::string& key, const eng::Vec3& position,
                 const eng::Vec3& direction) {
    if (key.empty()) return;
    CharacterMaterials::SpawnEffect(world, key, position, direction);
}

eng::Vec3 FlightDirection(const ShellBase& bullet) {
    return bullet.transform().forward();
}

void BulletImpact(eng::World& world, const ShellBase& bullet) {
    const eng::Vec3 dir = FlightDirection(bullet);
    // A bullet at z = 10 flying along +z leaves its puff at z = 9.5, emitting towards -z.
    SpawnEffect(world, "bullet_impact_2", bullet.transform().position() - 0.5f * dir, -dir);
}

void PlaySound(const std::string& key) {
    if (AudioHandler::instance && !key.empty()) AudioHandler::instance->PlayClip(key);
}

void PlaySound(const std::string& key, float volume, float pitch) {
    if (AudioHandler::instance && !key.empty()) AudioHandler::instance->PlayClip(key, volume, pitch);
}

void LightPulse() {
    if (eng::Haptics* h = eng::Haptics::Current()) h->Light();
}

int LoosePieceLayer() {
    // An unknown layer name gives a negative index, replaced by 0 so that callers get a usable
    // layer.
    const int layer = eng::Layers::NameToLayer("Effects");
    return layer >= 0 ? layer : 0;
}

eng::Rigidbody* MakeLooseBody(eng::GameObject& object, float mass) {
    eng::Rigidbody* body = object.GetComponent<eng::Rigidbody>();
    if (!body) body = object.AddComponent<eng::Rigidbody>();
    // A reused body may be kinematic, and forces would not move it then.
    body->SetKinematic(false);
    body->SetMass(mass);
    body->SetInterpolation(eng::RigidbodyInterpolation::Interpolate);
    body->SetCollisionDetectionMode(eng::CollisionDetectionMode::Continuous);
    return body;
}

void RemoveBody(eng::GameObject& object) {
    if (eng::Rigidbody* body = object.GetComponent<eng::Rigidbody>()) object.world().DestroyImmediate(body);
}

}  // namespace traps
