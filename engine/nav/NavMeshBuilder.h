#pragma once
// Building a level's navigation mesh from the scene.
//
// NavMeshSource marks walkable geometry (a mesh, or a box when no mesh is given) on its object;
// NavMeshObstacle marks a box that characters walk around (carved out of the walkable area as a volume, so
// its top is no island and the floor under it is gone). NavMeshBuilder::BuildFromWorld collects every active,
// enabled one, in world space, and builds a NavMesh. NavigationSystem (an engine module) owns the level's
// current mesh: call Rebuild() once the level's objects exist; it is cleared when a scene unloads. Main
// thread only.
#include <memory>

#include "engine/nav/NavMesh.h"
#include "engine/render/MeshData.h"
#include "engine/scene/Component.h"
#include "engine/scene/Engine.h"

namespace eng {

class World;

class NavMeshSource : public Component {
public:
    std::shared_ptr<MeshData> mesh;  // in the object's local space; null: use the box
    Vec3 boxCenter{0.0f};
    Vec3 boxSize{1.0f, 0.1f, 1.0f};
    NavArea area = NavArea::Walkable;
};

class NavMeshObstacle : public Component {
public:
    Vec3 center{0.0f};
    Vec3 size{1.0f};
};

class NavMeshBuilder {
public:
    static NavMeshInput CollectFromWorld(World& world);
    // Builds `out` from the world's sources and obstacles; false (logged) when nothing walkable came out.
    static bool BuildFromWorld(World& world, NavMesh& out, const NavMeshSettings& settings = {});
};

class NavigationSystem : public EngineModule {
public:
    explicit NavigationSystem(Engine& engine) : engine_(engine) {}

    // The navigation system of the current engine; null when the engine has none.
    static NavigationSystem* Current();

    // Rebuilds the mesh from the world's sources. Returns whether a usable mesh came out.
    bool Rebuild(const NavMeshSettings& settings = {});
    NavMesh& mesh() { return mesh_; }
    const NavMesh& mesh() const { return mesh_; }

    void SceneUnloading(int sceneId) override;

private:
    Engine& engine_;
    NavMesh mesh_;
};

}  // namespace eng
