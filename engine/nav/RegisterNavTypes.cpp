#include "engine/nav/RegisterNavTypes.h"

#include "engine/assets/TypeRegistry.h"
#include "engine/nav/NavMesh.h"
#include "engine/nav/NavMeshBuilder.h"

namespace eng {

void RegisterNavTypes(TypeRegistry& r) {
    r.Enum<NavArea>({{"NotWalkable", NavArea::NotWalkable}, {"Walkable", NavArea::Walkable}});
    // The optional mesh is a MeshData handle with no asset key; from data a source is its box.
    r.Component<NavMeshSource>("NavMeshSource")
        .Field("boxCenter", &NavMeshSource::boxCenter)
        .Field("boxSize", &NavMeshSource::boxSize)
        .Field("area", &NavMeshSource::area);
    r.Component<NavMeshObstacle>("NavMeshObstacle")
        .Field("center", &NavMeshObstacle::center)
        .Field("size", &NavMeshObstacle::size);
}

}  // namespace eng
