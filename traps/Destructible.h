#pragma once
// Destructible: a breakable prop (a crate, a plank stack) that swaps its intact model for loose pieces when
// the bullet hits it, when a ragdoll strikes it faster than 0.3 units a second, or when a blast or a trap's
// lethal part reaches it (Destruct). The pieces scatter from the break point and lie where physics leaves
// them until the area resets: then they go back under `parent` in their recorded local poses, lose their
// bodies and return to their layer, and the intact model and shape come back.
//
// onDestruct is raised on breaking; the breaking sound is spaced by 0.1 s of game time across every
// destructible (one sound for a crate pile). Lifetime: a component of the level; main thread only.
#include <string>
#include <vector>

#include "core/SerializedTransformInfo.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "levels/ActionEvent.h"
#include "levels/IPuzzle.h"
#include "shooting/IHittable.h"
#include "traps/IDestructible.h"

namespace eng {
class Collider;
class ParticleSystem;
class Transform;
}  // namespace eng

class Destructible : public eng::Component, public IHittable, public IDestructible, public IPuzzle {
public:
    // Editor data.
    bool destroyBullet = false;
    bool ignoreBullet = false;
    float explosionForce = 3.0f;
    float explosionRadius = 5.0f;
    float upForce = 0.3f;
    float partsMass = 1.0f;
    std::string AudioKey;
    ActionEvent onDestruct;
    eng::WeakRef<eng::Collider> currentCollider;
    eng::WeakRef<eng::ParticleSystem> fx;
    eng::WeakRef<eng::Transform> parent;
    eng::WeakRef<eng::GameObject> originalObject;
    eng::WeakRef<eng::GameObject> secondObject;
    std::vector<eng::WeakRef<eng::Transform>> parts;
    bool isDone = false;

    // Game time of the last breaking sound of any destructible.
    static double lastSoundPlayedTimestamp;
    static constexpr float kBreakingSpeed = 0.3f;

    void Hit(ShellBase& bullet, BulletHitInfo& hitInfo) override;
    void Destruct(eng::GameObject& host) override;
    // The collision relay: a ragdoll striking fast enough breaks the prop.
    void OnCollision(eng::Collider& other);
    void OnCollisionEnter(const eng::Collision& contact) override;
    void DestroyObject(const eng::Vec3& centre, std::string_view cause);

    void ResetPuzzle() override;
    PuzzleArea* puzzleArea() const override;
    void SetPuzzleArea(PuzzleArea* area) override;

    void Start() override;

private:
    eng::WeakRef<PuzzleArea> puzzleArea_;
    std::vector<SerializedTransformInfo> serializedParts_;
    std::vector<int> partLayers_;
    bool recorded_ = false;
    void Record();
};
