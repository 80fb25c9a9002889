/*
 * Gathers the active navigation components of a world into one list of world-space triangles plus
 * obstacle boxes and hands it to NavMesh::Build. The result is a snapshot: objects that move later
 * do not affect the mesh until NavigationSystem::Rebuild collects them again.
 */
#include "engine/nav/NavMeshBuilder.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"

namespace eng {

NavMeshInput NavMeshBuilder::CollectFromWorld(World& world) {
    NavMeshInput in;
    for (NavMeshSource* src : world.FindObjectsOfType<NavMeshSource>()) {
        if (!src->isActiveAndEnabled()) continue;
        const Mat4& m = src->transform().localToWorldMatrix();
        if (src->mesh && !src->mesh->positions.empty()) {
            std::vector<Vec3> verts;
            verts.reserve(src->mesh->positions.size());
            for (const Vec3& p : src->mesh->positions) verts.push_back(Vec3(m * Vec4(p, 1.0f)));
            in.Append(verts, src->mesh->AllIndices(), src->area);
        } else {
            // A null or empty mesh falls back to the box. AddBox takes half sizes, so the default
            // 1 x 0.1 x 1 becomes 0.5, 0.05, 0.5.
            NavMeshInput box;
            box.AddBox(src->boxCenter, src->boxSize * 0.5f, src->area);
            for (Vec3& p : box.vertices) p = Vec3(m * Vec4(p, 1.0f));
            in.Append(box.vertices, box.indices, src->area);
        }
    }
    for (NavMeshObstacle* ob : world.FindObjectsOfType<NavMeshObstacle>()) {
        if (!ob->isActiveAndEnabled()) continue;
        const Transform& t = ob->transform();
        // NavObstacle has no scale field, so scale goes into the half-size: size 2 under scale 3
        // gives 3.
        in.AddObstacle(t.TransformPoint(ob->center), ob->size * 0.5f * t.lossyScale(), t.rotation());
    }
    return in;
}

bool NavMeshBuilder::BuildFromWorld(World& world, NavMesh& out, const NavMeshSettings& settings) {
    return out.Build(CollectFromWorld(world), settings);
}

NavigationSystem* NavigationSystem::Current() {
    Engine* e = Engine::TryCurrent();
    return e ? e->GetModule<NavigationSystem>() : nullptr;
}

bool NavigationSystem::Rebuild(const NavMeshSettings& settings) {
    return NavMeshBuilder::BuildFromWorld(engine_.world(), mesh_, settings);
}

// The id is ignored: whichever scene unloads, the mesh is emptied until the next Rebuild.
void NavigationSystem::SceneUnloading(int /*sceneId*/) {
    mesh_.Clear();
}

}  // namespace eng
