// Voxel figures: generation from a mesh (vertex and grid), body parts by dominant bone, hits that shoot
// voxels away part by part, the reader that eases voxels toward the sampled pose, and the refusals of
// settings that cannot work (densities below 1, a refresh rate of 0, grid voxels without vertex indices).
#include <gtest/gtest.h>

#include "effects/VoxelCharacter.h"
#include "effects/VoxelMeshGenerator.h"
#include "effects/VoxelSkinnedReader.h"
#include "engine/core/Log.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Transform.h"
#include "support/EngineTest.h"

namespace {

using eng::Vec3;
using Type = VoxelCharacter::VoxelBodyType;

class VoxelTest : public testing_support::EngineTest {
protected:
    // A generator over a static unit box (24 vertices, split per face).
    VoxelMeshGenerator* BoxGenerator() {
        eng::GameObject* g = world().CreateGameObject("Box");
        g->AddComponent<eng::MeshFilter>()->mesh = eng::Mesh::Box();
        g->AddComponent<eng::MeshRenderer>();
        auto* gen = g->AddComponent<VoxelMeshGenerator>();
        gen->meshType = VoxelMeshGenerator::MeshType::meshRenderer;
        gen->generateAtStart = false;
        gen->voxelSize = 0.1f;
        return gen;
    }

    // A skinned strip: vertices 0..3 on bone "A" at x = 0, vertices 4..7 on bone "B" at x = 1 (four apart in
    // y), vertex 8 split evenly between both.
    struct Figure {
        eng::GameObject* root = nullptr;
        eng::Transform* a = nullptr;
        eng::Transform* b = nullptr;
        eng::SkinnedMeshRenderer* skin = nullptr;
        VoxelMeshGenerator* gen = nullptr;
        VoxelCharacter* character = nullptr;
        VoxelSkinnedReader* reader = nullptr;
    };
    Figure MakeFigure() {
        Figure f;
        f.root = world().CreateGameObject("Figure");
        f.a = &world().CreateGameObject("A", &f.root->transform())->transform();
        f.b = &world().CreateGameObject("B", &f.root->transform())->transform();
        auto mesh = std::make_shared<eng::MeshData>();
        for (int i = 0; i < 9; ++i) {
            const float x = i < 4 ? 0.0f : (i < 8 ? 1.0f : 0.5f);
            mesh->positions.push_back({x, static_cast<float>(i % 4), 0.0f});
            eng::BoneWeight w;
            w.bone = {static_cast<uint16_t>(i < 4 ? 0 : 1), 0, 0, 0};
            w.weight = {1.0f, 0.0f, 0.0f, 0.0f};
            if (i == 8) {
                w.bone = {1, 0, 0, 0};  // slot 0 is B, slot 1 is A, equal weights
                w.weight = {0.5f, 0.5f, 0.0f, 0.0f};
            }
            mesh->boneWeights.push_back(w);
        }
        mesh->bindPoses = {eng::Mat4(1.0f), eng::Mat4(1.0f)};
        mesh->submeshes = {{0, 1, 2}};
        mesh->RecalculateBounds();
        f.skin = f.root->AddComponent<eng::SkinnedMeshRenderer>();
        f.skin->sharedMesh = mesh;
        f.skin->bones = {f.a, f.b};
        f.skin->rootBone = &f.root->transform();
        f.gen = f.root->AddComponent<VoxelMeshGenerator>();
        f.gen->inputSkinnedMesh = f.skin;
        f.gen->generateAtStart = false;
        f.gen->voxelSize = 0.1f;
        f.gen->GenerateVertexVoxels();
        f.character = f.root->AddComponent<VoxelCharacter>();
        f.character->assignAtStart = false;
        return f;
    }
    static VoxelCharacter::VoxelBodyPart Part(Type t, std::vector<eng::WeakRef<eng::Transform>> bones) {
        VoxelCharacter::VoxelBodyPart p;
        p.bodyType = t;
        p.bones = std::move(bones);
        return p;
    }
};

TEST_F(VoxelTest, VertexGenerationGivesOneVoxelPerDistinctPosition) {
    VoxelMeshGenerator* gen = BoxGenerator();
    ASSERT_EQ(gen->GetComponent<eng::MeshFilter>()->mesh->positions.size(), 24u);
    eng::log::Capture capture;
    gen->GenerateVertexVoxels();
    EXPECT_EQ(gen->voxels.size(), 8u);
    EXPECT_EQ(gen->vertsIndex.size(), 8u);
    EXPECT_TRUE(capture.Contains(eng::log::Level::Info, "voxels count: 8"));
    for (const auto& v : gen->voxels) {
        ASSERT_TRUE(v.voxelObject);
        EXPECT_EQ(&v.voxelObject->transform().parent()->gameObject(), &gen->gameObject());
        EXPECT_FLOAT_EQ(v.voxelObject->transform().localScale().x, 0.1f);
    }
    // Generating again replaces the voxels.
    gen->GenerateVertexVoxels();
    EXPECT_EQ(gen->voxels.size(), 8u);
    EXPECT_EQ(gen->transform().childCount(), 8);
}

TEST_F(VoxelTest, GridGenerationThinsToTheCubesTouchingTriangles) {
    VoxelMeshGenerator* gen = BoxGenerator();
    gen->densityX = gen->densityY = gen->densityZ = 2;
    ASSERT_TRUE(gen->GenerateVoxelsGrid());
    EXPECT_EQ(gen->voxels.size(), 27u);
    EXPECT_EQ(gen->triangles.size(), 12u);
    gen->CalculateVoxelsGridIntersections();
    // Every cube of the 3x3x3 grid lies on a face of the box except the one in the middle.
    EXPECT_EQ(gen->voxels.size(), 26u);
    for (const auto& v : gen->voxels) EXPECT_GT(glm::length(v.voxelBounds.center), 0.4f);
    EXPECT_EQ(gen->transform().childCount(), 26);
}

TEST_F(VoxelTest, GridDensitiesBelowOneAreRefused) {
    VoxelMeshGenerator* gen = BoxGenerator();
    gen->densityY = 0;
    eng::log::Capture capture;
    EXPECT_FALSE(gen->GenerateVoxelsGrid());
    EXPECT_TRUE(gen->voxels.empty());
    EXPECT_TRUE(capture.Contains(eng::log::Level::Error, "densities must be at least 1"));
}

TEST_F(VoxelTest, PartsTakeTheVoxelsOfTheirDominantBoneTiesKeepingTheLowerSlot) {
    Figure f = MakeFigure();
    ASSERT_EQ(f.gen->voxels.size(), 9u);
    f.character->voxelBodyParts = {Part(Type::LeftHand, {f.a}), Part(Type::RightHand, {f.b})};
    f.character->AssignVoxelsToBodyParts();
    EXPECT_EQ(f.character->voxelBodyParts[0].voxelsIds, (std::vector<int>{0, 1, 2, 3}));
    // Vertex 8 weighs 0.5 on B (slot 0) and 0.5 on A (slot 1): it goes with B.
    EXPECT_EQ(f.character->voxelBodyParts[1].voxelsIds, (std::vector<int>{4, 5, 6, 7, 8}));
    EXPECT_EQ(f.character->voxelBodyParts[1].voxelsCount, 5);
}

TEST_F(VoxelTest, APartWithoutBonesIsSkippedWithAWarning) {
    Figure f = MakeFigure();
    f.character->voxelBodyParts = {Part(Type::Head, {})};
    f.character->voxelBodyParts[0].voxelsIds = {3};
    eng::log::Capture capture;
    f.character->AssignVoxelsToBodyParts();
    EXPECT_TRUE(capture.Contains(eng::log::Level::Warning, "Нету назначенных костей в части тела типа Head"));
    EXPECT_EQ(f.character->voxelBodyParts[0].voxelsIds, (std::vector<int>{3}));
}

TEST_F(VoxelTest, APartListingABoneThreeTimesIsStillDestroyedWhenItsVoxelsAreGone) {
    Figure f = MakeFigure();
    f.character->voxelBodyParts = {Part(Type::LeftHand, {f.a, f.a, f.a})};
    f.character->AssignVoxelsToBodyParts();
    EXPECT_EQ(f.character->voxelBodyParts[0].voxelsIds, (std::vector<int>{0, 1, 2, 3}));
    int destroyed = 0;
    f.character->onVoxelBodyPartDestroyed.Subscribe([&](Type) { ++destroyed; });
    for (int y = 0; y < 4; ++y) f.character->HitVoxels({0.0f, static_cast<float>(y), 0.0f}, 0.2f);
    EXPECT_EQ(destroyed, 1);
    EXPECT_TRUE(f.character->voxelBodyParts[0].isDestroyed);
}

TEST_F(VoxelTest, AHitRemovesOnlyVoxelsStrictlyInsideItsRadius) {
    Figure f = MakeFigure();
    f.character->voxelBodyParts = {Part(Type::LeftHand, {f.a})};
    f.character->AssignVoxelsToBodyParts();
    std::vector<int> seen;
    f.character->onVoxelDestroyed.Subscribe([&](VoxelMeshGenerator::Voxel& v, const Vec3&) {
        EXPECT_TRUE(v.voxelObject);  // the handler still sees the cube
        seen.push_back(static_cast<int>(&v - f.gen->voxels.data()));
    });
    f.character->HitVoxels({0.45f, 0.0f, 0.0f}, 0.45f);  // exactly 0.45 from voxel 0
    EXPECT_TRUE(seen.empty());
    f.character->HitVoxels({0.44f, 0.0f, 0.0f}, 0.45f);
    EXPECT_EQ(seen, (std::vector<int>{0}));
    EXPECT_TRUE(f.gen->voxels[0].disabled);
    EXPECT_FALSE(f.gen->voxels[0].voxelObject);
    EXPECT_EQ(f.character->voxelBodyParts[0].voxelsCount, 3);
}

TEST_F(VoxelTest, ThePartIsReportedDestroyedOnceWhenItsLastVoxelGoes) {
    Figure f = MakeFigure();
    f.character->voxelBodyParts = {Part(Type::LeftHand, {f.a}), Part(Type::RightHand, {f.b})};
    f.character->AssignVoxelsToBodyParts();
    std::vector<Type> destroyed;
    f.character->onVoxelBodyPartDestroyed.Subscribe([&](Type t) { destroyed.push_back(t); });
    const auto shootA = [&] {
        for (int y = 0; y < 4; ++y) f.character->HitVoxels({0.0f, static_cast<float>(y), 0.0f}, 0.5f);
    };
    shootA();  // all of A's voxels, none of B's
    EXPECT_EQ(destroyed, (std::vector<Type>{Type::LeftHand}));
    shootA();
    EXPECT_EQ(destroyed, (std::vector<Type>{Type::LeftHand}));
    EXPECT_EQ(f.character->voxelBodyParts[1].voxelsCount, 5);
}

TEST_F(VoxelTest, TheReaderEasesVoxelsTowardTheSampledPose) {
    Figure f = MakeFigure();
    f.reader = f.root->AddComponent<VoxelSkinnedReader>();
    f.reader->refreshRate = 0.15f;
    ASSERT_TRUE(f.reader->Bind());
    // Frames of 0.0375 s: four make one refresh period exactly.
    f.reader->Advance(0.0375f);  // the first sample: the bind pose
    f.reader->Apply();
    f.b->SetLocalPosition({0.0f, 0.0f, 2.0f});  // bone B moves its voxels 2 along z
    int frames = 0;
    while (f.reader->samples < 2 && frames < 20) {
        f.reader->Advance(0.0375f);
        ++frames;
    }
    // 0.15 s of progress, then the next frame samples.
    EXPECT_EQ(frames, 5);
    EXPECT_FLOAT_EQ(f.reader->syncTime, 0.0f);
    const auto z = [&](int id) {
        return f.gen->voxels[static_cast<size_t>(id)].voxelObject->transform().localPosition().z;
    };
    for (int i = 0; i < 2; ++i) f.reader->Advance(0.0375f);  // 0.075 s after the sample
    f.reader->Apply();
    EXPECT_NEAR(z(5), 1.0f, 1e-4f);  // halfway
    EXPECT_NEAR(z(1), 0.0f, 1e-4f);  // bone A did not move
    for (int i = 0; i < 2; ++i) f.reader->Advance(0.0375f);
    f.reader->Apply();
    EXPECT_NEAR(z(5), 2.0f, 1e-4f);
}

TEST_F(VoxelTest, TheReaderRunsOnRealTimeAndKeepsItsBuffers) {
    Figure f = MakeFigure();
    f.reader = f.root->AddComponent<VoxelSkinnedReader>();
    time().SetTimeScale(0.2f);  // bullet time does not slow the sampling
    Frames(1);
    ASSERT_TRUE(f.reader->bound());
    const Vec3* buffer = f.reader->vertices.data();
    RealSeconds(1.0);
    // About one sample each 0.15 s plus a frame: 1 s gives 6.
    EXPECT_GE(f.reader->samples, 6);
    EXPECT_LE(f.reader->samples, 7);
    EXPECT_EQ(f.reader->vertices.data(), buffer);
}

TEST_F(VoxelTest, TheReaderRefusesVoxelsWithoutVertexIndices) {
    // Grid voxels over a skinned input: the voxels have no mesh vertex to follow.
    Figure f = MakeFigure();
    f.gen->densityX = f.gen->densityY = f.gen->densityZ = 1;
    ASSERT_TRUE(f.gen->GenerateVoxelsGrid());
    ASSERT_NE(f.gen->voxels.size(), f.gen->vertsIndex.size());
    f.reader = f.root->AddComponent<VoxelSkinnedReader>();
    eng::log::Capture capture;
    EXPECT_FALSE(f.reader->Bind());
    EXPECT_TRUE(capture.Contains(eng::log::Level::Error, "vertex indices"));
    const Vec3 before = f.gen->voxels[0].voxelObject->transform().localPosition();
    Frames(10);
    EXPECT_EQ(f.reader->samples, 0);
    EXPECT_EQ(f.gen->voxels[0].voxelObject->transform().localPosition(), before);
}

TEST_F(VoxelTest, ARefreshRateOfZeroIsRefused) {
    Figure f = MakeFigure();
    f.reader = f.root->AddComponent<VoxelSkinnedReader>();
    f.reader->refreshRate = 0.0f;
    eng::log::Capture capture;
    EXPECT_FALSE(f.reader->Bind());
    EXPECT_TRUE(capture.Contains(eng::log::Level::Error, "refreshRate must be above 0"));
    Frames(5);
    EXPECT_EQ(f.reader->samples, 0);
}

}  // namespace
