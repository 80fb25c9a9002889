/*
 * Binds text names to component types, enum values and member pointers in the type registry. Each
 * Field pairs a name with a pointer to the member it stands for, so renaming a member leaves the
 * text name alone until its string is edited too. Members without a Field line, such as run-time
 * state, get no name here.
 */
#include "effects/RegisterEffectsTypes.h"

#include "effects/BulletDecals.h"
#include "effects/DecalsManager.h"
#include "effects/VoxelCharacter.h"
#include "effects/VoxelMeshGenerator.h"
#include "effects/VoxelSkinnedReader.h"
#include "effects/VoxelTarget.h"
#include "engine/assets/TypeRegistry.h"

void RegisterEffectsTypes(eng::TypeRegistry& r) {
    // texelsPerMeter weighs on memoryBudget by its square: an object whose half-extents have
    // length 1 gets a 256-texel map at 256, 256 x 256 x 4 = 262144 bytes or about 0.26 MB, and at
    // 512 about 1.05 MB.
    r.Component<DecalsManager>("DecalsManager")
        .Field("memoryBudget", &DecalsManager::memoryBudget)
        .Field("texelsPerMeter", &DecalsManager::texelsPerMeter)
        .Field("cleanUpInterval", &DecalsManager::cleanUpInterval);
    r.Component<BulletDecals>("BulletDecals")
        .Field("holeSize", &BulletDecals::holeSize)
        .Field("splatSize", &BulletDecals::splatSize)
        .Field("splatReach", &BulletDecals::splatReach);

    // The strings repeat the enumerators' spelling, lower-case "meshRenderer" included.
    r.Enum<VoxelMeshGenerator::MeshType>({{"meshRenderer", VoxelMeshGenerator::MeshType::meshRenderer},
                                          {"Skinned", VoxelMeshGenerator::MeshType::Skinned}});
    r.Enum<VoxelMeshGenerator::VoxelGenerationType>(
        {{"GridGeneration", VoxelMeshGenerator::VoxelGenerationType::GridGeneration},
         {"VertexGeneration", VoxelMeshGenerator::VoxelGenerationType::VertexGeneration}});
    r.Component<VoxelMeshGenerator>("VoxelMeshGenerator")
        .Field("voxelPrefab", &VoxelMeshGenerator::voxelPrefab)
        .Field("voxelSize", &VoxelMeshGenerator::voxelSize)
        .Field("meshType", &VoxelMeshGenerator::meshType)
        .Field("generationType", &VoxelMeshGenerator::generationType)
        .Field("densityX", &VoxelMeshGenerator::densityX)
        .Field("densityY", &VoxelMeshGenerator::densityY)
        .Field("densityZ", &VoxelMeshGenerator::densityZ)
        .Field("generateAtStart", &VoxelMeshGenerator::generateAtStart);
    r.Component<VoxelSkinnedReader>("VoxelSkinnedReader")
        .Field("refreshRate", &VoxelSkinnedReader::refreshRate);
    // The body parts get no name here, so their bone names and ids have to come from code.
    r.Component<VoxelCharacter>("VoxelCharacter").Field("assignAtStart", &VoxelCharacter::assignAtStart);
    r.Component<VoxelTarget>("VoxelTarget")
        .Field("height", &VoxelTarget::height)
        .Field("voxelSize", &VoxelTarget::voxelSize)
        .Field("hitRadius", &VoxelTarget::hitRadius)
        .Field("animation", &VoxelTarget::animation)
        .Field("mergeFactor", &VoxelTarget::mergeFactor)
        .Field("generationType", &VoxelTarget::generationType)
        .Field("density", &VoxelTarget::density);
}
