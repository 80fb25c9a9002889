#pragma once
// TrapHitActivator: the small breakable switch of a trap. When the player's bullet hits it, its parts fly
// off and it fires onHitActivation (wired to the trap's ActivateTrap, to KillOnInteract.ActivateKill, ...):
// at once, or, with wires, when a spark ("wires_lighting") has run along the wire points for 0.5 s of game
// time. A fired activator still stops the bullet (destroyBulletOnHit) but fires nothing until the area
// resets it: then its parts come back under their old parents in their original local poses and layers,
// with their bodies removed, so that the next shot can fire it again; a spark still running is stopped.
//
// While the path hovers it (SetOutline) its part renderers show materials[1], otherwise materials[0].
// Lifetime: a component of the level; main thread only.
#include <vector>

#include "characters/IOutline.h"
#include "core/SerializedTransformInfo.h"
#include "engine/render/Material.h"
#include "engine/render/RenderData.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"
#include "levels/ActionEvent.h"
#include "levels/IPuzzle.h"
#include "shooting/IHittable.h"

namespace eng {
class Collider;
class GameObject;
class LineRenderer;
class ParticleSystem;
class RenderComponent;
class SkinnedMeshRenderer;
class Transform;
}  // namespace eng

class TrapHitActivator : public eng::Component, public IHittable, public IPuzzle, public IOutline {
public:
    // Editor data.
    ActionEvent onHitActivation;
    bool destroyBulletOnHit = true;
    std::vector<eng::WeakRef<eng::Collider>> destroyParts;
    std::vector<eng::WeakRef<eng::RenderComponent>> destroyPartsMesh;
    eng::WeakRef<eng::Collider> coll;
    std::vector<eng::MaterialDesc> materials;  // [0] normal, [1] highlighted
    eng::WeakRef<eng::SkinnedMeshRenderer> skinnedMesh;
    eng::WeakRef<eng::LineRenderer> wires;
    eng::WeakRef<eng::ParticleSystem> tutorFx;

    static constexpr float kSparkSeconds = 0.5f;
    static constexpr float kBlendSeconds = 0.25f;
    static constexpr float kWiredResetDelay = 2.0f;

    bool isDone() const { return isDone_; }
    bool sparkRunning() const { return spark_.id != 0; }

    void Hit(ShellBase& bullet, BulletHitInfo& hitInfo) override;
    void SetOutline(bool state) override;
    void ResetPuzzle() override;
    PuzzleArea* puzzleArea() const override;
    void SetPuzzleArea(PuzzleArea* area) override;

    void Awake() override;
    void Start() override;

private:
    struct PartHome {
        eng::WeakRef<eng::Transform> parent;
        SerializedTransformInfo local;
        int layer = 0;
        bool shapeEnabled = true;
    };
    void DestroyParts();
    void Activate();
    eng::Routine Spark(std::vector<eng::Vec3> points);
    eng::Routine Blend();
    bool OnTutorialStage() const;

    eng::WeakRef<PuzzleArea> puzzleArea_;
    std::vector<PartHome> homes_;
    std::vector<eng::MaterialPtr> built_;
    eng::RoutineHandle spark_, blend_;
    eng::WeakRef<eng::GameObject> sparkFx_;
    eng::ScopedConnection turnEnd_;
    bool isDone_ = false;
};
