/*
 * Sets up an animated humanoid made of voxels that bullets shoot apart piece by piece. Awake
 * builds the rig, the voxel components and a trigger box. Hit starts following a bullet and Update
 * sweeps its path each frame, testing points through HitAt. VoxelCharacter then calls back into
 * OnVoxel, which throws the cube off and notes its part in hitParts_, and OnPart, which reports
 * lost parts. HitAt reads hitParts_ right after the hit, so it depends on those callbacks running
 * inside the call.
 */
#include "effects/VoxelTarget.h"

#include <algorithm>
#include <cmath>

#include "characters/HumanoidBones.h"
#include "characters/HumanoidBuilder.h"
#include "characters/HumanoidClips.h"
#include "effects/VoxelMeshGenerator.h"
#include "effects/VoxelSkinnedReader.h"
#include "engine/anim/Animator.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Layers.h"
#include "engine/scene/Transform.h"
#include "engine/scene/World.h"
#include "shooting/BulletHitInfo.h"
#include "shooting/ShellBase.h"

// Shared by all targets and raised for every lost part, the torso included.
eng::Event<VoxelTarget&, VoxelCharacter::VoxelBodyType> VoxelTarget::onAnyLimbLost;

namespace {

using Type = VoxelCharacter::VoxelBodyType;

struct PartBones {
    Type type;
    std::vector<std::string> bones;
};

// Built once on first use and shared by all targets.
const std::vector<PartBones>& PartTable() {
    namespace h = humanoid;
    static const std::vector<PartBones> table = {
        {Type::LeftHand, {h::kLeftShoulder, h::kLeftUpperArm, h::kLeftLowerArm, h::kLeftHand}},
        {Type::RightHand, {h::kRightShoulder, h::kRightUpperArm, h::kRightLowerArm, h::kRightHand}},
        {Type::LeftLeg, {h::kLeftUpperLeg, h::kLeftLowerLeg, h::kLeftFoot, h::kLeftToes}},
        {Type::RightLeg, {h::kRightUpperLeg, h::kRightLowerLeg, h::kRightFoot, h::kRightToes}},
        {Type::Head, {h::kNeck, h::kHead}},
        {Type::body, {h::kHips, h::kSpine, h::kChest}},
    };
    return table;
}

}  // namespace

void VoxelTarget::Awake() {
    eng::GameObject& root = gameObject();
    eng::GameObject* figure = world().CreateGameObject("Voxel Figure", &root.transform());
    HumanoidStyle style;
    style.height = height;
    HumanoidRig rig = HumanoidBuilder::Build(*figure, style);
    auto* skin = figure->AddComponent<eng::SkinnedMeshRenderer>();
    skin->sharedMesh = rig.mesh;
    // The order of boneList is kept because the mesh's weights refer to bones by index.
    for (eng::Transform* b : rig.boneList) skin->bones.emplace_back(b);
    skin->rootBone = &figure->transform();
    skin->SetSharedMaterial(std::make_shared<eng::Material>());
    // The clips are loaded by the first target and reused by later ones.
    static const eng::ClipLibrary clips = HumanoidClips::LibraryWithAssets();
    auto* animator = figure->AddComponent<eng::Animator>();
    animator->SetAvatar(HumanoidBuilder::Avatar());
    animator->SetController(HumanoidClips::LoadController("hostage", clips));
    animator->Play(animation);

    auto* generator = root.AddComponent<VoxelMeshGenerator>();
    generator->meshType = VoxelMeshGenerator::MeshType::Skinned;
    generator->inputSkinnedMesh = skin;
    generator->generationType = generationType;
    generator->densityX = generator->densityY = generator->densityZ = density;
    generator->voxelSize = voxelSize;
    // With a voxelSize of 0.05, a mergeFactor of 0.5 merges vertices closer than 0.025; a factor
    // of 0 merges only equal positions.
    generator->mergeDistance = voxelSize * mergeFactor;
    generator->voxelColor = color;
    const bool vertexVoxels = generationType == VoxelMeshGenerator::VoxelGenerationType::VertexGeneration;
    // Grid voxels have no vertex indices, so they get neither a reader nor body parts and do not
    // follow the animation.
    if (vertexVoxels) root.AddComponent<VoxelSkinnedReader>()->voxelMeshGenerator = generator;
    auto* character = root.AddComponent<VoxelCharacter>();
    character->assignAtStart = vertexVoxels;
    character->voxelMeshGenerator = generator;
    for (const PartBones& p : vertexVoxels ? PartTable() : std::vector<PartBones>{}) {
        VoxelCharacter::VoxelBodyPart part;
        part.bodyType = p.type;
        // Bones the rig does not have are left out.
        for (const std::string& b : p.bones)
            if (eng::Transform* t = rig.Bone(b)) part.bones.emplace_back(t);
        character->voxelBodyParts.push_back(std::move(part));
    }
    character->onVoxelDestroyed.Subscribe(this, &VoxelTarget::OnVoxel);
    character->onVoxelBodyPartDestroyed.Subscribe(this, &VoxelTarget::OnPart);
    character_ = character;

    // The box stands on the root's origin: a height of 1.8 puts its centre at 0.9. Sweep repeats
    // half its width and depth as 0.45 and 0.3, so change them together.
    auto* box = root.AddComponent<eng::BoxCollider>();
    box->SetSize({0.9f, height, 0.6f});
    box->SetCenter({0.0f, height * 0.5f, 0.0f});
    box->SetTrigger(true);
    // A layer chosen beforehand is kept; only the default layer 0 is replaced.
    if (root.layer() == 0) root.SetLayer(eng::Layers::NameToLayer("Target"));
}

// Follows one bullet at a time; a newer hit takes over. The sweep starts behind the bullet by half
// its direction vector, so voxels passed just before the contact are also tested.
void VoxelTarget::Hit(ShellBase& bullet, BulletHitInfo& hitInfo) {
    // The bullet flies on through the figure, shooting away what it passes.
    hitInfo.destroyBullet = false;
    hitInfo.hittedComponent = this;
    bullet_ = &bullet;
    lastBulletPosition_ = bullet.transform().position() - bullet.bulletDirection() * 0.5f;
    Sweep(bullet.transform().position());
}

void VoxelTarget::Update() {
    ShellBase* bullet = bullet_.get();
    // An expired reference or a finished bullet ends the tracking.
    if (!bullet || bullet->isDone) {
        bullet_.Reset();
        return;
    }
    Sweep(bullet->transform().position());
}

void VoxelTarget::Sweep(const eng::Vec3& to) {
    const eng::Vec3 from = lastBulletPosition_;
    // Updated before the early return, so a stretch that misses the box is not swept again next
    // frame.
    lastBulletPosition_ = to;
    // Only where the way since the last frame comes near the figure's box (with the hit radius around it).
    const eng::Vec3 a = transform().InverseTransformPoint(from), b = transform().InverseTransformPoint(to);
    const eng::Vec3 mn = glm::min(a, b), mx = glm::max(a, b);
    const eng::Vec3 half(0.45f + hitRadius, 0.0f, 0.3f + hitRadius);
    if (mx.x < -half.x || mn.x > half.x || mx.z < -half.z || mn.z > half.z || mx.y < -hitRadius ||
        mn.y > height + hitRadius)
        return;
    // A fast bullet covers metres a frame: every point of its way, a third of the hit radius apart.
    const float length = glm::distance(from, to);
    // Needs a hitRadius above 0. A way of 1 with radius 0.36 asks for points 0.12 apart: 8.33
    // rounds up to 9 steps. At least one step keeps the division valid for a bullet that has not
    // moved; past the cap of 400 the points spread further apart.
    const int steps = std::clamp(static_cast<int>(std::ceil(length / (hitRadius / 3.0f))), 1, 400);
    // Starts at 1 because the previous sweep ended on the starting point.
    for (int i = 1; i <= steps; ++i)
        HitAt(glm::mix(from, to, static_cast<float>(i) / static_cast<float>(steps)));
}

void VoxelTarget::HitAt(const eng::Vec3& point) {
    VoxelCharacter* c = character_.get();
    if (!c) return;
    hitParts_.clear();
    c->HitVoxels(point, hitRadius);
    if (!severLimbs) return;
    // Copied because DestroyPart shoots away more voxels, and OnVoxel may then append to hitParts_
    // during the loop.
    const std::vector<Type> hit = hitParts_;
    for (Type t : hit)
        if (t != Type::body) c->DestroyPart(t, point);
}

// Runs while the voxel still holds its cube.
void VoxelTarget::OnVoxel(VoxelMeshGenerator::Voxel& voxel, const eng::Vec3& point) {
    eng::GameObject* cube = voxel.voxelObject.get();
    if (!cube) return;
    ++voxelsShot;
    if (VoxelCharacter* c = character_.get()) {
        // The id is the voxel's offset in the generator's list, so the reference passed in must be
        // an element of that list and not a copy.
        const auto id = static_cast<int>(&voxel - c->voxelMeshGenerator->voxels.data());
        if (const VoxelCharacter::VoxelBodyPart* part = c->PartOf(id))
            if (std::find(hitParts_.begin(), hitParts_.end(), part->bodyType) == hitParts_.end())
                hitParts_.push_back(part->bodyType);
    }
    // Thrown off: out of the figure, a small body of its own that falls to the floor, gone a little later.
    cube->transform().SetParent(nullptr, true);
    cube->SetLayer(eng::Layers::NameToLayer("Ragdoll"));
    // A unit box is enough, since the cube's local scale is voxelSize: 1 * 0.05 gives a 0.05
    // collider.
    cube->AddComponent<eng::BoxCollider>()->SetSize(eng::Vec3(1.0f));
    auto* body = cube->AddComponent<eng::Rigidbody>();
    body->SetMass(0.05f);
    // Centred on the hit point, so cubes fly away from it. As a velocity change, the push does not
    // depend on the small mass.
    body->AddExplosionForce(explosionForce, point, 1.5f, 0.3f, eng::ForceMode::VelocityChange);
    world().Destroy(cube, debrisLifetime);
}

// The part is recorded before the event is raised, so subscribers already find it in lostParts.
void VoxelTarget::OnPart(VoxelCharacter::VoxelBodyType type) {
    lostParts.push_back(type);
    onAnyLimbLost.Raise(*this, type);
}
