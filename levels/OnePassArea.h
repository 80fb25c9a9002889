#pragma once
// OnePassArea: a zone the player's bullet may cross once per turn sequence. The first bullet through it
// passes and turns the zone unpassable (it shows unpassableMaterial); any later bullet is destroyed on
// contact. The area's reset (another shot, the replay) clears it again, so each shot may cross it once.
//
// The materials are described in the template (eng::MaterialDesc) and built when the zone is created; the
// zone swaps its renderer's shared material between them. Lifetime: a component of the level template; the
// area is held weakly. Main thread only.
#include "engine/render/Material.h"
#include "engine/render/RenderData.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "levels/IPuzzle.h"
#include "shooting/IHittable.h"

namespace eng {
class RenderComponent;
}

class OnePassArea : public eng::Component, public IHittable, public IPuzzle {
public:
    // Editor data.
    eng::WeakRef<eng::RenderComponent> mesh;
    eng::MaterialDesc readyMaterial;
    eng::MaterialDesc unpassableMaterial;
    bool isUnpassable = false;

    // First bullet: a plain pass that makes the zone unpassable; later ones: destroy the bullet.
    void Hit(ShellBase& bullet, BulletHitInfo& hitInfo) override;
    // Stores the flag and shows the matching material.
    void SetUnpassable(bool enable);

    void ResetPuzzle() override { SetUnpassable(false); }
    PuzzleArea* puzzleArea() const override { return puzzleArea_.get(); }
    void SetPuzzleArea(PuzzleArea* area) override;

    void Awake() override;

private:
    eng::WeakRef<PuzzleArea> puzzleArea_;
    eng::MaterialPtr ready_;
    eng::MaterialPtr unpassable_;
};
