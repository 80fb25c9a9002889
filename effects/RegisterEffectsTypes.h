#pragma once
// Lets scene and level templates name the visual effects: the decals manager and the marks shots leave
// (DecalsManager, BulletDecals), and the voxel figures (VoxelMeshGenerator, VoxelSkinnedReader,
// VoxelCharacter, and the VoxelTarget that builds all three for a level).
namespace eng {
class TypeRegistry;
}

void RegisterEffectsTypes(eng::TypeRegistry& registry);
