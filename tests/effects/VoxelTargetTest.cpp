// The voxel target of a level: built from the humanoid figure when first active, it follows its animation,
// and a bullet's path through one limb takes that limb and nothing else; the shot-away voxels fall off as
// bodies of their own.
#include <gtest/gtest.h>

#include "effects/VoxelSkinnedReader.h"
#include "effects/VoxelTarget.h"
#include "engine/anim/AnimationSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "shooting/BulletHitInfo.h"
#include "shooting/ShellBase.h"
#include "support/EngineTest.h"

namespace {

using Type = VoxelCharacter::VoxelBodyType;

class VoxelTargetTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        engine.AddModule<eng::PhysicsWorld>();
        engine.AddModule<eng::AnimationSystem>(engine);
        eng::GameObject* g = world().CreateGameObject("Target");
        g->transform().SetPosition({2.0f, 0.0f, 5.0f});
        target = g->AddComponent<VoxelTarget>();
        Frames(3);
    }

    // The world positions of the voxels a part still has.
    std::vector<eng::Vec3> VoxelsOf(Type t) const {
        std::vector<eng::Vec3> out;
        const VoxelCharacter::VoxelBodyPart* p = target->character()->Part(t);
        for (int id : p->voxelsIds)
            if (auto* o = target->character()
                              ->voxelMeshGenerator->voxels[static_cast<size_t>(id)]
                              .voxelObject.get())
                out.push_back(o->transform().position());
        return out;
    }

    VoxelTarget* target = nullptr;
};

TEST_F(VoxelTargetTest, ItIsBuiltOfVoxelsGroupedIntoSixParts) {
    VoxelCharacter* c = target->character();
    ASSERT_NE(c, nullptr);
    EXPECT_GT(c->voxelMeshGenerator->voxels.size(), 100u);
    for (Type t : {Type::LeftHand, Type::RightHand, Type::LeftLeg, Type::RightLeg, Type::Head, Type::body}) {
        ASSERT_NE(c->Part(t), nullptr);
        EXPECT_GT(c->Part(t)->voxelsCount, 0) << VoxelCharacter::BodyTypeName(t);
    }
    EXPECT_TRUE(target->GetComponent<VoxelSkinnedReader>()->bound());
}

TEST_F(VoxelTargetTest, ShootingThroughTheLeftArmTakesTheLeftArmOnly) {
    target->hitRadius = 0.1f;
    std::vector<Type> lost;
    const eng::ScopedConnection c =
        VoxelTarget::onAnyLimbLost.Subscribe([&](VoxelTarget&, Type t) { lost.push_back(t); });
    // The bullet's path: level, front to back through the middle of the upper arm, hit where it is each step.
    const auto& bones = target->character()->Part(Type::LeftHand)->bones;
    ASSERT_GE(bones.size(), 3u);
    const eng::Vec3 upperArm = 0.5f * (bones[1]->position() + bones[2]->position());
    const eng::Vec3 forward = target->transform().forward();
    for (float s = -1.0f; s <= 1.0f; s += 0.05f) target->HitAt(upperArm + forward * s);
    EXPECT_EQ(lost, (std::vector<Type>{Type::LeftHand}));
    EXPECT_EQ(target->lostParts, (std::vector<Type>{Type::LeftHand}));
    EXPECT_GT(target->character()->Part(Type::RightHand)->voxelsCount, 0);
    EXPECT_GT(target->character()->Part(Type::body)->voxelsCount, 0);
    EXPECT_GT(target->voxelsShot, 0);
}

TEST_F(VoxelTargetTest, ABulletThatCrossesTheArmBetweenTwoFramesStillTakesIt) {
    const auto& bones = target->character()->Part(Type::LeftHand)->bones;
    const eng::Vec3 arm = 0.3f * bones[1]->position() + 0.7f * bones[2]->position();
    const eng::Vec3 forward = target->transform().forward();
    eng::GameObject* b = world().CreateGameObject("Bullet");
    b->transform().SetPosition(arm - forward * 1.2f);
    b->transform().LookAt(arm);
    auto* shell = b->AddComponent<ShellBase>();
    BulletHitInfo info;
    target->Hit(*shell, info);
    EXPECT_FALSE(info.destroyBullet);
    EXPECT_TRUE(target->lostParts.empty());
    // One frame later the bullet is well past the arm: nothing of its way was near a voxel at either end.
    b->transform().SetPosition(arm + forward * 1.2f);
    Frames(1);
    EXPECT_EQ(target->lostParts, (std::vector<Type>{Type::LeftHand}));
}

TEST_F(VoxelTargetTest, ShotAwayVoxelsFallAsBodiesAndAreGoneLater) {
    const std::vector<eng::Vec3> head = VoxelsOf(Type::Head);
    ASSERT_FALSE(head.empty());
    VoxelMeshGenerator::Voxel* first = nullptr;
    for (auto& v : target->character()->voxelMeshGenerator->voxels)
        if (v.voxelObject && v.voxelObject->transform().position() == head.front()) first = &v;
    ASSERT_NE(first, nullptr);
    const eng::WeakRef<eng::GameObject> cube = first->voxelObject;
    target->HitAt(head.front());
    ASSERT_TRUE(cube);
    EXPECT_EQ(cube->transform().parent(), nullptr);
    EXPECT_NE(cube->GetComponent<eng::Rigidbody>(), nullptr);
    const float y0 = cube->transform().position().y;
    Frames(60);
    EXPECT_LT(cube->transform().position().y, y0);
    Frames(60 * 3);
    EXPECT_FALSE(cube);
}

}  // namespace
