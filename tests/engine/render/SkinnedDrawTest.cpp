// Which skinned meshes the renderer poses on the GPU (the bind pose plus skin matrices in the items) and
// which come posed by the CPU, with no GL involved: the choice is the renderer component's.
#include <gtest/gtest.h>

#include <string>

#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Shader.h"
#include "engine/render/Skinning.h"
#include "engine/scene/GameObject.h"
#include "support/EngineTest.h"

namespace {

using eng::Vec3;

struct SkinCase {
    std::string name;
    size_t bones;
    float blendWeight;    // of the mesh's one blend shape
    bool skinnedVariant;  // the material's shader has a SKINNED vertex stage
    bool gpuRenderer;     // the view is a GPU renderer's
    bool onGpu;
};

class SkinnedDrawTest : public testing_support::EngineTest, public ::testing::WithParamInterface<SkinCase> {};

TEST_P(SkinnedDrawTest, TheGpuPosesWhatItCanAndTheCpuTheRest) {
    const SkinCase& c = GetParam();
    eng::Shader shader;
    shader.name = "Test/SkinCase" + c.name;
    shader.vertexSource = "void main() { gl_Position = vec4(0.0); }";
    shader.fragmentSource = "out vec4 o;\nvoid main() { o = vec4(1.0); }";
    shader.gpuSkinning = c.skinnedVariant;
    eng::Shader::Register(shader);

    auto* root = world().CreateGameObject("Figure");
    auto mesh = std::make_shared<eng::MeshData>(*eng::Mesh::Box());
    mesh->boneWeights.resize(mesh->positions.size());
    mesh->bindPoses.assign(c.bones, eng::Mat4(1.0f));
    mesh->blendShapes = {{"Still", std::vector<Vec3>(mesh->positions.size(), Vec3(0.0f)), {}}};
    auto* smr = root->AddComponent<eng::SkinnedMeshRenderer>();
    smr->sharedMesh = mesh;
    for (size_t i = 0; i < c.bones; ++i)
        smr->bones.push_back(&world().CreateGameObject("Bone", &root->transform())->transform());
    smr->bones[0]->SetLocalPosition({0, 2, 0});  // bone 0 carries every vertex two up
    smr->SetSharedMaterial(std::make_shared<eng::Material>(shader.name));
    if (c.blendWeight != 0.0f) smr->SetBlendShapeWeight(0, c.blendWeight);

    eng::CameraView view;
    view.gpuSkinning = c.gpuRenderer;
    std::vector<eng::DrawItem> items;
    smr->CollectDraws(view, items);
    ASSERT_EQ(items.size(), 1u);
    if (c.onGpu) {
        EXPECT_EQ(items[0].mesh, mesh) << "the bind pose, uploaded once";
        ASSERT_NE(items[0].skin, nullptr);
        ASSERT_EQ(items[0].skin->size(), c.bones);
        EXPECT_NEAR(glm::length(Vec3((*items[0].skin)[0][3]) - Vec3(0, 2, 0)), 0.0f, 1e-5f);
    } else {
        EXPECT_NE(items[0].mesh, mesh);
        EXPECT_EQ(items[0].skin, nullptr);
        EXPECT_FALSE(items[0].mesh->skinned());
        EXPECT_NEAR(items[0].mesh->positions[0].y, mesh->positions[0].y + 2.0f, 1e-5f) << "posed";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SkinnedDrawTest,
    ::testing::Values(SkinCase{"Plain", 2, 0.0f, true, true, true},
                      SkinCase{"AsManyBonesAsTheBlockHolds", eng::kMaxGpuSkinBones, 0.0f, true, true, true},
                      SkinCase{"OneBoneTooMany", eng::kMaxGpuSkinBones + 1, 0.0f, true, true, false},
                      SkinCase{"AWeightedBlendShape", 2, 30.0f, true, true, false},
                      SkinCase{"AShaderWithoutSkinnedVariant", 2, 0.0f, false, true, false},
                      SkinCase{"NoGpuRenderer", 2, 0.0f, true, false, false}),
    [](const ::testing::TestParamInfo<SkinCase>& i) { return i.param.name; });

}  // namespace
