/*
 * Answers each bullet from the isUnpassable flag, which SetUnpassable changes together with the
 * material shown.
 */
#include "levels/OnePassArea.h"

#include "engine/render/RenderComponent.h"
#include "levels/PuzzleArea.h"
#include "shooting/BulletHitInfo.h"

void OnePassArea::Awake() {
    ready_ = eng::BuildMaterial(readyMaterial);
    unpassable_ = eng::BuildMaterial(unpassableMaterial);
    // Runs after both materials are built, since it picks one of them for the template's starting
    // flag.
    SetUnpassable(isUnpassable);
}

void OnePassArea::Hit(ShellBase& /*bullet*/, BulletHitInfo& hitInfo) {
    hitInfo.reflectBullet = false;
    hitInfo.hittedComponent = nullptr;
    if (isUnpassable) {
        hitInfo.destroyBullet = true;
        return;
    }
    hitInfo.destroyBullet = false;
    // Blocks only later bullets: this one already has its answer.
    SetUnpassable(true);
}

void OnePassArea::SetUnpassable(bool enable) {
    isUnpassable = enable;
    if (eng::RenderComponent* r = mesh.get()) {
        const eng::MaterialPtr& m = enable ? unpassable_ : ready_;
        // Without a built material the old look stays, though the flag has changed.
        if (m) r->SetSharedMaterial(m);
    }
}

void OnePassArea::SetPuzzleArea(PuzzleArea* area) {
    puzzleArea_.Reset(area);
}
