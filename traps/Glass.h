#pragma once
// Glass: a pane the bullet flies through, shattering it. A blast (Destruct) or a body thrown through it
// (the relay trigger around the pane) shatters it too; a pane that is not a floor also throws that body on
// through it. The shards are loose bodies recorded at the break and put back, bodiless, on reset; the pane
// then shows again. A glass floor kills, for half a second of real time after it broke, the enemies its kill
// volume touches (KillOnGlass, from a trigger relay). Forces: 14 from the bullet, 8 from a blast, 6 from a
// body.
//
// Lifetime: a component of the level; main thread only.
#include <string_view>
#include <vector>

#include "core/SerializedTransformInfo.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "engine/scene/Routine.h"
#include "levels/IPuzzle.h"
#include "shooting/IHittable.h"
#include "traps/IDestructible.h"

namespace eng {
class Collider;
class GameObject;
class Transform;
}  // namespace eng

class Glass : public eng::Component, public IHittable, public IDestructible, public IPuzzle {
public:
    // Editor data.
    bool floorGlass = false;
    eng::WeakRef<eng::GameObject> glass;
    eng::WeakRef<eng::Transform> glassPartsParent;
    std::vector<eng::WeakRef<eng::Transform>> parts;
    bool isDone = false;
    bool isCanKill = false;

    static constexpr float kBulletForce = 14.0f, kBlastForce = 8.0f, kBodyForce = 6.0f;
    static constexpr float kFloorKillSeconds = 0.5f;

    void Hit(ShellBase& bullet, BulletHitInfo& hitInfo) override;
    void Destruct(eng::GameObject& host) override;
    void OnTrigger(eng::Collider& shape);
    void KillOnGlass(eng::Collider& shape);
    void DestroyGlass(const eng::Vec3& centre, float force, std::string_view cause = IDestructible::kByTrap);

    void ResetPuzzle() override;
    PuzzleArea* puzzleArea() const override;
    void SetPuzzleArea(PuzzleArea* area) override;

private:
    eng::Routine FloorKillWindow();

    eng::WeakRef<PuzzleArea> puzzleArea_;
    std::vector<SerializedTransformInfo> partsSavedTrf_;
    std::vector<int> partLayers_;
    eng::RoutineHandle killWindow_;
};
