#pragma once
// VoxelTarget: a bonus target in a level, a figure made of voxels that the bullet shoots apart limb by limb.
//
// When first built it makes the figure under its object (a humanoid skeleton and body mesh, posed by its
// animator), rebuilds it out of vertex voxels (VoxelMeshGenerator), lets them follow the animation
// (VoxelSkinnedReader) and groups them into the six body parts (VoxelCharacter: both hands with their arms,
// both legs, the head, the body). Its trigger box covers the figure on the "Target" layer; the bullet flies
// through it: every frame, the voxels within `hitRadius` of the bullet's way since the last frame are shot
// away (each thrown off with physics, gone `debrisLifetime` game seconds later). A hit on a limb or the head
// severs it (severLimbs): the rest of that part's voxels fall off with it, so a bullet through an arm takes
// the arm; the body only goes voxel by voxel. A part whose last voxel is gone raises onAnyLimbLost; the
// target keeps the list of its lost parts.
#include <string>
#include <vector>

#include "effects/VoxelCharacter.h"
#include "engine/core/Event.h"
#include "engine/core/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/Object.h"
#include "shooting/IHittable.h"

class ShellBase;

class VoxelTarget : public eng::Component, public IHittable {
public:
    // ---- editor fields ----
    float height = 1.7f;
    float voxelSize = 0.07f;
    // Mesh vertices closer than voxelSize x this share a voxel (fewer, evenly spread cubes).
    float mergeFactor = 0.6f;
    float hitRadius = 0.15f;
    float debrisLifetime = 3.0f;
    float explosionForce = 2.5f;
    bool severLimbs = true;
    eng::Color color{0.85f, 0.35f, 0.2f, 1.0f};
    std::string animation = "idle";  // state of the hostage's animator controller
    // How the voxels are made. Grid voxels stand still (they follow no vertex) and form no body parts.
    VoxelMeshGenerator::VoxelGenerationType generationType =
        VoxelMeshGenerator::VoxelGenerationType::VertexGeneration;
    int density = 12;  // grid divisions on every axis

    // ---- state ----
    std::vector<VoxelCharacter::VoxelBodyType> lostParts;
    int voxelsShot = 0;

    // Class-wide: a target lost a body part.
    static eng::Event<VoxelTarget&, VoxelCharacter::VoxelBodyType> onAnyLimbLost;

    VoxelCharacter* character() const { return character_.get(); }
    // Shoots away the voxels within hitRadius of `point`.
    void HitAt(const eng::Vec3& point);

    void Hit(ShellBase& bullet, BulletHitInfo& hitInfo) override;
    void Awake() override;
    void Update() override;

private:
    // Shoots away what the bullet passed on its way from the last frame's place to `to`.
    void Sweep(const eng::Vec3& to);
    void OnVoxel(VoxelMeshGenerator::Voxel& voxel, const eng::Vec3& point);
    void OnPart(VoxelCharacter::VoxelBodyType type);

    eng::WeakRef<VoxelCharacter> character_;
    eng::WeakRef<ShellBase> bullet_;
    eng::Vec3 lastBulletPosition_{0.0f};
    std::vector<VoxelCharacter::VoxelBodyType> hitParts_;  // parts the current hit took voxels from
};
