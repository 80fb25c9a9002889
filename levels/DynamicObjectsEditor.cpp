/*
 * Spawns template copies at stored points, in two separate ways that share Spawn. Update handles
 * groups with a positive load distance and uses each point once, while Respawn handles groups at
 * exactly 0 and ignores the done marks. A negative distance is served by neither.
 */
#include "levels/DynamicObjectsEditor.h"

#include "engine/core/Log.h"
#include "engine/scene/World.h"

std::function<std::optional<eng::Vec3>()> DynamicObjectsEditor::playerPosition;

bool DynamicObjectsEditor::Spawn(size_t groupIndex, const eng::Vec3& position) {
    const DynamicGroup& group = groups[groupIndex];
    const eng::Template* tpl = group.prefab.get();
    if (!tpl) {
        // Sized lazily, so groups added after an earlier report get their own unreported flag.
        if (reportedGroups_.size() < groups.size()) reportedGroups_.resize(groups.size(), false);
        if (!reportedGroups_[groupIndex]) {
            reportedGroups_[groupIndex] = true;
            eng::log::Warning(
                "DynamicObjectsEditor \"{}\": group {} has no loadable template \"{}\"; "
                "its points spawn nothing.",
                name(), groupIndex, group.prefab.key());
        }
        return false;
    }
    return tpl->Instantiate(world(), nullptr, position, eng::Quat(1.0f, 0.0f, 0.0f, 0.0f)) != nullptr;
}

void DynamicObjectsEditor::Update() {
    if (!playerPosition) return;
    const std::optional<eng::Vec3> player = playerPosition();
    if (!player) return;
    for (size_t g = 0; g < groups.size(); ++g) {
        const float loadDistance = groups[g].dynamicLoadDistance;
        // Written as a negation so that NaN is skipped along with zero and negative distances.
        if (!(loadDistance > 0.0f)) continue;
        // By index: a spawned copy's creation hooks may not touch this list, but groups[g] is re-read
        // after each spawn all the same.
        for (size_t i = 0; i < groups[g].dynamicPoints.size(); ++i) {
            DynamicPoint& point = groups[g].dynamicPoints[i];
            // The limit is exclusive: with a load distance of 20, a player exactly 20 away does
            // not trigger the point, one at 19.9 does.
            if (point.done || glm::distance(point.position, *player) >= loadDistance) continue;
            const eng::Vec3 at = point.position;
            // Marked before spawning and whatever the result, so a failed spawn is not retried
            // every frame.
            point.done = true;
            Spawn(g, at);
        }
    }
}

void DynamicObjectsEditor::Respawn() {
    for (size_t g = 0; g < groups.size(); ++g) {
        // Nothing is remembered here: calling this twice places two copies at every point.
        if (groups[g].dynamicLoadDistance != 0.0f) continue;
        for (size_t i = 0; i < groups[g].dynamicPoints.size(); ++i)
            Spawn(g, groups[g].dynamicPoints[i].position);
    }
}
